/*
 * Sends the archive close with the same user and force body that the shift close builds. The query
 * ends with an empty result once the device answers with status 0.
 */
#include "netqueryclosearchive.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "netquerycloseshift.h"

NetQueryCloseArchive::NetQueryCloseArchive(quint16 user, bool forced, QObject* parent)
    : NetQuery(parent), userId(user), force(forced)
{
}

void NetQueryCloseArchive::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, NetQueryCloseShift::closeBody(quint16(userId), force));
}

void NetQueryCloseArchive::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(Json());
}
