/*
 * A proxy that passes the source model through unchanged but clears the editable flag on every
 * cell whose column is listed in readOnlyColumns.
 */
#include "readonlyproxymodel.h"

#include <algorithm>

ReadOnlyProxyModel::ReadOnlyProxyModel(QObject* parent) : QIdentityProxyModel(parent) {}

Qt::ItemFlags ReadOnlyProxyModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags result = QIdentityProxyModel::flags(index);
    if (std::find(readOnlyColumns.cbegin(), readOnlyColumns.cend(), index.column()) != readOnlyColumns.cend())
        result &= ~Qt::ItemIsEditable;
    return result;
}
