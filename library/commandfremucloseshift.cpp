#include "commandfremucloseshift.h"

#include <logging.h>

int CommandCloseShift::prepare()
{
    VLOG_DEBUG(QStringLiteral("close shift begin"));
    // Close names the missing cashier keys name first; callers match on that order.
    return prepareShift(204, false);
}
