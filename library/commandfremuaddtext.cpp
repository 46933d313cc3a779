/*
 * Builds device command 218, a receipt text, through the shared text builder.
 */
#include "commandfremuaddtext.h"

#include <logging.h>

int CommandAddText::prepare()
{
    VLOG_DEBUG(QStringLiteral("add text begin"));
    return prepareText(218);
}
