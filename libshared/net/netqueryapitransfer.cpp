/*
 * On the first call, prepare() sends the opening command with openBody(); every later call sends
 * the follow-up command with an empty body. process() checks each reply's part status, appends the
 * body and asks again until the last part comes. Byte and request limits bound the loop.
 */
#include "netqueryapitransfer.h"

#include "core/packet.h"
#include "core/packetreply.h"

NetQueryApiTransfer::NetQueryApiTransfer(quint16 open, quint16 next, QObject* parent)
    : NetQuery(parent), openCommand(open), nextCommand(next)
{
}

void NetQueryApiTransfer::prepare()
{
    NetQuery::prepare();
    if (step == 0) {
        packet = Packet::make(openCommand, serial, openBody());
        step = 1;
    } else {
        packet = Packet::make(nextCommand, serial, QByteArray());
    }
}

void NetQueryApiTransfer::process()
{
    PacketReply reply;
    bool last = false;
    if (!decodeReply(reply) || !acceptPartStatus(reply.response, &last))
        return;
    // The request count goes up only after the size check passes.
    if (qint64(collected.size()) + reply.body.size() > MaxTransferBytes || ++requests > MaxRequests) {
        finish(ProtocolError);
        return;
    }
    collected.append(reply.body);
    if (!last) {
        prepare();
        send();
        return;
    }
    if (collected.isEmpty()) {
        finish(NoData);
        return;
    }
    finishWithData(collected);
}
