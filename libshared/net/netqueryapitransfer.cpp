#include "netqueryapitransfer.h"

#include "packet.h"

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
    if (!decodeReply(reply))
        return;
    // Status 5 closes the transfer: for the busy rule it counts like a success.
    const bool last = reply.response == StatusLast;
    if (!acceptStatus(last ? 0 : reply.response))
        return;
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
    finish(Json{{"data", collected.toBase64().toStdString()}});
}
