#include "commandfremureportstate.h"

#include <logging.h>

int CommandReportState::prepare()
{
    VLOG_DEBUG(QStringLiteral("report state begin"));
    return prepareTaskOnly(214);
}
