/*
 * Builds device command 225, a footer text, through the shared text builder.
 */
#include "commandfremuaddfooter.h"

#include <logging.h>

int CommandAddFooter::prepare()
{
    VLOG_DEBUG(QStringLiteral("add footer begin"));
    return prepareText(225);
}
