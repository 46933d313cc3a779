#pragma once

#include <QByteArray>
#include <QMainWindow>
#include <QModelIndex>

class DeviceTableModel;
class QPushButton;
class QTableView;

// The import tool's only top-level window: the registered devices in a table, and the
// buttons that add and remove devices and open the two imports for one device.
class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    QTableView* table;
    DeviceTableModel* model;
    QPushButton* addButton;
    QPushButton* removeButton;
    QPushButton* importButton;
    QPushButton* notificationsButton;

public slots:
    void show();
    void addDevice();
    void editDevice(QModelIndex index);
    void removeDevice();
    void importData();
    void importNotifications();

private:
    void refresh();
    QByteArray serialAt(int row) const;
    // The device the imports work on: the only row, or the only selected row; empty else.
    QByteArray chosenSerial() const;
    void message(const QString& text);

    bool opened = false;
};
