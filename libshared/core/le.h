#pragma once

#include <QByteArray>
#include <QtGlobal>

// Little-endian access to device records. Reads never leave the buffer: a byte past its end
// reads as zero. Writes outside the buffer are dropped, so a short record is never grown by
// accident.
namespace le {

inline quint8 byteAt(const QByteArray& b, qint64 off)
{
    return (off >= 0 && off < b.size()) ? quint8(b.at(int(off))) : 0;
}

inline quint64 read(const QByteArray& b, qint64 off, int width)
{
    quint64 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | byteAt(b, off + i);
    return v;
}

inline quint8 u8(const QByteArray& b, qint64 off)
{
    return byteAt(b, off);
}
inline quint16 u16(const QByteArray& b, qint64 off)
{
    return quint16(read(b, off, 2));
}
inline quint32 u32(const QByteArray& b, qint64 off)
{
    return quint32(read(b, off, 4));
}
inline quint64 u64(const QByteArray& b, qint64 off)
{
    return read(b, off, 8);
}
inline qint64 i64(const QByteArray& b, qint64 off)
{
    return qint64(read(b, off, 8));
}

inline void write(QByteArray& b, qint64 off, quint64 v, int width)
{
    for (int i = 0; i < width; ++i, v >>= 8)
        if (off + i >= 0 && off + i < b.size())
            b[int(off + i)] = char(v & 0xFF);
}

inline void put8(QByteArray& b, qint64 off, quint8 v)
{
    write(b, off, v, 1);
}
inline void put16(QByteArray& b, qint64 off, quint16 v)
{
    write(b, off, v, 2);
}
inline void put32(QByteArray& b, qint64 off, quint32 v)
{
    write(b, off, v, 4);
}
inline void put64(QByteArray& b, qint64 off, quint64 v)
{
    write(b, off, v, 8);
}

inline void append(QByteArray& b, quint64 v, int width)
{
    // One append for the whole number; bytes past the eighth are zero.
    char bytes[8];
    const int n = qBound(0, width, 8);
    for (int i = 0; i < n; ++i, v >>= 8)
        bytes[i] = char(v & 0xFF);
    b.append(bytes, n);
    if (width > n)
        b.append(width - n, '\0');
}

inline void append16(QByteArray& b, quint16 v)
{
    append(b, v, 2);
}
inline void append32(QByteArray& b, quint32 v)
{
    append(b, v, 4);
}
inline void append64(QByteArray& b, quint64 v)
{
    append(b, v, 8);
}

// The bytes [off, off + length) of b; the part beyond the end of b is left out.
inline QByteArray slice(const QByteArray& b, qint64 off, qint64 length)
{
    if (off < 0 || length <= 0 || off >= b.size())
        return QByteArray();
    return b.mid(int(off), int(qMin<qint64>(length, b.size() - off)));
}

} // namespace le
