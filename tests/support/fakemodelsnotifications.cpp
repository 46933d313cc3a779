/*
 * Models the drive's queue of unconfirmed notifications. Tests add records, handle dispatches the
 * counter, open, piece and confirm commands under one mutex, and the logs record what each request
 * asked for. cursor holds the open notification's index across 408 and 409; confirm removes the
 * oldest entry and resets cursor to -1. record and recordCrc build the stored layout and recompute
 * its CRC bit by bit.
 */
#include "fakemodelsnotifications.h"

namespace {

// Bit by bit, so that it shares nothing with a table-driven implementation.
quint16 crc16ccittFalse(const QByteArray& bytes)
{
    // CRC-16/CCITT-FALSE: initial value 0xFFFF, polynomial 0x1021, most significant bit first, no
    // final XOR.
    quint16 crc = 0xFFFF;
    for (char c : bytes) {
        crc ^= quint16(quint8(c)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

} // namespace

void FakeNotificationDrive::add(quint32 number, const QByteArray& record)
{
    QMutexLocker lock(&mutex);
    pending.append(Notification{number, record});
}

QList<FakeNotificationDrive::Notification> FakeNotificationDrive::unconfirmed() const
{
    QMutexLocker lock(&mutex);
    return pending;
}

QList<quint32> FakeNotificationDrive::confirmed() const
{
    QMutexLocker lock(&mutex);
    return confirmLog;
}

QList<int> FakeNotificationDrive::stateActions() const
{
    QMutexLocker lock(&mutex);
    return stateLog;
}

QList<int> FakeNotificationDrive::openActions() const
{
    QMutexLocker lock(&mutex);
    return openLog;
}

QList<QPair<int, int>> FakeNotificationDrive::pieceRequests() const
{
    QMutexLocker lock(&mutex);
    return pieceLog;
}

QByteArray FakeNotificationDrive::record(const QByteArray& content)
{
    // The length counts the 4-byte header, so a 10-byte content gives length 14, stored low byte
    // first.
    const int length = 4 + content.size();
    QByteArray head;
    head.append(char(length & 0xFF)).append(char((length >> 8) & 0xFF));
    // The CRC covers the length field and the content but not its own two bytes, which is what
    // recordCrc recomputes from a finished record.
    const quint16 crc = crc16ccittFalse(head + content);
    return head + char(crc & 0xFF) + char(crc >> 8) + content;
}

quint16 FakeNotificationDrive::recordCrc(const QByteArray& record)
{
    // Skips bytes 2 and 3, the stored CRC, so the result matches the value record placed there.
    return crc16ccittFalse(record.left(2) + record.mid(4));
}

FakeReply FakeNotificationDrive::counters(bool withExported) const
{
    // Reads pending without locking; every caller reaches it through handle, which holds the
    // mutex.
    QByteArray body = faketlv::u16(144, quint16(pending.size()));
    // Tag 145 is left out when the queue is empty.
    if (!pending.isEmpty())
        body += faketlv::u32(145, pending.first().number);
    if (withExported)
        body += faketlv::u16(146, exportedCount) + faketlv::u32(147, firstExported);
    return FakeReply::ok(body);
}

FakeReply FakeNotificationDrive::open(quint8 action)
{
    openLog.append(action);
    // A nonzero action restarts at the oldest notification and zero advances. Right after a
    // confirm the cursor is -1, so action 0 lands on index 0, the new oldest.
    cursor = action ? 0 : cursor + 1;
    if (cursor < 0 || cursor >= pending.size()) {
        // Past the end the cursor is parked at size. Further 0 actions keep getting status 5, and
        // 409 gets status 3.
        cursor = pending.size();
        return FakeReply::withStatus(5);
    }
    const Notification& n = pending.at(cursor);
    return FakeReply::ok(faketlv::u32(145, n.number) + faketlv::u16(149, quint16(n.record.size()))
                         + faketlv::item(150, n.record.left(chunk)));
}

FakeReply FakeNotificationDrive::piece(const FakeRequest& request)
{
    const int position = int(request.uintValue(46));
    const int wanted = int(request.uintValue(149));
    pieceLog.append(qMakePair(position, wanted));
    // There is no open notification: none was opened, a confirm came since, or the cursor ran past
    // the end.
    if (cursor < 0 || cursor >= pending.size())
        return FakeReply::withStatus(3);
    const Notification& n = pending.at(cursor);
    QByteArray body;
    if (announceEveryPiece)
        body += faketlv::u16(149, quint16(n.record.size()));
    // Gives at most min(wanted, chunk) bytes. With chunk 100, a 250-byte record and position 200,
    // a request for 100 gets the last 50.
    body += faketlv::item(150, n.record.mid(position, qMin(wanted, chunk)));
    FakeReply reply = FakeReply::ok(body);
    // Only replies past the cursor check are counted, so cutPieceReply 2 cuts the second such
    // reply. The reply is encoded in full, then its first half becomes a raw frame and closeAfter
    // is set.
    if (++pieceReplies == cutPieceReply) {
        const QByteArray whole = reply.encode(request.command);
        reply = FakeReply::make(FakeReply::Raw);
        reply.raw = whole.left(whole.size() / 2);
        reply.closeAfter = true;
    }
    return reply;
}

FakeReply FakeNotificationDrive::confirm(const FakeRequest& request)
{
    if (pending.isEmpty())
        return FakeReply::withStatus(3);
    const Notification& n = pending.first();
    // Both the number and the CRC of the stored record must match, so only the oldest notification
    // can be confirmed.
    if (request.uintValue(145) != n.number || request.uintValue(151) != recordCrc(n.record))
        return FakeReply::withStatus(3);
    confirmLog.append(n.number);
    pending.removeFirst();
    // The positions of the download are the drive's own: confirming moves them back.
    cursor = -1;
    return FakeReply::ok();
}

FakeReply FakeNotificationDrive::handle(const FakeRequest& request)
{
    QMutexLocker lock(&mutex);
    switch (request.command) {
    case 107:
        // Only 107 is logged here; 408 logs its action inside open.
        stateLog.append(int(request.uintValue(148)));
        return counters(true);
    case 108:
        return counters(false);
    case 408:
        return open(quint8(request.uintValue(148)));
    case 409:
        return piece(request);
    case 410:
        return confirm(request);
    default:
        // Unknown commands get status 3.
        return FakeReply::withStatus(3);
    }
}

void FakeNotificationDrive::install(FakeRegister& fake)
{
    // Each handler captures this, so the drive must outlive the register's use of the handlers.
    for (quint16 command : {107, 108, 408, 409, 410})
        fake.setHandler(command, [this](const FakeRequest& r) { return handle(r); });
}
