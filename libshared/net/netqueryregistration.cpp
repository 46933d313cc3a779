/*
 * Sends the data body as a command-103 packet and finishes with empty JSON when the reply passes
 * both checks.
 */
#include "netqueryregistration.h"

#include "core/packet.h"
#include "core/packetreply.h"

void NetQueryRegistration::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, data);
}

void NetQueryRegistration::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(Json());
}
