#pragma once

#include <QList>
#include <QModelIndex>
#include <QWidget>

class DevWindow;
class QSqlRelationalTableModel;
class QTableView;
class TableProxyModel;

// The device cards of the organisation selected in the main window (or of every
// organisation while the organisations list is collapsed): create, copy and delete cards,
// and open one device window per device.
class DevTableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DevTableWidget(QWidget* parent = nullptr);

    // All devices with their organisation's name, or those of the current organisation.
    void showAllDevices(bool all);
    // The new card's serial number, trimmed; empty when the user cancelled.
    QString inputSerial();

    QSqlRelationalTableModel* model() const { return sourceModel; }
    QTableView* view() const { return tableView; }
    int organization() const { return orgId; }
    // The column that shows the organisation's name in the all-devices mode.
    int organizationColumn() const { return orgColumn; }
    // The device windows open now.
    QList<DevWindow*> windows() const { return devWindows; }

public slots:
    void changeOrganization(int id);

private slots:
    void addDevice();
    void cloneDevice();
    void editDevice(QModelIndex index);
    void removeDevice();

private:
    // The value of a column of the single selected row; false unless exactly one row is selected.
    bool selectedValue(const QString& column, QVariant& value) const;

    int orgId = -1;
    int orgColumn = -1;
    QTableView* tableView;
    QSqlRelationalTableModel* sourceModel;
    TableProxyModel* proxy;
    QList<DevWindow*> devWindows;
};
