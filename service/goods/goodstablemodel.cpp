#include "goodstablemodel.h"

GoodsTableModel::GoodsTableModel(QObject* parent, const QSqlDatabase& db) : SqliteTableModel(parent, db)
{
}

bool GoodsTableModel::select()
{
    inStep = SqliteTableModel::select();
    return inStep;
}

bool GoodsTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    inStep = false;
    return SqliteTableModel::insertRows(row, count, parent);
}

void GoodsTableModel::beforeWrite()
{
    inStep = false;
    SqliteTableModel::beforeWrite();
}
