#pragma once

#include "le.h"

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

inline quint16 u16(const QByteArray& b, qint64 off) { return quint16(number(b, off, 2)); }
inline quint32 u32(const QByteArray& b, qint64 off) { return quint32(number(b, off, 4)); }
inline quint64 u64(const QByteArray& b, qint64 off) { return number(b, off, 8); }
inline qint64 i64(const QByteArray& b, qint64 off) { return qint64(number(b, off, 8)); }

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

} // namespace blockio
