/*
 * Builds request frames and judges received bytes against the frame layout. make lays out the
 * header, TLV items and CRC; missing tells a reader how many bytes to fetch next; check verifies
 * the buffered frame once missing reports 0.
 */
#include "packet.h"

#include "appidentity.h"
#include "le.h"
#include "tags.h"
#include "tlv.h"

#include <zlib.h>

quint32 crc32(const char* data, int length)
{
    if (!data || length <= 0)
        return 0;
    return quint32(::crc32(0L, reinterpret_cast<const Bytef*>(data), uInt(length)));
}

QByteArray Packet::make(quint16 command, const QString& serial, const QByteArray& body)
{
    // Device serials are decimal digits; anything else still travels whole, and the item's
    // length counts its bytes.
    const QByteArray serialBytes = serial.toUtf8();
    if (serialBytes.size() > tlv::MaxValueLength || body.size() > tlv::MaxValueLength)
        return QByteArray();
    // Each item is 4 header bytes plus its value: client version is 4 + 4 and command is 4 + 2.
    // Example: with no serial and no body there are 14 TLV bytes, a length field of 18 and a
    // 22-byte frame.
    const qint64 tlvSize =
        (serialBytes.isEmpty() ? 0 : 4 + serialBytes.size()) + 8 + 6 + (body.isEmpty() ? 0 : 4 + body.size());
    if (tlvSize > MaxTlvArea)
        return QByteArray();

    QByteArray frame;
    frame.reserve(int(HeaderSize + tlvSize + CrcSize));
    le::append16(frame, Magic);
    le::append16(frame, quint16(tlvSize + 4));
    if (!serialBytes.isEmpty())
        tlv::append(frame, tags::Serial, serialBytes);
    tlv::appendUInt(frame, tags::ClientVersion, AppIdentity::clientVersion(), 4);
    tlv::appendUInt(frame, tags::Cmd, command, 2);
    if (!body.isEmpty())
        tlv::append(frame, tags::Body, body);
    // The CRC covers the magic, the length field and the TLV area.
    le::append32(frame, crc32(frame.constData(), frame.size()));
    return frame;
}

int Packet::declaredLength(const QByteArray& buffer)
{
    return buffer.size() < HeaderSize ? -1 : le::u16(buffer, 2);
}

int Packet::missing(const QByteArray& buffer)
{
    // The magic bytes are checked one by one as they arrive, low byte first, so a bad first byte
    // is rejected without waiting for the whole header.
    if ((buffer.size() >= 1 && quint8(buffer.at(0)) != (Magic & 0xFF))
        || (buffer.size() >= 2 && quint8(buffer.at(1)) != (Magic >> 8)))
        return -1;
    const int length = declaredLength(buffer);
    if (length < 0)
        return HeaderSize - buffer.size();
    // The length field counts itself and the magic: less than 4 is no frame at all.
    if (length < HeaderSize)
        return -1;
    // Example: a length field of 18 with 10 bytes received leaves 18 + 4 - 10 = 12 to read.
    return qMax(0, length + CrcSize - buffer.size());
}

int Packet::check(const QByteArray& buffer)
{
    if (buffer.size() >= 2 && (quint8(buffer[0]) != 0xEF || quint8(buffer[1]) != 0xBE))
        return BadMagic;
    const int length = declaredLength(buffer);
    if (length < 0 || buffer.size() < length + CrcSize)
        return Incomplete;
    if (length < HeaderSize)
        return BadCrc;
    // The CRC is taken from the last four bytes of the buffer, so the buffer must hold the one
    // frame and nothing after it.
    const int crcAt = buffer.size() - CrcSize;
    if (le::u32(buffer, crcAt) != crc32(buffer.constData(), crcAt))
        return BadCrc;
    return Complete;
}
