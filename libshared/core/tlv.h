#pragma once

#include <QByteArray>
#include <QtGlobal>

// Writing TLV items (u16 tag, u16 length, value; little-endian) into a byte array. A value
// that does not fit the 16-bit length field is refused and nothing is appended.
namespace tlv {

constexpr int MaxValueLength = 0xFFFF;

// Appends tag, length and value; false (and nothing appended) when value is too long.
bool append(QByteArray& out, quint16 tag, const QByteArray& value);
// Appends an unsigned integer of width 1, 2, 4 or 8 bytes (low-order bytes kept).
void appendUInt(QByteArray& out, quint16 tag, quint64 value, int width);
// Appends an item whose value is a string's bytes, only when it is not empty.
bool appendIfNotEmpty(QByteArray& out, quint16 tag, const QByteArray& value);

} // namespace tlv
