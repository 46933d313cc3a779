/*
 * Downloads a notification over several round trips. At step 0, prepare() sends the open command
 * with the notify action as one TLV field. Every later prepare() sends the next command with the
 * body the assembly builds for the bytes still missing. Each reply feeds the assembly until it
 * completes or stalls, or until the device marks the last part.
 */
#include "netqueryimportnotification.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlvfieldcodec.h"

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
    if (step == 0) {
        QByteArray body;
        TLVFieldCodec(TLVDictionaryRegistry::instance().main).writeValue(notifyAction, tags::NotifyAction, body);
        packet = Packet::make(OpenCommand, serial, body);
    } else {
        packet = Packet::make(NextCommand, serial, assembly.nextRequestBody());
    }
}

void NetQueryImportNotification::process()
{
    PacketReply reply;
    bool last = false;
    if (!decodeReply(reply) || !acceptPartStatus(reply.response, &last))
        return;
    // Any accepted reply moves the query past the open command, so the re-prepare below sends
    // command 409.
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
