/*
 * Reads the caller's JSON and builds device command 219 through prepareCashierReport.
 */
#include "commandfremuclosearchive.h"

#include <logging.h>

int CommandCloseArchive::prepare()
{
    VLOG_DEBUG(QStringLiteral("close archive begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    return prepareCashierReport(219, json);
}
