/*
 * Reads TLV bodies laid out as a little-endian u16 tag, a little-endian u16 length and then the
 * value. items walks a body once; value, has and uintValue each rewalk the whole body through it.
 */
#include "fakemodels.h"

namespace fakemodels {

QList<QPair<quint16, QByteArray>> items(const QByteArray& body)
{
    QList<QPair<quint16, QByteArray>> out;
    int pos = 0;
    // Each item needs a full 4-byte header. For example, a 10-byte body holding one item of length
    // 6 ends exactly at 10.
    while (body.size() - pos >= 4) {
        const quint16 tag = quint16(quint8(body[pos]) | quint8(body[pos + 1]) << 8);
        const int length = quint8(body[pos + 2]) | quint8(body[pos + 3]) << 8;
        // A declared length that runs past the end stops the walk, dropping that item and
        // everything after it.
        if (length > body.size() - pos - 4)
            break;
        out.append(qMakePair(tag, body.mid(pos + 4, length)));
        pos += 4 + length;
    }
    return out;
}

QByteArray value(const QByteArray& body, quint16 tag)
{
    QByteArray out;
    for (const auto& item : items(body))
        if (item.first == tag)
            out = item.second;
    return out;
}

bool has(const QByteArray& body, quint16 tag)
{
    for (const auto& item : items(body))
        if (item.first == tag)
            return true;
    return false;
}

quint64 uintValue(const QByteArray& body, quint16 tag, quint64 defaultValue)
{
    if (!has(body, tag))
        return defaultValue;
    const QByteArray v = value(body, tag);
    quint64 out = 0;
    // Folds bytes from the last toward the first so that byte 0 ends up lowest: the bytes 34 12
    // give 0x1234. Bytes past the eighth are ignored.
    for (int i = qMin(v.size(), 8) - 1; i >= 0; --i)
        out = (out << 8) | quint8(v[i]);
    return out;
}

} // namespace fakemodels
