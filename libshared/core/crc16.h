#pragma once

#include <QtGlobal>

// CRC-16/CCITT-FALSE: polynomial 0x1021, initial value 0xFFFF, most significant bit first,
// no reflection, no final XOR. Registration numbers and marking notifications carry it;
// no bytes give 0xFFFF.
quint16 crc16Ccitt(const uchar* data, quint64 length);
// Continues a CRC-16/CCITT-FALSE over further bytes, for data that lies in several pieces.
quint16 crc16CcittUpdate(quint16 crc, const uchar* data, quint64 length);
