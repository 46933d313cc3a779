/*
 * Builds device command 207, which cancels the open receipt, through prepareTaskOnly.
 */
#include "commandfremucanceldoc.h"

#include <logging.h>

int CommandCancelDoc::prepare()
{
    VLOG_DEBUG(QStringLiteral("cancel document begin"));
    return prepareTaskOnly(207);
}
