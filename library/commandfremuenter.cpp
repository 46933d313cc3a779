/*
 * Builds device command 201 directly as a packet with the serial and an empty body; no request
 * text is read.
 */
#include "commandfremuenter.h"

#include <logging.h>
#include <packet.h>

int CommandEnter::prepare()
{
    VLOG_DEBUG(QStringLiteral("enter begin"));
    Command::prepare();
    packet = Packet::make(201, serial, QByteArray());
    return 0;
}
