#pragma once

#include "net/netcontroller.h"

#include <QMainWindow>
#include <QModelIndex>
#include <QString>

#include <memory>

class BomConfig;
class QTableView;
class ShiftTableModel;

// The shift journal of one device: the shift-totals records read from its fiscal memory, one
// row per shift. A double click opens the shift's own window.
class OperWindow : public QMainWindow
{
    Q_OBJECT

public:
    OperWindow(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr,
               Qt::WindowFlags flags = Qt::WindowFlags());
    ~OperWindow() override;

    ShiftTableModel* shiftModel() const { return model; }
    QTableView* view() const { return tableView; }

public slots:
    void show(qlonglong id, QString serial, QString ipaddr);
    void show(qlonglong id, QString serial);

private slots:
    void onDeviceImport();
    void onFileSave();
    void onCellClicked(QModelIndex index);

private:
    void takeShifts(const QByteArray& response);

    qlonglong deviceId = 0;
    QString serialNumber;
    QString ipAddress;
    QTableView* tableView = nullptr;
    ShiftTableModel* model = nullptr;
    NetController netController;
    std::unique_ptr<BomConfig> bomConfig;
};
