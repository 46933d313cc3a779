/*
 * Reads memory pages in two stages. The information reply supplies the serial for later requests
 * and may lower the end page. After that, each request asks for up to four pages, starting at page
 * and stopping before endPage. Progress is reported relative to firstPage, and a cancel keeps the
 * pages read so far as the response text.
 */
#include "netqueryreadpages.h"

#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"

NetQueryReadPages::NetQueryReadPages(quint16 first, quint16 end, QObject* parent)
    : NetQuery(parent), firstPage(first), endPage(end), page(first)
{
}

int* NetQueryReadPages::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryReadPages::prepare()
{
    NetQuery::prepare();
    if (step == 0)
        packet = Packet::make(1, QString(), QByteArray());
    else
        requestPages();
}

void NetQueryReadPages::requestPages()
{
    // endPage - page is the number of pages left. For example, page 10 with endPage 12 asks for 2
    // pages, while 20 pages left still asks for 4.
    pageCount = qMin<quint16>(quint16(endPage - page), 4);
    QByteArray body;
    tlv::appendUInt(body, tags::PageStart, page, 2);
    tlv::appendUInt(body, tags::PageCount, pageCount, 2);
    packet = Packet::make(Command, serial, body);
}

void NetQueryReadPages::takeDeviceInfo()
{
    const Json info = deviceInfoToJson(infoBody);
    if (!info.is_object())
        return;
    const auto serialIt = info.find("serial");
    if (serialIt != info.end() && serialIt->is_string())
        serial = QString::fromStdString(serialIt->get<std::string>());
    const auto flashIt = info.find("flash_size");
    if (flashIt != info.end() && flashIt->is_number_unsigned()) {
        // The limit is computed in 64 bits. For example, flash_size 16 gives 64, so an endPage of
        // 100 drops to 64, while an endPage already below the limit is kept.
        const quint64 limit = 4 * flashIt->get<quint64>();
        if (limit < endPage)
            endPage = quint16(limit);
    }
}

bool NetQueryReadPages::takePages(const QByteArray& body)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    const QByteArray bytes = parser.value(tags::Binary);
    if (qint64(data.size()) + bytes.size() > MaxTotalBytes) {
        overflow = true;
        return false;
    }
    data.append(bytes);
    // page moves by the count requested, not by the bytes returned, so a short reply still moves
    // the walk forward.
    page = quint16(page + pageCount);
    emit updated(page - firstPage, endPage - firstPage);
    return page < endPage;
}

void NetQueryReadPages::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    if (step == 0) {
        infoBody = reply.body;
        takeDeviceInfo();
        step = 1;
        prepare();
        send();
        return;
    }
    const bool more = takePages(reply.body);
    if (overflow) {
        finish(ProtocolError);
        return;
    }
    // The progress signal in takePages may have cancelled the query, so nothing more is sent.
    if (isEnded()) // cancelled from a progress slot
        return;
    if (more) {
        prepare();
        send();
        return;
    }
    finishWithData(data);
}

void NetQueryReadPages::onCancel()
{
    responseText = dataText(data);
}
