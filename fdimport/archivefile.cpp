#include "archivefile.h"

QString archiveNamePart(const QByteArray& fdNumber)
{
    const int zero = fdNumber.indexOf('\0');
    QString part = QString::fromLatin1(zero < 0 ? fdNumber : fdNumber.left(zero));
    for (QChar& c : part) {
        const ushort u = c.unicode();
        const bool plain = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-';
        if (!plain)
            c = QLatin1Char('_');
    }
    return part;
}
