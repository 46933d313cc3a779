/*
 * Keeps a flat list of editable names for a list view; setNames replaces them all with a full
 * reset.
 */
#include "positionlistmodel.h"

PositionListModel::PositionListModel(QObject* parent) : QAbstractListModel(parent) {}

int PositionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : list.size();
}

QVariant PositionListModel::data(const QModelIndex& index, int role) const
{
    // The display and edit roles give the same text; other roles and rows past the end give an
    // invalid QVariant.
    if (!index.isValid() || index.row() >= list.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return QVariant();
    return list.at(index.row());
}

Qt::ItemFlags PositionListModel::flags(const QModelIndex& index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsEditable;
}

bool PositionListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() >= list.size())
        return false;
    // An unchanged value, or one that is blank after trimming, returns false and changes nothing;
    // otherwise the untrimmed text is stored.
    if (data(index, role) == value || value.toString().trimmed().isEmpty())
        return false;
    list[index.row()] = value.toString();
    emit dataChanged(index, index, {role});
    return true;
}

void PositionListModel::setNames(const QStringList& names)
{
    beginResetModel();
    list = names;
    endResetModel();
}
