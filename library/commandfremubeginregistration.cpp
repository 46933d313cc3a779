/*
 * Builds device command 215, which opens a fiscal registration, through prepareTaskOnly.
 */
#include "commandfremubeginregistration.h"

#include <logging.h>

int CommandBeginRegistration::prepare()
{
    VLOG_DEBUG(QStringLiteral("begin registration begin"));
    return prepareTaskOnly(215);
}
