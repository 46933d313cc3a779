/*
 * Presents the devices a LAN search found as a read-only three-column table. data() and
 * headerData() map each Column value to a field and to a label. setDevices() replaces the whole
 * list under a model reset, so attached views and proxies reload it.
 */
#include "browsetablemodel.h"

namespace {
// ColumnCount closes the enum and is what columnCount() returns, so a new column goes before it
// and needs a case in both data() and headerData().
enum Column { SerialColumn, IpColumn, MacColumn, ColumnCount };
}

BrowseTableModel::BrowseTableModel(QObject* parent) : QAbstractTableModel(parent) {}

int BrowseTableModel::rowCount(const QModelIndex&) const
{
    return devices.size();
}

int BrowseTableModel::columnCount(const QModelIndex&) const
{
    return ColumnCount;
}

QVariant BrowseTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() < 0 || index.row() >= devices.size())
        return QVariant();
    const DeviceLocator::DeviceInfo& device = devices.at(index.row());
    switch (index.column()) {
    case SerialColumn:
        return device.serial;
    case IpColumn:
        return device.ip;
    case MacColumn:
        return device.mac;
    default:
        return QVariant();
    }
}

QVariant BrowseTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case SerialColumn:
        return QStringLiteral("Заводской номер");
    case IpColumn:
        return QStringLiteral("IP адрес");
    case MacColumn:
        return QStringLiteral("MAC адрес");
    default:
        return QVariant();
    }
}

void BrowseTableModel::setDevices(const DeviceLocator::DeviceList& list)
{
    beginResetModel();
    // The copy is skipped when the model is handed its own list, as deviceList() returns it, but
    // the reset is still signalled.
    if (&list != &devices)
        devices = list;
    endResetModel();
}
