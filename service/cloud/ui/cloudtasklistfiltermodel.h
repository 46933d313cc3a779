#pragma once

#include <QDate>
#include <QSortFilterProxyModel>

// Filters task rows by state (the filter regular expression, matched anywhere in the raw
// state text) and by an inclusive date range: the creation date of a row must not be
// before fromDate, its modification date not after toDate. A column of -1 or a null date
// switches a test off. Values are read with the edit role; set them, then invalidate().
class CloudTaskListFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit CloudTaskListFilterModel(QObject* parent = nullptr);

    int stateColumn = -1;
    int fromColumn = -1;
    int toColumn = -1;
    QDate fromDate;
    QDate toDate;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};
