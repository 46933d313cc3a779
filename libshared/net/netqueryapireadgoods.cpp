#include "netqueryapireadgoods.h"

#include <codepages.h>
#include "packet.h"
#include "tlv.h"
#include "tlvparser.h"

#include <QTextCodec>

NetQueryApiReadGoods::NetQueryApiReadGoods(quint16 firstId, quint16 wanted, QObject* parent)
    : NetQuery(parent), nextId(firstId), count(wanted)
{
}

int* NetQueryApiReadGoods::busyCounter()
{
    static int counter = 0;
    return &counter;
}

Json NetQueryApiReadGoods::entryToJson(const QByteArray& entry)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(entry);
    QTextCodec* cp1251 = codepages::windows1251();
    Json object = Json::object();
    object["goods_id"] = parser.toUInt(129, 0);
    parser.setJsonField(object, 41, cp1251);
    parser.setJsonField(object, 40, cp1251);
    // Barcodes are digits and Latin letters; the device sends them as they are.
    parser.setJsonField(object, 133);
    parser.setJsonField(object, 134, cp1251);
    for (quint16 tag : {142, 37, 137, 36, 118, 119, 143})
        parser.setJsonField(object, tag);
    return object;
}

void NetQueryApiReadGoods::prepare()
{
    NetQuery::prepare();
    if (step == 0) {
        packet = Packet::make(1, QString(), QByteArray());
        return;
    }
    QByteArray range;
    tlv::appendUInt(range, 129, nextId, 2);
    if (count != 0)
        tlv::appendUInt(range, 5, quint16(count - received), 2);
    QByteArray body;
    tlv::append(body, 131, range);
    packet = Packet::make(Command, serial, body);
}

void NetQueryApiReadGoods::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(reply.body);
    if (step == 0) {
        if (count == 0)
            count = quint16(parser.toUInt(135, 0));
        step = 1;
        prepare();
        send();
        return;
    }
    totalBytes += reply.body.size();
    if (totalBytes > MaxTotalBytes) {
        finish(ProtocolError);
        return;
    }
    const QList<QByteArray> entries = parser.values(130);
    if (entries.isEmpty()) {
        finish(Json{{"data", items}});
        return;
    }
    quint32 highest = nextId;
    for (const QByteArray& entry : entries) {
        TLVParser fields(TLVDictionaryRegistry::instance().main);
        fields.parse(entry);
        if (fields.toUInt(8, 0) != 0)
            continue;
        const quint32 goods = fields.toUInt(129, 0);
        if (!items.is_array())
            items = Json::array();
        items.push_back(entryToJson(entry));
        highest = qMax(highest, goods);
        ++received;
    }
    nextId = quint16(qMin<quint32>(highest, 0xFFFF));
    emit updated(nextId, count);
    if (isEnded())
        return;
    // Goods numbers are 16 bits wide: past the last one there is nothing left to ask for.
    if ((count == 0 || received < count) && highest < 0xFFFF) {
        nextId = quint16(highest + 1);
        prepare();
        send();
        return;
    }
    finish(Json{{"data", items}});
}
