#pragma once

#include "storetest.h"

#include <QStringList>

// The stored goods of a device ordered by internal code, each row as the values of the given
// columns joined by "|", a null as "-".
inline QStringList storedGoods(const QString& columns, qint64 devId = 1)
{
    QStringList out;
    for (const QVariantList& r :
         rowsOf(velmora::db::database(),
                QStringLiteral("select %1 from goods where dev_id=%2 order by intcode").arg(columns).arg(devId))) {
        QStringList values;
        for (const QVariant& v : r)
            values << (v.isNull() ? QStringLiteral("-") : v.toString());
        out << values.join(QLatin1Char('|'));
    }
    return out;
}
