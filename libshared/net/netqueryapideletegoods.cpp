/*
 * Deletes goods in two requests on one connection. While step is 0, prepare() builds the
 * information request; process() reads its reply, takes count from the goods count tag when the
 * caller passed 0, sets step to 1 and sends the delete range. The next successful reply ends the
 * query with an empty result.
 */
#include "netqueryapideletegoods.h"

#include "core/le.h"
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"

NetQueryApiDeleteGoods::NetQueryApiDeleteGoods(quint16 first, quint16 number, QObject* parent)
    : NetQuery(parent), firstId(first), count(number)
{
}

int* NetQueryApiDeleteGoods::busyCounter()
{
    // One counter is kept for all delete queries, so busy resends are counted across the class.
    static int counter = 0;
    return &counter;
}

void NetQueryApiDeleteGoods::prepare()
{
    NetQuery::prepare();
    if (step == 0) {
        packet = Packet::make(1, QString(), QByteArray());
        return;
    }
    QByteArray range;
    tlv::appendUInt(range, tags::GoodsId, firstId, 2);
    // Count is 0 here only when the information reply gave no goods count; the range then carries
    // the first number alone.
    if (count != 0)
        tlv::appendUInt(range, tags::GoodsCount, count, 2);
    QByteArray body;
    tlv::append(body, tags::Range, range);
    packet = Packet::make(Command, serial, body);
}

void NetQueryApiDeleteGoods::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    if (step != 0) {
        finish(Json());
        return;
    }
    if (count == 0) {
        TLVParser parser(TLVDictionaryRegistry::instance().main);
        parser.parse(reply.body);
        const QByteArray size = parser.value(tags::GoodsCount);
        count = quint16(le::read(size, 0, qMin(size.size(), 2)));
    }
    step = 1;
    prepare();
    send();
}
