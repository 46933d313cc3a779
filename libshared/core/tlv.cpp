#include "tlv.h"

#include "le.h"

namespace tlv {

bool append(QByteArray& out, quint16 tag, const QByteArray& value)
{
    if (value.size() > MaxValueLength)
        return false;
    le::append16(out, tag);
    le::append16(out, quint16(value.size()));
    out.append(value);
    return true;
}

void appendUInt(QByteArray& out, quint16 tag, quint64 value, int width)
{
    le::append16(out, tag);
    le::append16(out, quint16(width));
    le::append(out, value, width);
}

bool appendIfNotEmpty(QByteArray& out, quint16 tag, const QByteArray& value)
{
    return value.isEmpty() ? false : append(out, tag, value);
}

} // namespace tlv
