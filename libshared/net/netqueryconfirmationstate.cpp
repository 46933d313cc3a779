#include "netqueryconfirmationstate.h"

#include "notificationtags.h"
#include "packet.h"
#include "tlvparser.h"

int* NetQueryConfirmationState::busyCounter()
{
    static int counter = 0;
    return &counter;
}

Json NetQueryConfirmationState::parse(const QByteArray& body)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    Json json;
    for (quint16 tag : {NotificationTag::Unconfirmed, NotificationTag::FirstUnconfirmed})
        parser.setJsonField(json, tag);
    return json;
}

void NetQueryConfirmationState::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(Command, serial, QByteArray());
}

void NetQueryConfirmationState::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(parse(reply.body));
}
