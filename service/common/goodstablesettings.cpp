/*
 * Reads and writes the goods table's column widths as one string under
 * "goods-table"/"columns-width"; an unset key reads as empty.
 */
#include "goodstablesettings.h"

#include "appsettings.h"

QString GoodsTableSettings::columnsWidth()
{
    return AppSettings::value(QStringLiteral("goods-table"), QStringLiteral("columns-width"), QString()).toString();
}

void GoodsTableSettings::setColumnsWidth(const QString& widths)
{
    AppSettings::setValue(QStringLiteral("goods-table"), QStringLiteral("columns-width"), widths);
}
