#pragma once

#include "common/sqlitetablemodel.h"

#include <QDialog>
#include <QModelIndex>

class QMenu;
class QPushButton;
class QTableView;

// "Справочник ОИСМ" (type 0, table "oism") or "Справочник ОКП" (type 1, table "okp"): the
// marking or OKP servers of the local database, edited in place; a double-click picks a
// server (selectItem with its id) and closes the dialog.
class OismDialog : public QDialog
{
    Q_OBJECT

public:
    enum Column { Id, Name, Url, Port };

    OismDialog(int type, QWidget* parent = nullptr);

    // The context menu's entries for the model's present state; null when it has none.
    QMenu* createTableMenu();

    const int type;
    QTableView* view;
    SqliteTableModel* model;
    // Only the marking servers are filled from a list file: null for type 1.
    QPushButton* loadButton = nullptr;
    QPushButton* closeButton;

signals:
    void selectItem(int id);

private slots:
    void onTableMenu(QPoint point);
    void onAppendItem();
    void onLoadTable();
    void onRemoveItem();
    void onSelectItem(QModelIndex index);
};
