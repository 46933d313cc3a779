#pragma once

#include "common/sqlitetablemodel.h"

#include <QDialog>
#include <QModelIndex>
#include <QPair>
#include <QString>

class QMenu;
class QPushButton;
class QSqlRecord;

class QTableView;

// "Справочник ОФД": the OFD operators of the local database, edited in place; a
// double-click picks an operator (selectItem with its id) and closes the dialog.
class OfdDialog : public QDialog
{
    Q_OBJECT

public:
    enum Column { Id, Name, Inn, Site, Url, Port };

    explicit OfdDialog(QWidget* parent = nullptr);

    // The first problem of a row: its message and the column to put the cursor on; an empty
    // message when the row is complete.
    static QPair<QString, int> rowProblem(const QSqlRecord& record);
    // The context menu's entries for the model's present state; null when it has none.
    QMenu* createTableMenu();

    QTableView* view;
    SqliteTableModel* model;
    QPushButton* loadButton;
    QPushButton* closeButton;

signals:
    void selectItem(int id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void onTableMenu(QPoint point);
    void onAppendOfd();
    void onLoadTable();
    void onRemoveAll();
    void onRemoveOfd();
    void onRowChanged(QModelIndex current, QModelIndex prev);
    void onSelectItem(QModelIndex index);

private:
    // False when the user chose to drop the row.
    bool checkRow(int row);
};
