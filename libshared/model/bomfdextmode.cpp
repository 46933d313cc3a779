/*
 * Converts extended-mode bytes between the device's bit placement and the fixed mode order, and
 * names the modes.
 */
#include "bomfdextmode.h"

QStringList BomFdExtMode::names() const
{
    return {QString::fromUtf8("ПРИНТЕР В АВТОМАТЕ"),
            QString::fromUtf8("ПРОДАЖА ПОДАКЦ. ТОВАРА"),
            QString::fromUtf8("ПРОВЕДЕНИЕ АЗАРТНЫХ ИГР"),
            QString::fromUtf8("ПРОВЕДЕНИЕ ЛОТЕРЕЙ"),
            QString::fromUtf8("ТМТ"),
            QString::fromUtf8("ЛОМБАРД"),
            QString::fromUtf8("СТРАХОВАНИЕ")};
}

quint8 BomFdExtModeLegacy::fromDevice(quint8 device) const
{
    return device;
}

quint8 BomFdExtModeLegacy::toDevice(quint8 modeBits) const
{
    return modeBits;
}

QStringList BomFdExtModeLegacy::names() const
{
    // Only the first four names, matching the four modes this form supports.
    return BomFdExtMode::names().mid(0, 4);
}

quint8 BomFdExtMode64::fromDevice(quint8 d) const
{
    // Device bits 5 to 7 move down to mode bits 4 to 6, and device bit 4 is dropped. Example: 0xB5
    // gives 0x05 | 0x50 = 0x55.
    return quint8((d & 0x0F) | ((d >> 1) & 0x70));
}

quint8 BomFdExtMode64::toDevice(quint8 m) const
{
    // The reverse move. Example: 0x55 gives 0x05 | 0xA0 = 0xA5, and mode bit 7 is lost.
    return quint8((m & 0x0F) | ((m << 1) & 0xE0));
}
