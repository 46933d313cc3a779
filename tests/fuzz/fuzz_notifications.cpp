// The marking-notification paths that read device- and disk-chosen lengths: the reassembly of
// one notification from the pieces of replies 408/409, and the walk over notification records
// (the downloaded buffer, the temporary file) with the archive built from them. No length may
// read outside its buffer and no loop may fail to advance.
#include "archive/notificationarchive.h"
#include "archive/notificationrecord.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "net/notificationassembly.h"

#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

quint32 le(const QByteArray& in, int pos, int width)
{
    quint32 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | quint8(in.at(pos + i));
    return v;
}

// Reply bodies from the input: a control byte names what the reply carries (bit 0 notify_size,
// bit 1 the notification number, bit 2 a piece of data, bit 3 stray bytes), the values follow.
void reassemble(const QByteArray& in)
{
    NotificationAssembly assembly;
    int pos = 0;
    for (int replies = 0; pos < in.size(); ++replies) {
        const quint8 control = quint8(in.at(pos++));
        QByteArray body;
        if ((control & 1) && pos + 2 <= in.size()) {
            tlv::appendUInt(body, tags::NotifySize, le(in, pos, 2), 2);
            pos += 2;
        }
        if ((control & 2) && pos + 4 <= in.size()) {
            tlv::appendUInt(body, tags::FirstUnconfNotify, le(in, pos, 4), quint8(control) >> 6 ? 4 : 2);
            pos += 4;
        }
        if ((control & 4) && pos < in.size()) {
            const int length = quint8(in.at(pos++)) * ((control & 0x10) ? 64 : 1);
            const QByteArray piece = in.mid(pos, length);
            pos += piece.size();
            tlv::append(body, tags::NotifyData, piece);
        }
        if ((control & 8) && pos < in.size()) {
            const int length = quint8(in.at(pos++));
            body += in.mid(pos, length);
            pos += qMin(length, in.size() - pos);
        }
        const NotificationAssembly::Progress progress = assembly.readChunk(body);
        check(assembly.received() == assembly.bytes().size());
        check(assembly.expected() >= 0 && assembly.expected() <= 0xFFFF);
        if (progress == NotificationAssembly::More) {
            check(assembly.expected() > assembly.received());
            check(replies < NotificationAssembly::MaxEmptyReplies + in.size());
            const QByteArray next = assembly.nextRequestBody();
            check(next.size() == 12);
            check(int(le(next, 4, 2)) == assembly.received());
            check(int(le(next, 10, 2)) == assembly.expected() - assembly.received());
        } else {
            if (progress == NotificationAssembly::Complete)
                check(assembly.expected() <= assembly.received());
            assembly.result();
            return;
        }
    }
}

void walkRecords(const QByteArray& in)
{
    QList<NotificationRecord> records;
    const bool whole = NotificationRecord::split(in, &records);
    int total = 0;
    for (const NotificationRecord& r : records) {
        check(r.isValid() && r.length() >= NotificationRecord::HeaderSize && r.offset() == total);
        check(r.bytes().size() == r.length());
        total += r.length();
    }
    check(total <= in.size());
    check(whole == (total == in.size()));

    // The confirmation's walk: record by record from a position, checked before it is read.
    int position = 0;
    for (int steps = 0; position < in.size(); ++steps) {
        const NotificationRecord r = NotificationRecord::at(in, position);
        if (!r.isValid())
            break;
        r.crcMatches();
        position += r.length();
        check(steps <= in.size() / NotificationRecord::HeaderSize);
    }
    check(position == total);

    NotificationArchive::Info info;
    for (int i = 0; i < records.size(); ++i)
        info.confirmedNumbers.append(uint(i + 1));
    QByteArray file;
    check(NotificationArchive::build(info, in, &file) == whole);
    if (whole)
        check(file.size()
              == NotificationArchive::HeaderSize + NotificationArchive::CrcSize + in.size() + 4 * records.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArray in(reinterpret_cast<const char*>(bytes) + 1, int(qMin<size_t>(size - 1, 1 << 17)));
    if (bytes[0] & 1)
        reassemble(in);
    else
        walkRecords(in);
    return 0;
}
