#pragma once

#include <QByteArray>
#include <QtGlobal>

// The eight header bytes of device logo data as the device writes them, little-endian:
// size of the data part, width in dots, height in rows, flags.
inline QByteArray logoHeader(quint16 size, quint16 width, quint16 height, quint16 flags)
{
    QByteArray b;
    for (quint16 v : {size, width, height, flags}) {
        b.append(char(v & 0xFF));
        b.append(char(v >> 8));
    }
    return b;
}
