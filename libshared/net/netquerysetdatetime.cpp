#include "netquerysetdatetime.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlvfieldcodec.h"

NetQuerySetDateTime::NetQuerySetDateTime(const QDateTime& moment, QObject* parent) : NetQuery(parent), dateTime(moment)
{
}

void NetQuerySetDateTime::prepare()
{
    NetQuery::prepare();
    QByteArray body;
    // The device clock field is 32 bits wide: the low 32 bits of the count go out.
    const quint32 seconds = quint32(dateTime.toUTC().toSecsSinceEpoch());
    TLVFieldCodec(TLVDictionaryRegistry::instance().main).writeValue(seconds, tags::DateTime, body);
    packet = Packet::make(Command, serial, body);
}

void NetQuerySetDateTime::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(Json());
}
