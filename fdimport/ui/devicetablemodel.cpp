/*
 * Shows a copied device list read-only: setDevices() resets the whole model, and data() answers
 * display requests only.
 */
#include "devicetablemodel.h"

DeviceTableModel::DeviceTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DeviceTableModel::setDevices(const QList<DeviceRecord>& list)
{
    beginResetModel();
    // Replaced between begin and end of a reset, so attached views drop and re-read every row.
    records = list;
    endResetModel();
}

int DeviceTableModel::rowCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return records.size();
}

int DeviceTableModel::columnCount(const QModelIndex& parent) const
{
    Q_UNUSED(parent)
    return ColumnCount;
}

QVariant DeviceTableModel::data(const QModelIndex& index, int role) const
{
    // Only DisplayRole for rows inside the copy gets a value; every other role, including edit,
    // gives an empty QVariant.
    if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= records.size())
        return QVariant();
    const DeviceRecord& record = records.at(index.row());
    switch (index.column()) {
    case SerialColumn:
        // The byte strings go out as QByteArray values; no text conversion happens here.
        return record.serial;
    case AddressColumn:
        return record.ipAddress;
    case FdNumberColumn:
        return record.fdNumber;
    case LastImportedColumn:
        return record.lastImported;
    default:
        return QVariant();
    }
}

QVariant DeviceTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case SerialColumn:
        // The last letter is a Latin T, as the tool has always shown it.
        return QStringLiteral("Зав. номер ККT");
    case AddressColumn:
        return QStringLiteral("IP адрес ККТ");
    case FdNumberColumn:
        return QStringLiteral("Зав. номер ФН");
    case LastImportedColumn:
        return QStringLiteral("Посл. прочитанный ФД");
    default:
        return QVariant();
    }
}
