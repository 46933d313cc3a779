#include "commandfremureportx.h"

#include <logging.h>

int CommandReportX::prepare()
{
    VLOG_DEBUG(QStringLiteral("report x begin"));
    // Without any request text the report runs without a cashier, as the plain X report
    // export always asks for it.
    if (request.isEmpty())
        return prepareTaskOnly(208);
    Json json;
    if (const int r = readRequest(json))
        return r;
    return prepareCashierReport(208, json);
}
