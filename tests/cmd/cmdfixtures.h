#pragma once

// Device records for the console tool's tests: the shift records and documents of the shared
// fixtures, and firmware images with their word CRC.

#include "appidentity.h"
#include "shiftfixtures.h"

#include <QByteArray>
#include <QtEndian>

namespace cmdfixtures {

using namespace shiftfixtures;

struct Image {
    quint16 version = 0;
    quint16 build = 0;
    quint16 flags = 0;
    int bank = 1;
    bool badCheck = false;
    int sizeDelta = 0;
    char fill = 'x';
};

// A 475136-byte firmware image closed by its word CRC.
inline QByteArray image(const Image& i)
{
    QByteArray b(475136, i.fill);
    put(b, 4, i.bank == 2 ? 0x80000u : 0u, 4);
    put(b, 1024, i.version, 2);
    put(b, 1026, i.build, 2);
    put(b, 1028, i.flags, 2);
    quint32 check = crc32Words(0xFFFFFFFFu, b.constData(), 475132);
    if (i.badCheck)
        check ^= 1;
    put(b, 475132, check, 4);
    if (i.sizeDelta > 0)
        b.append(QByteArray(i.sizeDelta, '\0'));
    else if (i.sizeDelta < 0)
        b.chop(-i.sizeDelta);
    return b;
}

} // namespace cmdfixtures
