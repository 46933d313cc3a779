#pragma once

// Firmware and boot-loader image files as the device maker ships them: a fixed size, a few
// little-endian header fields, and a trailing check value computed here independently of
// the product's own CRC code.

#include <QByteArray>
#include <QtGlobal>

namespace imagefixtures {

// CRC-32 with the polynomial 0x04C11DB7, most significant bit first, fed with little-endian
// 32-bit words, no reflection and no final complement; whole words only.
inline quint32 wordCrc(quint32 crc, const QByteArray& bytes, int length)
{
    for (int i = 0; i + 4 <= length; i += 4) {
        quint32 word = 0;
        for (int k = 3; k >= 0; --k)
            word = word << 8 | quint8(bytes.at(i + k));
        crc ^= word;
        for (int bit = 0; bit < 32; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

inline void put(QByteArray& b, int off, quint64 v, int width)
{
    for (int i = 0; i < width; ++i, v >>= 8)
        b[off + i] = char(v & 0xFF);
}

// Closes an image with its check value, optionally spoilt, then changes its size.
inline QByteArray close(QByteArray b, bool badCheck, int sizeDelta)
{
    const int at = b.size() - 4;
    quint32 check = wordCrc(0xFFFFFFFFu, b, at);
    if (badCheck)
        check ^= 1;
    put(b, at, check, 4);
    if (sizeDelta > 0)
        b.append(QByteArray(sizeDelta, '\0'));
    else if (sizeDelta < 0)
        b.chop(-sizeDelta);
    return b;
}

struct Image {
    quint16 version = 0; // major << 12 | minor
    quint16 build = 0;
    quint16 flags = 0; // bit 0 debug, bit 1 WiFi, bit 2 Kazakh
    int bank = 1;
    bool badCheck = false;
    int sizeDelta = 0;
    char fill = 'x';
};

inline Image firmware(quint16 version, quint16 build, int bank = 2, quint16 flags = 0)
{
    Image i;
    i.version = version;
    i.build = build;
    i.bank = bank;
    i.flags = flags;
    return i;
}

// A 475136-byte firmware image: bank bit 19 of the word at 4, version, build and flags at
// 1024, the check value in the last four bytes.
inline QByteArray image(const Image& i)
{
    QByteArray b(475136, i.fill);
    put(b, 4, i.bank == 2 ? 0x80000u : 0u, 4);
    put(b, 1024, i.version, 2);
    put(b, 1026, i.build, 2);
    put(b, 1028, i.flags, 2);
    return close(b, i.badCheck, i.sizeDelta);
}

struct Boot {
    quint32 version = 0; // bytes 0, 1, 2: the three shown parts
    bool badCheck = false;
    int sizeDelta = 0;
    char fill = 'b';
};

// A 49152-byte boot-loader image: the version at 1024, the check value in the last four bytes.
inline QByteArray boot(const Boot& i)
{
    QByteArray b(49152, i.fill);
    put(b, 1024, i.version, 4);
    return close(b, i.badCheck, i.sizeDelta);
}

} // namespace imagefixtures
