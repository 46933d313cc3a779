/*
 * Passes the source model through unchanged, except for the font and, when read-only, editing.
 */
#include "tableproxymodel.h"

#include <QFont>

TableProxyModel::TableProxyModel(bool readOnly, QObject* parent) : QIdentityProxyModel(parent), readOnly(readOnly) {}

QFont TableProxyModel::tableFont()
{
    return QFont(QStringLiteral("Tahoma"), 10);
}

QVariant TableProxyModel::data(const QModelIndex& index, int role) const
{
    // Every cell gets Tahoma 10, whatever font the source model gives.
    if (role == Qt::FontRole)
        return tableFont();
    return QIdentityProxyModel::data(index, role);
}

QVariant TableProxyModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role == Qt::FontRole)
        return tableFont();
    return QIdentityProxyModel::headerData(section, orientation, role);
}

bool TableProxyModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // A read-only proxy refuses a write in every role, not only the edit role.
    if (readOnly)
        return false;
    return QIdentityProxyModel::setData(index, value, role);
}

Qt::ItemFlags TableProxyModel::flags(const QModelIndex& index) const
{
    const Qt::ItemFlags flags = QIdentityProxyModel::flags(index);
    // Only the editable flag is cleared; selection and the other flags stay as the source gives
    // them.
    return readOnly ? flags & ~Qt::ItemIsEditable : flags;
}
