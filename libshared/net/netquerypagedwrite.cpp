#include "netquerypagedwrite.h"

#include "core/logging.h"
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"

void NetQueryPagedWrite::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(1, QString(), QByteArray());
}

int NetQueryPagedWrite::totalPages() const
{
    return int((qint64(data.size()) + pageSize - 1) / pageSize);
}

bool NetQueryPagedWrite::takeDeviceInfo(const QByteArray& body)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    const quint32 size = parser.toUInt(tags::PageSize, 0);
    // A page size of 0, or one whose four pages would not fit one binary item, cannot be
    // served: it counts as no page size at all.
    if (size != 0 && size <= MaxPageSize) {
        pageSize = quint16(size);
        const int tail = data.size() % pageSize;
        if (tail != 0)
            data.append(QByteArray(pageSize - tail, '\0'));
    } else if (needsPageSize()) {
        VLOG_ERROR(QStringLiteral("device sent no usable page size (%1)").arg(size));
        return false;
    }
    // Page numbers are 16 bits wide; a table beyond them would wrap onto page 0.
    if (totalPages() > 0xFFFF) {
        VLOG_ERROR(QStringLiteral("%1 bytes do not fit the device's page numbers").arg(data.size()));
        return false;
    }
    return checkDevice(parser);
}

void NetQueryPagedWrite::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    if (!infoDone) {
        infoDone = true;
        if (!takeDeviceInfo(reply.body)) {
            finish(OperationError);
            return;
        }
    }
    sendNextPages();
}

void NetQueryPagedWrite::sendNextPages()
{
    const qint64 offset = qint64(page) * pageSize;
    const qint64 n = qMin<qint64>(qint64(PagesPerRequest) * pageSize, data.size() - offset);
    if (n <= 0) {
        finish(Json());
        return;
    }
    QByteArray body;
    tlv::appendUInt(body, tags::PageStart, page, 2);
    if (finalFlagWidth() > 0 && offset + n == data.size())
        tlv::appendUInt(body, tags::FinalPkt, 1, finalFlagWidth());
    tlv::append(body, tags::Binary, data.mid(int(offset), int(n)));
    // A tail shorter than a page (only without a device page size) still counts as a page,
    // so the walk always reaches the end.
    page = quint16(page + (n + pageSize - 1) / pageSize);
    sendRequest(Packet::make(dataCommand(), serial, body));
    if (reportsProgress() && !isEnded())
        emit updated(page, totalPages());
}
