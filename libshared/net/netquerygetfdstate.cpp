/*
 * Asks for the fiscal drive state with an empty body and turns an accepted reply into JSON through
 * fdStateToJson. When decoding or the status check fails, process() returns without a result of
 * its own.
 */
#include "netquerygetfdstate.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tlvparser.h"

int* NetQueryGetFdState::busyCounter()
{
    static int counter = 0;
    return &counter;
}

Json NetQueryGetFdState::parse(const QByteArray& body)
{
    return fdStateToJson(body);
}

void NetQueryGetFdState::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, QByteArray());
}

void NetQueryGetFdState::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(parse(reply.body));
}
