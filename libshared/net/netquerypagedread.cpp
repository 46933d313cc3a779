/*
 * Implements the device-driven page walk for the goods, shift and logo reads. prepare() asks for
 * the current page with the subclass's command. process() passes each reply to PageStep, reports
 * progress, and then either requests the page the reply named or finishes with the joined bytes.
 */
#include "netquerypagedread.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"

#include <climits>

QByteArray NetQueryPagedRead::pageRequestBody(quint16 page)
{
    QByteArray body;
    tlv::appendUInt(body, tags::PageStart, page, 2);
    return body;
}

bool NetQueryPagedRead::PageStep::take(const QByteArray& body, QByteArray& out, int& replies)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    next = parser.toUInt(tags::PageStart, 0);
    count = parser.toUInt(tags::PageCount, 0);
    const QByteArray bytes = parser.value(tags::Binary);
    // The reply count rises before the check, so reply 65537 fails. The size sum is taken in 64
    // bits, so it cannot wrap. The bytes are appended only when both bounds hold.
    if (++replies > NetQueryPagedRead::MaxPageReplies
        || qint64(out.size()) + bytes.size() > NetQueryPagedRead::MaxTotalBytes)
        return false;
    out.append(bytes);
    return true;
}

void NetQueryPagedRead::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(command(), serial, pageRequestBody(page));
}

void NetQueryPagedRead::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    PageStep step;
    if (!step.take(reply.body, pageData, pageReplies)) {
        finish(ProtocolError);
        return;
    }
    emit updated(int(qMin<quint32>(step.next, INT_MAX)), int(qMin<quint32>(step.count, INT_MAX)));
    // A progress slot may have cancelled the query, so the walk must not send again.
    if (isEnded()) // cancelled from a progress slot
        return;
    if (step.next != 0) {
        page = quint16(step.next);
        prepare();
        send();
        return;
    }
    finishWithData(pageData);
}
