/*
 * Builds the shift close request from the user number and the force flag. The query ends with an
 * empty result once the device answers with status 0.
 */
#include "netquerycloseshift.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlvfieldcodec.h"

NetQueryCloseShift::NetQueryCloseShift(quint16 user, bool forced, QObject* parent)
    : NetQuery(parent), userId(user), force(forced)
{
}

// The archive close query calls this too, so any change here alters both requests.
QByteArray NetQueryCloseShift::closeBody(quint16 userId, bool force)
{
    QByteArray body;
    const TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
    codec.writeValue(userId, tags::UserId, body);
    if (force)
        codec.writeValue(quint8(1), tags::ForceAction, body);
    return body;
}

void NetQueryCloseShift::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, closeBody(quint16(userId), force));
}

void NetQueryCloseShift::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(Json());
}
