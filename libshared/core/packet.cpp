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
    const qint64 tlvSize = (serialBytes.isEmpty() ? 0 : 4 + serialBytes.size()) + 8 + 6
                           + (body.isEmpty() ? 0 : 4 + body.size());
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
    le::append32(frame, crc32(frame.constData(), frame.size()));
    return frame;
}

int Packet::declaredLength(const QByteArray& buffer)
{
    return buffer.size() < HeaderSize ? -1 : le::u16(buffer, 2);
}

int Packet::missing(const QByteArray& buffer)
{
    if ((buffer.size() >= 1 && quint8(buffer.at(0)) != (Magic & 0xFF))
        || (buffer.size() >= 2 && quint8(buffer.at(1)) != (Magic >> 8)))
        return -1;
    const int length = declaredLength(buffer);
    if (length < 0)
        return HeaderSize - buffer.size();
    // The length field counts itself and the magic: less than 4 is no frame at all.
    if (length < HeaderSize)
        return -1;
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
    const int crcAt = buffer.size() - CrcSize;
    if (le::u32(buffer, crcAt) != crc32(buffer.constData(), crcAt))
        return BadCrc;
    return Complete;
}

int PacketReply::parse(const QByteArray& frame)
{
    return decode(frame, nullptr);
}

int PacketReply::parse(QByteArray&& frame)
{
    return decode(frame, &frame);
}

int PacketReply::decode(const QByteArray& frame, QByteArray* handedOver)
{
    const int result = Packet::check(frame);
    if (result != Packet::Complete)
        return result;
    // The envelope's items, the last of each tag counting; an item running past the end of
    // the area ends the walk.
    const int end = Packet::declaredLength(frame);
    int bodyAt = -1;
    int bodyLength = 0;
    quint16 cmd = 0;
    quint16 status = 0;
    quint32 ext = 0;
    for (int at = Packet::HeaderSize; at + 4 <= end;) {
        const quint16 tag = le::u16(frame, at);
        const int length = le::u16(frame, at + 2);
        const int value = at + 4;
        if (value + length > end)
            break;
        const int width = qMin(length, 4);
        if (tag == tags::Cmd)
            cmd = quint16(le::read(frame, value, width));
        else if (tag == tags::Response)
            status = quint16(le::read(frame, value, width));
        else if (tag == tags::Extended)
            ext = quint32(le::read(frame, value, width));
        else if (tag == tags::Body) {
            bodyAt = value;
            bodyLength = length;
        }
        at = value + length;
    }
    command = cmd;
    response = status;
    extended = ext;
    if (bodyAt < 0) {
        body.clear();
    } else if (handedOver && handedOver->isDetached()) {
        body = std::move(*handedOver);
        body.remove(0, bodyAt);
        body.truncate(bodyLength);
    } else {
        body = QByteArray(frame.constData() + bodyAt, bodyLength);
    }
    return Packet::Complete;
}
