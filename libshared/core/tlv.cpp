/*
 * Writes each TLV item as one little-endian u32, with the tag in the low half and the length in
 * the high half, followed by the value.
 */
#include "tlv.h"

#include "le.h"

namespace tlv {

bool append(QByteArray& out, quint16 tag, const QByteArray& value)
{
    if (value.size() > MaxValueLength)
        return false;
    le::append32(out, quint32(tag) | quint32(value.size()) << 16);
    out.append(value);
    return true;
}

void appendUInt(QByteArray& out, quint16 tag, quint64 value, int width)
{
    // The width itself is the item's length; le::append pads widths above 8 with zero bytes.
    le::append32(out, quint32(tag) | quint32(width) << 16);
    le::append(out, value, width);
}

bool appendIfNotEmpty(QByteArray& out, quint16 tag, const QByteArray& value)
{
    return value.isEmpty() ? false : append(out, tag, value);
}

} // namespace tlv
