/*
 * Holds the devices by value. A view reads them through the table interface, and the picker reads
 * the same list through deviceList(), so a row number in the view indexes that list directly.
 */
#pragma once

#include "discovery/devicelocator.h"

#include <QAbstractTableModel>

// The devices a LAN search found: serial number, IP address, MAC address.
class BrowseTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit BrowseTableModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void setDevices(const DeviceLocator::DeviceList& list);
    const DeviceLocator::DeviceList& deviceList() const { return devices; }

private:
    DeviceLocator::DeviceList devices;
};
