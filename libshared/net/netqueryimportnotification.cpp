#include "netqueryimportnotification.h"

#include "notificationtags.h"
#include "packet.h"
#include "requestbody.h"

NetQueryImportNotification::NetQueryImportNotification(quint8 action, QObject* parent)
    : NetQuery(parent), notifyAction(action)
{
}

int* NetQueryImportNotification::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryImportNotification::prepare()
{
    NetQuery::prepare();
    if (step == 0)
        packet = Packet::make(OpenCommand, serial, RequestBody().add(NotificationTag::Action, notifyAction).bytes());
    else
        packet = Packet::make(NextCommand, serial, assembly.nextRequestBody());
}

void NetQueryImportNotification::process()
{
    PacketReply reply;
    bool last = false;
    if (!decodeReply(reply) || !acceptPartStatus(reply.response, &last))
        return;
    step = 1;
    if (last) {
        if (assembly.bytes().isEmpty())
            finish(NoData);
        else
            finish(assembly.result());
        return;
    }
    switch (assembly.readChunk(reply.body)) {
    case NotificationAssembly::More:
        prepare();
        send();
        return;
    case NotificationAssembly::Stalled:
        finish(ProtocolError);
        return;
    case NotificationAssembly::Complete:
        finish(assembly.result());
        return;
    }
}
