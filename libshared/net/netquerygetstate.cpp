#include "netquerygetstate.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tlvparser.h"

int* NetQueryGetState::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryGetState::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, QByteArray());
}

void NetQueryGetState::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    // Texts are taken byte for byte: the drive serial and registration number are digits.
    finish(deviceStateToJson(reply.body));
}
