/*
 * Loads every pending row before each insert, update or delete, then lets QSqlTableModel do the
 * write.
 */
#include "sqlitetablemodel.h"

SqliteTableModel::SqliteTableModel(QObject* parent, const QSqlDatabase& db) : QSqlTableModel(parent, db) {}

void SqliteTableModel::fetchAll()
{
    // Each fetchMore() loads one more batch; the loop stops once the model reports nothing left.
    while (canFetchMore())
        fetchMore();
}

void SqliteTableModel::beforeWrite()
{
    // A subclass that overrides this and skips fetchAll() gives up that guarantee for its writes.
    fetchAll();
}

bool SqliteTableModel::insertRowIntoTable(const QSqlRecord& values)
{
    beforeWrite();
    return QSqlTableModel::insertRowIntoTable(values);
}

bool SqliteTableModel::updateRowInTable(int row, const QSqlRecord& values)
{
    beforeWrite();
    return QSqlTableModel::updateRowInTable(row, values);
}

bool SqliteTableModel::deleteRowFromTable(int row)
{
    beforeWrite();
    return QSqlTableModel::deleteRowFromTable(row);
}
