/*
 * Builds device command 202 directly as a packet with the serial and an empty body; no request
 * text is read.
 */
#include "commandfremuexit.h"

#include <logging.h>
#include <packet.h>

int CommandExit::prepare()
{
    VLOG_DEBUG(QStringLiteral("exit begin"));
    Command::prepare();
    packet = Packet::make(202, serial, QByteArray());
    return 0;
}
