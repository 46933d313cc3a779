/*
 * Clears the first goods record in two round trips. The reply to the page-0 read is edited and
 * written back, and the reply to that write ends the query. The step field tells process() which
 * of the two replies it holds.
 */
#include "netqueryfixzgoods.h"

#include "core/logging.h"
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"
#include "netquerypagedread.h"

NetQueryFixZGoods::NetQueryFixZGoods(QObject* parent) : NetQuery(parent), step(0) {}

int* NetQueryFixZGoods::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryFixZGoods::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(10, serial, NetQueryPagedRead::pageRequestBody(0));
}

void NetQueryFixZGoods::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    // Step 1 means this reply answers the page write, so nothing is left to do but report success.
    if (step != 0) {
        finish(Json());
        return;
    }
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(reply.body);
    QByteArray bytes = parser.value(tags::Binary);
    if (bytes.size() < RecordSize) {
        // No whole first record came back: there is nothing to clear, and writing a page
        // shorter than what the device holds could damage the table.
        VLOG_ERROR(QStringLiteral("goods page 0 holds %1 bytes").arg(bytes.size()));
        finish(OperationError);
        return;
    }
    // Only the first RecordSize bytes change. The rest of the page goes back as it was read, so
    // the written page keeps its length.
    bytes.replace(0, RecordSize, QByteArray(RecordSize, '\0'));
    QByteArray body = NetQueryPagedRead::pageRequestBody(0);
    tlv::append(body, tags::Binary, bytes);
    step = 1;
    sendRequest(Packet::make(9, serial, body));
}
