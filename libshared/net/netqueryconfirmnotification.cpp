/*
 * Sends one notification number and its CRC-16, both written through the main TLV dictionary. The
 * query ends with an empty result on status 0. Busy answers are resent under one class-wide
 * counter.
 */
#include "netqueryconfirmnotification.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlvfieldcodec.h"

NetQueryConfirmNotification::NetQueryConfirmNotification(int n, quint16 crc, QObject* parent)
    : NetQuery(parent), number(n), crc16(crc)
{
}

int* NetQueryConfirmNotification::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryConfirmNotification::prepare()
{
    NetQuery::prepare();
    QByteArray body;
    const TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
    // The number is widened to 32 bits before it is written under the notification number tag.
    codec.writeValue(quint32(number), tags::FirstUnconfNotify, body);
    codec.writeValue(crc16, tags::Crc16, body);
    packet = Packet::make(Command, serial, body);
}

void NetQueryConfirmNotification::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(Json());
}
