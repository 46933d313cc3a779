#include "columnwidths.h"

#include <QHeaderView>
#include <QStringList>
#include <QTableView>

QString saveColumnWidths(QTableView* view)
{
    if (!view)
        return QString();
    const QHeaderView* header = view->horizontalHeader();
    QStringList parts;
    for (int column = 0; column < header->count(); ++column)
        parts << QString::number(header->sectionSize(column));
    return parts.join(QLatin1Char(';'));
}

void restoreColumnWidths(QTableView* view, const QString& widths)
{
    if (!view || widths.isEmpty())
        return;
    const QStringList parts = widths.split(QLatin1Char(';'));
    const int count = qMin(parts.size(), view->horizontalHeader()->count());
    for (int column = 0; column < count; ++column) {
        bool ok = false;
        const int width = parts.at(column).toInt(&ok);
        // The text comes from the settings store and may have been edited by hand: a
        // negative width is as meaningless as 0 and leaves the column as it is.
        if (ok && width > 0)
            view->setColumnWidth(column, width);
    }
}
