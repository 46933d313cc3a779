#include "netqueryapiimportfiscal.h"

#include "packet.h"
#include "tags.h"
#include "tlv.h"

NetQueryApiImportFiscal::NetQueryApiImportFiscal(int id, QObject* parent) : NetQuery(parent), documentId(id) {}

int* NetQueryApiImportFiscal::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryApiImportFiscal::prepare()
{
    NetQuery::prepare();
    if (step == 0) {
        QByteArray body;
        tlv::appendUInt(body, tags::FdDocId, quint32(documentId), 4);
        packet = Packet::make(OpenCommand, serial, body);
        step = 1;
    } else {
        packet = Packet::make(NextCommand, serial, QByteArray());
    }
}

void NetQueryApiImportFiscal::process()
{
    PacketReply reply;
    if (!decodeReply(reply))
        return;
    // Status 5 closes the transfer: for the busy rule it counts like a success.
    const bool last = reply.response == StatusLast;
    if (!acceptStatus(last ? 0 : reply.response))
        return;
    if (qint64(document.size()) + reply.body.size() > MaxDocumentBytes || ++requests > MaxRequests) {
        finish(ProtocolError);
        return;
    }
    document.append(reply.body);
    if (!last) {
        prepare();
        send();
        return;
    }
    if (document.isEmpty()) {
        finish(NoData);
        return;
    }
    finishWithData(document);
}
