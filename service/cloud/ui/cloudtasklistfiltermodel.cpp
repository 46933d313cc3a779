/*
 * Drops a source row as soon as its state or one of its dates fails an active test.
 */
#include "cloudtasklistfiltermodel.h"

CloudTaskListFilterModel::CloudTaskListFilterModel(QObject* parent) : QSortFilterProxyModel(parent) {}

bool CloudTaskListFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return true;
    auto value = [&](int column) { return source->data(source->index(sourceRow, column, sourceParent), Qt::EditRole); };
    if (stateColumn != -1 && value(stateColumn).toString().indexOf(filterRegExp(), 0) == -1)
        return false;
    if (fromColumn != -1 && fromDate.isValid()) {
        // The calendar date in the value's own zone; a missing time is before every date.
        const QDate date = value(fromColumn).toDateTime().date();
        // With fromDate 5 March, a row created 4 March at 23:59 is dropped and one created 5 March
        // at 00:00 is kept.
        if (!date.isValid() || date < fromDate)
            return false;
    }
    if (toColumn != -1 && toDate.isValid()) {
        const QDate date = value(toColumn).toDateTime().date();
        // Unlike the lower bound, a row with no modification time passes the upper bound.
        if (date.isValid() && date > toDate)
            return false;
    }
    return true;
}
