/*
 * Asks for the unconfirmed notification state with an empty body. The query ends with the reply's
 * two counters as JSON.
 */
#include "netqueryconfirmationstate.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlvparser.h"

int* NetQueryConfirmationState::busyCounter()
{
    // One counter is shared by every query of this class for busy resends.
    static int counter = 0;
    return &counter;
}

Json NetQueryConfirmationState::parse(const QByteArray& body)
{
    return replyFieldsToJson(body, {tags::UnconfNotifications, tags::FirstUnconfNotify});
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
