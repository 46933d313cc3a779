/*
 * Reads notification records out of a byte buffer. at() checks one record's bounds and keeps the
 * buffer, offset and length with the stored and recomputed CRC. split() walks records back to
 * back, and bytes() cuts a valid record out again.
 */
#include "notificationrecord.h"

#include "core/crc16.h"
#include "core/le.h"

NotificationRecord NotificationRecord::at(const QByteArray& bytes, int offset)
{
    NotificationRecord record;
    if (offset < 0 || bytes.size() - offset < HeaderSize)
        return record;
    const int length = le::u16(bytes, offset);
    if (length < HeaderSize || length > bytes.size() - offset)
        return record;
    const auto* data = reinterpret_cast<const uchar*>(bytes.constData()) + offset;
    record.source = bytes;
    record.start = offset;
    record.size = length;
    record.stored = le::u16(bytes, offset + 2);
    // The CRC covers the two length bytes, then continues past the CRC field over the rest; for a
    // 4-byte record it covers just the length.
    record.computed = crc16CcittUpdate(crc16Ccitt(data, 2), data + HeaderSize, quint64(length - HeaderSize));
    record.valid = true;
    return record;
}

bool NotificationRecord::split(const QByteArray& bytes, QList<NotificationRecord>* out)
{
    int offset = 0;
    while (offset < bytes.size()) {
        const NotificationRecord record = at(bytes, offset);
        if (!record.isValid())
            return false;
        if (out)
            out->append(record);
        // A valid record is at least 4 bytes long, so every step advances.
        offset += record.length();
    }
    return true;
}

QByteArray NotificationRecord::bytes() const
{
    return valid ? source.mid(start, size) : QByteArray();
}
