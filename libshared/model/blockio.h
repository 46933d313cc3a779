#pragma once

#include "le.h"

#include <QByteArray>
#include <QtGlobal>

#include <cstring>

// Byte access for the configuration image blocks and device records. A read never leaves
// the buffer: numbers past the end read as zero, raw text fields copy only the bytes that
// exist and keep the rest of their previous contents. A write past the end grows the image
// with zero bytes, the way the device's own image grows.
namespace blockio {

inline void readRaw(const QByteArray& b, qint64 off, void* dst, int size)
{
    if (off < 0 || size <= 0 || off >= b.size())
        return;
    const qint64 n = qMin<qint64>(size, b.size() - off);
    std::memcpy(dst, b.constData() + off, size_t(n));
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

} // namespace blockio
