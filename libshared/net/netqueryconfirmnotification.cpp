#include "netqueryconfirmnotification.h"

#include "notificationtags.h"
#include "packet.h"
#include "requestbody.h"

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
    const QByteArray body =
        RequestBody().add(NotificationTag::FirstUnconfirmed, quint32(number)).add(NotificationTag::Crc16, crc16).bytes();
    packet = Packet::make(Command, serial, body);
}

void NetQueryConfirmNotification::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(Json());
}
