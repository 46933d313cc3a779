/*
 * Table-driven CRC-16/CCITT-FALSE: the table is built once on first use, and crc16Ccitt is
 * crc16CcittUpdate started at 0xFFFF.
 */
#include "crc16.h"

#include <array>

namespace {

std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
        table[size_t(i)] = crc;
    }
    return table;
}

} // namespace

quint16 crc16CcittUpdate(quint16 crc, const uchar* data, quint64 length)
{
    static const std::array<quint16, 256> table = makeTable();
    // Null data leaves the running value as it was, whatever the length.
    if (!data)
        return crc;
    // Each step indexes the table with the CRC's high byte XORed with the next data byte.
    for (quint64 i = 0; i < length; ++i)
        crc = quint16((crc << 8) ^ table[((crc >> 8) ^ data[i]) & 0xFF]);
    return crc;
}

quint16 crc16Ccitt(const uchar* data, quint64 length)
{
    return crc16CcittUpdate(0xFFFF, data, length);
}
