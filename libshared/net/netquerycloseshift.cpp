#include "netquerycloseshift.h"

#include "packet.h"
#include "tlvparser.h"

#include <QDataStream>

NetQueryCloseShift::NetQueryCloseShift(quint16 user, bool forced, QObject* parent)
    : NetQuery(parent), userId(user), force(forced)
{
}

QByteArray NetQueryCloseShift::closeBody(quint16 userId, bool force)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
    codec.writeValue(userId, 13, out);
    if (force)
        codec.writeValue(quint8(1), 174, out);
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
