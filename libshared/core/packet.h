#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Standard reflected CRC-32 (zlib, IEEE 802.3); 0 for no bytes.
quint32 crc32(const char* data, int length);

// A frame is u16 0xBEEF, u16 L (TLV bytes + 4), the TLV area and the CRC-32 of the header
// and TLV area.
class Packet
{
public:
    enum CheckResult { Complete = 0, Incomplete = 1, BadMagic = 2, BadCrc = 3 };

    static constexpr quint16 Magic = 0xBEEF;
    static constexpr int HeaderSize = 4;
    static constexpr int CrcSize = 4;
    // The largest TLV area the 16-bit length field can describe.
    static constexpr int MaxTlvArea = 0xFFFF - 4;
    // The largest whole frame on the wire.
    static constexpr int MaxFrameSize = 0xFFFF + CrcSize;

    // The complete request frame: serial (tag 6, when not empty), client version (65),
    // command (7) and body (9, when not empty). Empty when the serial or body does not fit
    // its 16-bit length field or the frame would not fit the frame length.
    static QByteArray make(quint16 command, const QString& serial, const QByteArray& body);

    // 0 exactly one whole intact frame, 1 not complete yet, 2 no magic, 3 CRC mismatch or
    // a length field below 4.
    static int check(const QByteArray& buffer);

    // The length field of a buffer's frame header, or -1 when fewer than 4 bytes are there.
    static int declaredLength(const QByteArray& buffer);

    // The frame reading step of every client: how many bytes a receive buffer still lacks
    // for its frame. While the header is incomplete, the rest of the header; then the rest
    // of the frame it announces; 0 once the whole frame is there (check() then tells whether
    // it is intact). -1 as soon as the bytes cannot start a frame: a wrong magic byte, or a
    // length field below 4. Reading no more than this never takes a byte of what follows.
    static int missing(const QByteArray& buffer);
};
