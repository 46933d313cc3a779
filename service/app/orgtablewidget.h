#pragma once

#include <QModelIndex>
#include <QWidget>

class QSqlTableModel;
class QTableView;
class TableProxyModel;

// The organisations list of the main window: the stored organisation cards, with actions
// to create, edit and delete them. Deleting a card deletes its devices with it.
class OrgTableWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OrgTableWidget(QWidget* parent = nullptr);

    QSqlTableModel* model() const { return sourceModel; }
    QTableView* view() const { return tableView; }

signals:
    // The organisation that became the current row.
    void itemChanged(int id);

public slots:
    void addOrganization();
    void removeOrganization();
    void editOrganization(QModelIndex index);
    void changeOrganization(QModelIndex current, QModelIndex previous);

private:
    QSqlTableModel* sourceModel;
    TableProxyModel* proxy;
    QTableView* tableView;
};
