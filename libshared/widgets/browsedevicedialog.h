#pragma once

#include "discovery/devicelocator.h"

#include <QDialog>
#include <QModelIndex>

class BrowseTableModel;
class QPushButton;
class QTableView;

// The modal device picker: searches the LAN behind a busy dialog, lists what answered and
// ends accepted with the row the user double-clicks.
class BrowseDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    explicit BrowseDeviceDialog(QWidget* parent = nullptr);

public slots:
    void setupTable();
    void browseComplete(DeviceLocator::DeviceList deviceList);
    void pickDevice(QModelIndex index);
    DeviceLocator::DeviceInfo selectedDevice();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* refreshButton;
    BrowseTableModel* model;
    DeviceLocator::DeviceInfo selected;
};
