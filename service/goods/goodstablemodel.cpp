#include "goodstablemodel.h"

GoodsTableModel::GoodsTableModel(QObject* parent, const QSqlDatabase& db) : QSqlTableModel(parent, db)
{
}

bool GoodsTableModel::select()
{
    inStep = QSqlTableModel::select();
    return inStep;
}

bool GoodsTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    inStep = false;
    return QSqlTableModel::insertRows(row, count, parent);
}

void GoodsTableModel::beforeWrite()
{
    inStep = false;
    while (canFetchMore())
        fetchMore();
}

bool GoodsTableModel::insertRowIntoTable(const QSqlRecord& values)
{
    beforeWrite();
    return QSqlTableModel::insertRowIntoTable(values);
}

bool GoodsTableModel::updateRowInTable(int row, const QSqlRecord& values)
{
    beforeWrite();
    return QSqlTableModel::updateRowInTable(row, values);
}

bool GoodsTableModel::deleteRowFromTable(int row)
{
    beforeWrite();
    return QSqlTableModel::deleteRowFromTable(row);
}
