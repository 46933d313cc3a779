/*
 * Sends command 15 with an empty body; a decoded, accepted reply finishes the query with empty
 * JSON.
 */
#include "netqueryreset.h"

#include "core/packet.h"
#include "core/packetreply.h"

void NetQueryReset::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, QByteArray());
}

void NetQueryReset::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(Json());
}
