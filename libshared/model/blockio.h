#pragma once

#include "core/le.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

// Byte access for the configuration image blocks and device records. A read never leaves
// the buffer: numbers past the end (also those the end cuts through) read as zero, raw text
// fields copy only the bytes that exist and keep the rest of their previous contents. A write
// past the end grows the image with zero bytes, the way the device's own image grows.
namespace blockio {

inline void readRaw(const QByteArray& b, qint64 off, void* dst, int size)
{
    if (off < 0 || size <= 0 || off >= b.size())
        return;
    const qint64 n = qMin<qint64>(size, b.size() - off);
    std::memcpy(dst, b.constData() + off, size_t(n));
}

// A number the data does not hold whole reads as zero, as a stream read that runs out of data
// gives zero: the bytes of a cut-off number are never taken for a smaller value.
inline quint64 number(const QByteArray& b, qint64 off, int width)
{
    return (off >= 0 && off + width <= b.size()) ? le::read(b, off, width) : 0;
}

inline quint16 u16(const QByteArray& b, qint64 off)
{
    return quint16(number(b, off, 2));
}
inline quint32 u32(const QByteArray& b, qint64 off)
{
    return quint32(number(b, off, 4));
}
inline quint64 u64(const QByteArray& b, qint64 off)
{
    return number(b, off, 8);
}
inline qint64 i64(const QByteArray& b, qint64 off)
{
    return qint64(number(b, off, 8));
}

inline void grow(QByteArray& b, qint64 end)
{
    if (end > b.size())
        b.append(QByteArray(int(end - b.size()), '\0'));
}

inline void writeRaw(QByteArray& b, qint64 off, const void* src, int size)
{
    grow(b, off + size);
    std::memcpy(b.data() + off, src, size_t(size));
}

inline void writeZero(QByteArray& b, qint64 off, int size)
{
    grow(b, off + size);
    std::memset(b.data() + off, 0, size_t(size));
}

inline void put(QByteArray& b, qint64 off, quint64 v, int width)
{
    grow(b, off + width);
    le::write(b, off, v, width);
}

// One description of a record serves both directions: a layout function hands every field
// (offset and member; the width is the member's) to a Reader, which fills the members from
// the bytes, or to a Writer, which puts the members into the bytes. Offsets and widths are
// then spelled once, and read and write cannot disagree.
class Reader
{
public:
    Reader(const QByteArray& bytes, qint64 base = 0) : b(bytes), base(base) {}
    template <typename T>
    void operator()(qint64 off, T& value)
    {
        value = T(number(b, base + off, int(sizeof(T))));
    }
    template <size_t N>
    void operator()(qint64 off, char (&text)[N])
    {
        readRaw(b, base + off, text, int(N));
    }
    // Two 4-bit values in one byte: low, then high.
    void nibbles(qint64 off, quint8& low, quint8& high)
    {
        const quint8 v = quint8(number(b, base + off, 1));
        low = v & 0x0F;
        high = v >> 4;
    }
    // Reserved bytes (text terminators) carry nothing to read.
    void zero(qint64, int) {}

private:
    const QByteArray& b;
    qint64 base;
};

class Writer
{
public:
    Writer(QByteArray& bytes, qint64 base = 0) : b(bytes), base(base) {}
    template <typename T>
    void operator()(qint64 off, const T& value)
    {
        put(b, base + off, quint64(value), int(sizeof(T)));
    }
    template <size_t N>
    void operator()(qint64 off, const char (&text)[N])
    {
        writeRaw(b, base + off, text, int(N));
    }
    void nibbles(qint64 off, quint8 low, quint8 high) { put(b, base + off, quint8((low & 0x0F) | (high << 4)), 1); }
    void zero(qint64 off, int size) { writeZero(b, base + off, size); }

private:
    QByteArray& b;
    qint64 base;
};

} // namespace blockio
