#pragma once

#include "registry/devicerecord.h"

#include <QAbstractTableModel>
#include <QList>

// The registry as the main window's table shows it: serial, address, fiscal-drive serial and
// the last document read, one read-only row per device. Holds its own copy of the list,
// refreshed only by setDevices().
class DeviceTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { SerialColumn = 0, AddressColumn = 1, FdNumberColumn = 2, LastImportedColumn = 3, ColumnCount = 4 };

    explicit DeviceTableModel(QObject* parent = nullptr);

    void setDevices(const QList<DeviceRecord>& list);
    const QList<DeviceRecord>& devices() const { return records; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<DeviceRecord> records;
};
