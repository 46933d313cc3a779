#include "netqueryapiwritegoods.h"

#include "core/logging.h"
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"

NetQueryApiWriteGoods::NetQueryApiWriteGoods(const QList<QByteArray>& entries, bool deleteFirst, QObject* parent)
    : NetQuery(parent), deleteBefore(deleteFirst), items(entries)
{
}

int* NetQueryApiWriteGoods::busyCounter()
{
    static int counter = 0;
    return &counter;
}

int NetQueryApiWriteGoods::maxListBytes() const
{
    // Frame TLV area: serial item, client version (8), command (6), body header (4); body:
    // delete flag (5) and list header (4).
    const int envelope = 4 + serial.toUtf8().size() + 8 + 6 + 4;
    return Packet::MaxTlvArea - envelope - 5 - 4;
}

void NetQueryApiWriteGoods::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(1, QString(), QByteArray());
}

void NetQueryApiWriteGoods::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    if (!infoDone) {
        infoDone = true;
        TLVParser parser(TLVDictionaryRegistry::instance().main);
        parser.parse(reply.body);
        const quint32 capacity = parser.toUInt(tags::GoodsCount, 0);
        if (capacity != 0 && capacity < quint32(items.size())) {
            finish(OperationError);
            return;
        }
        // An entry is never cut to make it fit: a list the requests cannot carry whole is
        // refused before anything is written.
        bool fits = items.size() <= 0xFFFF;
        for (const QByteArray& entry : qAsConst(items))
            fits = fits && 4 + entry.size() <= maxListBytes();
        if (!fits) {
            VLOG_ERROR(QStringLiteral("goods entries do not fit a request"));
            finish(OperationError);
            return;
        }
    }
    if (position < items.size()) {
        sendBatch();
        return;
    }
    finish(Json());
}

void NetQueryApiWriteGoods::sendBatch()
{
    QByteArray body;
    if (position == 0 && deleteBefore)
        tlv::appendUInt(body, tags::DeleteBefore, 1, 1);
    QByteArray list;
    const int limit = maxListBytes();
    while (position < items.size() && list.size() <= BatchBytes) {
        const QByteArray& entry = items.at(position);
        // The batch closes early rather than let one list outgrow its 16-bit length.
        if (!list.isEmpty() && list.size() + 4 + entry.size() > limit)
            break;
        if (!entry.isEmpty())
            tlv::append(list, tags::Item, entry);
        ++position;
    }
    if (!list.isEmpty())
        tlv::append(body, tags::List, list);
    sendRequest(Packet::make(Command, serial, body));
    if (!isEnded())
        emit updated(position, items.size());
}
