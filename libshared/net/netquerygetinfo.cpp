/*
 * Sends command 1 with an empty serial and body, and on an accepted reply finishes with the device
 * information that deviceInfoToJson decodes.
 */
#include "netquerygetinfo.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tlvparser.h"

int* NetQueryGetInfo::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryGetInfo::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, QString(), QByteArray());
}

void NetQueryGetInfo::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(deviceInfoToJson(reply.body));
}
