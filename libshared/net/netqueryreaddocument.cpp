/*
 * Reads one document piece by piece. prepare() sends the start and stop addresses with the current
 * position. process() appends each reply's binary item and asks again while the reply names a
 * nonzero position. documentDone() is the end hook, so a subclass can reuse the walk for further
 * documents.
 */
#include "netqueryreaddocument.h"

#include "core/logging.h"
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"

NetQueryReadDocument::NetQueryReadDocument(quint32 start, quint32 stop, QObject* parent)
    : NetQuery(parent), addrStart(start), addrStop(stop)
{
}

int* NetQueryReadDocument::busyCounter()
{
    static int counter = 0;
    return &counter;
}

QByteArray NetQueryReadDocument::requestBody(quint32 start, quint32 stop, quint16 piece)
{
    QByteArray body;
    tlv::appendUInt(body, tags::AddrStart, start, 4);
    tlv::appendUInt(body, tags::AddrStop, stop, 4);
    tlv::appendUInt(body, tags::Position, piece, 2);
    return body;
}

void NetQueryReadDocument::prepare()
{
    NetQuery::prepare();
    // A request at position 0 starts a new document, so the piece count behind the MaxPieces bound
    // restarts here.
    if (position == 0)
        pieces = 0;
    packet = Packet::make(Command, serial, requestBody(addrStart, addrStop, position));
}

void NetQueryReadDocument::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(reply.body);
    position = quint16(parser.toUInt(tags::Position, 0));
    // The address, type and size keep their earlier values when a later piece leaves them out.
    if (parser.contains(tags::AddrStart))
        addrStart = parser.toUInt(tags::AddrStart, 0);
    if (parser.contains(tags::ReceiptType))
        receiptType = quint16(parser.toUInt(tags::ReceiptType, 0));
    if (parser.contains(tags::ReceiptSize))
        receiptSize = parser.toUInt(tags::ReceiptSize, 0);
    const QByteArray bytes = parser.value(tags::Binary);
    // The byte sum is taken in 64 bits. A piece that breaks either bound is rejected before it is
    // appended, so document never grows past MaxDocumentBytes.
    if (qint64(document.size()) + bytes.size() > MaxDocumentBytes || ++pieces > MaxPieces) {
        VLOG_ERROR(QStringLiteral("document at %1 does not end").arg(addrStart));
        finish(ProtocolError);
        return;
    }
    document.append(bytes);
    if (position != 0) {
        prepare();
        send();
        return;
    }
    documentDone();
}

void NetQueryReadDocument::documentDone()
{
    Json result = Json::object();
    result["addr"] = addrStart;
    result["type"] = receiptType;
    result["size"] = receiptSize;
    result["data"] = document.toBase64().toStdString();
    finish(result);
}
