#pragma once

#include <QByteArray>
#include <QList>

// One marking notification as the fiscal drive delivers it and the archives keep it:
// u16 L, the length of the whole record with these four bytes; u16 CRC-16/CCITT-FALSE over
// bytes 0-1 and 4 to L - 1 (the record without its CRC field); the content, which the tool
// does not interpret. All little-endian.
class NotificationRecord
{
public:
    static constexpr int HeaderSize = 4;

    // The record starting at offset of bytes. Invalid when fewer than 4 bytes are left there,
    // or its length is below 4 or runs past the end of bytes.
    static NotificationRecord at(const QByteArray& bytes, int offset);

    // Records back to back from the start of bytes. False at the first invalid one; out then
    // holds the records before it.
    static bool split(const QByteArray& bytes, QList<NotificationRecord>* out);

    bool isValid() const { return valid; }
    int offset() const { return start; }
    int length() const { return size; }
    // The record's bytes; empty when invalid.
    QByteArray bytes() const;
    quint16 storedCrc() const { return stored; }
    // The CRC-16 computed over the record.
    quint16 crc() const { return computed; }
    bool crcMatches() const { return valid && stored == computed; }

private:
    QByteArray source;
    int start = 0;
    int size = 0;
    quint16 stored = 0;
    quint16 computed = 0;
    bool valid = false;
};
