/*
 * Sends the caller's prepared body unchanged as command 11, and finishes with success and an empty
 * JSON once the reply decodes and its status is accepted.
 */
#include "netqueryeditregistration.h"

#include "core/packet.h"
#include "core/packetreply.h"

int* NetQueryEditRegistration::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryEditRegistration::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, data);
}

void NetQueryEditRegistration::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(Json());
}
