/*
 * Tries .bad, then .bad1 to .bad999, and copies to the first name not taken; a failed copy returns
 * empty without trying further names.
 */
#include "keptcopy.h"

#include <QFile>
#include <QFileInfo>

QString keepUnreadableCopy(const QString& path)
{
    for (int n = 0; n < 1000; ++n) {
        const QString copy = path + (n == 0 ? QStringLiteral(".bad") : QStringLiteral(".bad%1").arg(n));
        if (QFileInfo::exists(copy))
            continue;
        return QFile::copy(path, copy) ? copy : QString();
    }
    return QString();
}
