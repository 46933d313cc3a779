#pragma once

#include <QString>

class QAbstractItemModel;
class QSqlTableModel;
class QTableView;
class QToolBar;
class QWidget;

// What the organisations list and the device table share: a read-only card list over a
// table model, with its action bar beneath.
namespace cardtable {

// A sortable view of whole rows, one at a time, over `model`; columns sized to their
// contents, the last one stretched.
QTableView* makeView(QWidget* parent, QAbstractItemModel* model);
// A bar of 40 x 40 icons; lays out the view (stretching) above it in `parent`.
QToolBar* placeWithBar(QWidget* parent, QTableView* view);

// Deletes a row through the model. A refusal of the database is reported in a critical
// box headed `failure`, and the list is re-read so that it shows what is stored.
bool removeRow(QWidget* owner, QSqlTableModel* model, int row, const QString& failure);

} // namespace cardtable
