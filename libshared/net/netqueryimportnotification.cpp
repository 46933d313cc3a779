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
    if (!decodeReply(reply))
        return;
    // Status 5 ends the download: for the busy rule it counts like a success.
    const bool last = reply.response == StatusLast;
    if (!acceptStatus(last ? 0 : reply.response))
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
