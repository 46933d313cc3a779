/*
 * Reads goods entries in steps. While step is 0, prepare() sends the information request; after
 * that, each range request starts at nextId and asks for the entries still missing. process()
 * turns each reply's item tags into JSON through entryToJson, skips items whose response tag is
 * not 0, and moves nextId past the highest goods number seen. The accepted entries become the data
 * of the result.
 */
#include "netqueryapireadgoods.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"

#include <QTextCodec>

#include <core/codepages.h>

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
    // Text fields are decoded as Windows-1251; the barcode is the one text field taken without it.
    QTextCodec* cp1251 = codepages::windows1251();
    Json object = Json::object();
    object["goods_id"] = parser.toUInt(tags::GoodsId, 0);
    parser.setJsonField(object, tags::Name, cp1251);
    parser.setJsonField(object, tags::Intcode, cp1251);
    // Barcodes are digits and Latin letters; the device sends them as they are.
    parser.setJsonField(object, tags::Barcode);
    parser.setJsonField(object, tags::Unit, cp1251);
    for (quint16 tag :
         {tags::UnitId, tags::Price, tags::Excise, tags::DeptId, tags::ItemAttr, tags::ItemAttrExt, tags::Country})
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
    tlv::appendUInt(range, tags::GoodsId, nextId, 2);
    if (count != 0)
        tlv::appendUInt(range, tags::GoodsCount, quint16(count - received), 2);
    QByteArray body;
    tlv::append(body, tags::Range, range);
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
        // A zero count from the caller becomes the device's active goods count. If that is 0 too,
        // reads go on until a reply holds no items or the numbers run out.
        if (count == 0)
            count = quint16(parser.toUInt(tags::ActiveGoods, 0));
        step = 1;
        prepare();
        send();
        return;
    }
    // Only range replies count toward the bound. The information reply has already returned above.
    totalBytes += reply.body.size();
    if (totalBytes > MaxTotalBytes) {
        finish(ProtocolError);
        return;
    }
    const QList<QByteArray> entries = parser.values(tags::Item);
    if (entries.isEmpty()) {
        finish(Json{{"data", items}});
        return;
    }
    // Starting from nextId moves the next range on even when every item was skipped. For example,
    // nextId 10 with all items skipped makes the next range start at 11.
    quint32 highest = nextId;
    for (const QByteArray& entry : entries) {
        TLVParser fields(TLVDictionaryRegistry::instance().main);
        fields.parse(entry);
        if (fields.toUInt(tags::Response, 0) != 0)
            continue;
        const quint32 goods = fields.toUInt(tags::GoodsId, 0);
        if (!items.is_array())
            items = Json::array();
        items.push_back(entryToJson(entry));
        highest = qMax(highest, goods);
        ++received;
    }
    nextId = quint16(qMin<quint32>(highest, 0xFFFF));
    emit updated(nextId, count);
    // A slot connected to updated() may have stopped the query; nothing more is sent in that case.
    if (isEnded())
        return;
    // Goods numbers are 16 bits wide: past the last one there is nothing left to ask for.
    if ((count == 0 || received < count) && highest < 0xFFFF) {
        // For example, if the highest number is 120 and 30 of 50 entries were received, the next
        // range starts at 121 and asks for 20.
        nextId = quint16(highest + 1);
        prepare();
        send();
        return;
    }
    finish(Json{{"data", items}});
}
