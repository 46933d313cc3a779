/*
 * Uploads an image in blocks. prepare sends the start command, and each accepted reply makes
 * process send the next block that buildBlockRequest cuts at the block counter. An empty block
 * body ends the query, so an empty image finishes right after the start reply.
 */
#include "netqueryupdate.h"

#include "core/logging.h"
#include "core/packet.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlv.h"

int* NetQueryUpdate::busyCounter()
{
    static int counter = 0;
    return &counter;
}

void NetQueryUpdate::run()
{
    if (data.size() > MaxImageSize) {
        VLOG_ERROR(QStringLiteral("image of %1 bytes refused").arg(data.size()));
        finish(OperationError);
        return;
    }
    NetQuery::run();
}

QByteArray NetQueryUpdate::buildBlockRequest(int& length) const
{
    const qint64 offset = qint64(block) * BlockSize;
    // E.g. a 2500-byte image: block 2 starts at 2048, holds 452 bytes and reaches the image's end,
    // so it gets the final flag; block 3 gives length 0.
    length = int(qBound<qint64>(0, data.size() - offset, BlockSize));
    if (length == 0)
        return QByteArray();
    QByteArray body;
    tlv::appendUInt(body, tags::PageStart, quint16(block), 2);
    // Two bytes here, where the logo and configuration writes send the flag in one.
    if (offset + length == data.size())
        tlv::appendUInt(body, tags::FinalPkt, 1, 2);
    tlv::append(body, tags::Binary, data.mid(int(offset), length));
    return body;
}

void NetQueryUpdate::prepare()
{
    NetQuery::prepare();
    packet = Packet::make(startCommand(), serial, QByteArray());
}

void NetQueryUpdate::process()
{
    PacketReply reply;
    if (!decodeReply(reply) || !acceptStatus(reply.response))
        return;
    int length = 0;
    const QByteArray body = buildBlockRequest(length);
    if (body.isEmpty()) {
        finish(Json());
        return;
    }
    // Advanced before sending, so the next reply builds the following block.
    ++block;
    sendRequest(Packet::make(BlockCommand, serial, body));
    if (!isEnded())
        emit updated(block, data.size() / BlockSize);
}
