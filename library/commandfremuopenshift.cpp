/*
 * Builds device command 203 through prepareShift, passing true where closing the shift passes
 * false.
 */
#include "commandfremuopenshift.h"

#include <logging.h>

int CommandOpenShift::prepare()
{
    VLOG_DEBUG(QStringLiteral("open shift begin"));
    return prepareShift(203, true);
}
