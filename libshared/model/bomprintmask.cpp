/*
 * Each newer mask list builds the previous one and appends to it. The legacy names therefore keep
 * bits 0 to 3, the logo takes bit 4, and accumulated total and excise take bits 5 and 6.
 */
#include "bomprintmask.h"

QStringList BomPrintMaskLegacy::names() const
{
    return {QString::fromUtf8("Печать заголовка"), QString::fromUtf8("Печать подвала"),
            QString::fromUtf8("Печать налогов"), QString::fromUtf8("Печать QR кода")};
}

QStringList BomPrintMask5767::names() const
{
    return BomPrintMaskLegacy().names() << QString::fromUtf8("Печать логотипа");
}

QStringList BomPrintMask5977::names() const
{
    return BomPrintMask5767().names() << QString::fromUtf8("Печать накопит.итога")
                                      << QString::fromUtf8("Печать акциза");
}
