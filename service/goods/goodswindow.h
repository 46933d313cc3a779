#pragma once

#include "devicecard/devicecard.h"
#include "model/bomconfig.h"

#include <QItemSelection>
#include <QMainWindow>
#include <QModelIndex>
#include <QSqlRecord>
#include <QStringList>

#include <memory>

class IssueWidget;
class QAction;
class QSqlTableModel;
class QTableView;

namespace goods {
struct CheckContext;
}

// The goods of one registered device: the rows of the local table "goods" for that device,
// edited in place, checked, and exchanged with the device in the form its firmware keeps.
// The opener sets delete-on-close and window modality and calls show().
class GoodsWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit GoodsWindow(QWidget* parent = nullptr);
    ~GoodsWindow() override;

    // Writes the model's pending edits. A refusal by the database is shown (naming the
    // missing internal code or department) and false returned, the edits staying pending;
    // with `force` the caller offers the choice itself and nothing is shown.
    bool submitPendingChanges(bool force);

public slots:
    // Loads the device's card and shows its goods; deptList holds the names of its
    // departments, the name of department n at index n - 1.
    void show(qlonglong id, QStringList deptList, QString serial, QString ipaddr);
    void show(qlonglong id, QStringList deptList, QString serial);
    // Rows the database refuses are not dropped silently: the user discards them or goes on
    // editing.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void onDeviceExport();
    void onDeviceImport();
    void onAppendGoods();
    void onRemoveGoods();
    void onFileLoad();
    void onFileSave();
    void onValidate();
    void primeInsert(int row, QSqlRecord& record);
    void onSorting(int column);
    void onDeleteAll();
    void onRepair();
    void onRowChanged(QModelIndex next, QModelIndex prev);
    void onSelectionChanged(QItemSelection selected, QItemSelection deselected);

private:
    void setDeviceActionsEnabled(bool enabled);
    // After a refused submission: true when the user drops the pending edits (they are
    // reverted), false when editing goes on. The question follows the refusal's text.
    bool dropRefusedEdits(const QString& question);
    void setColumnEditors(const QStringList& deptList);

    // Checks.
    goods::CheckContext checkContext() const;
    bool checkRow(int row);
    int askBadRow(int row, const QString& field, const QString& message);

    // Exchange with the device: the window checks, asks and shows; the procedures of
    // goodsexchange/ talk to the device and store what it sent.
    bool deviceReachable(const QString& title);

    std::unique_ptr<DeviceCard> card;
    QString ipAddress;
    int departmentCount = 0;
    QTableView* view = nullptr;
    QSqlTableModel* model = nullptr;
    IssueWidget* issues = nullptr;
    QAction* repairAction = nullptr;
    QList<QAction*> deviceActions; // the actions that need a loaded card
    std::unique_ptr<BomConfig> config;
};
