/*
 * Reads and writes the departments table's column widths as one string under
 * "dept-table"/"columns-width"; an unset key reads as empty.
 */
#include "depttablesettings.h"

#include "appsettings.h"

QString DeptTableSettings::columnsWidth()
{
    return AppSettings::value(QStringLiteral("dept-table"), QStringLiteral("columns-width"), QString()).toString();
}

void DeptTableSettings::setColumnsWidth(const QString& widths)
{
    AppSettings::setValue(QStringLiteral("dept-table"), QStringLiteral("columns-width"), widths);
}
