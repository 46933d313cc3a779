/*
 * Sends command 107 with the constructor's notify action encoded as one TLV field, and finishes
 * with the notification counters the reply carries, keyed by tag name.
 */
#include "netquerynotificationstate.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlvfieldcodec.h"
#include "core/tlvparser.h"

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
    // These four tags are the counters handed to replyFieldsToJson. Adding a counter to the result
    // means adding its tag to this list.
    return replyFieldsToJson(body, {tags::UnconfNotifications, tags::FirstUnconfNotify, tags::ExportedNotifications,
                                    tags::FirstExportedNotify});
}

void NetQueryNotificationState::prepare()
{
    NetQuery::prepare();
    QByteArray request;
    TLVFieldCodec(TLVDictionaryRegistry::instance().main).writeValue(notifyAction, tags::NotifyAction, request);
    packet = Packet::make(Command, serial, request);
}

void NetQueryNotificationState::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    finish(parse(reply.body));
}
