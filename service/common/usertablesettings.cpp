/*
 * Stores the users table's column widths as one string under "user-table"; it is empty when never
 * saved.
 */
#include "usertablesettings.h"

#include "appsettings.h"

QString UserTableSettings::columnsWidth()
{
    return AppSettings::value(QStringLiteral("user-table"), QStringLiteral("columns-width"), QString()).toString();
}

void UserTableSettings::setColumnsWidth(const QString& widths)
{
    AppSettings::setValue(QStringLiteral("user-table"), QStringLiteral("columns-width"), widths);
}
