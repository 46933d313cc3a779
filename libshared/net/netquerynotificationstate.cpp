#include "netquerynotificationstate.h"

#include "notificationtags.h"
#include "packet.h"
#include "requestbody.h"
#include "tlvparser.h"

NetQueryNotificationState::NetQueryNotificationState(quint8 action, QObject* parent)
    : NetQuery(parent), notifyAction(action)
{
}

int* NetQueryNotificationState::busyCounter()
{
    static int counter = 0;
    return &counter;
}

Json NetQueryNotificationState::parse(const QByteArray& body)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    Json json;
    for (quint16 tag : {NotificationTag::Unconfirmed, NotificationTag::FirstUnconfirmed, NotificationTag::Exported,
                        NotificationTag::FirstExported})
        parser.setJsonField(json, tag);
    return json;
}

void NetQueryNotificationState::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, RequestBody().add(NotificationTag::Action, notifyAction).bytes());
}

void NetQueryNotificationState::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(parse(reply.body));
}
