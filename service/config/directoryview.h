#pragma once

#include <QString>
#include <QStringList>

class QBoxLayout;
class QDialog;
class QHBoxLayout;
class QPushButton;
class QSqlTableModel;
class SqliteTableModel;
class QTableView;

// What the OFD operator and the marking-server directories share: a table view over one
// table of the local database, edited in place field by field.
namespace directoryview {

// A model on the local database over table, selected; an edit is written at once.
SqliteTableModel* createModel(QDialog* dialog, const QString& table);
// The view's settings: the headers in column order (the first column, the id, hidden), a
// custom context menu, editing on a click into the selected cell or on typing only, single
// selection, tab-key navigation.
void setup(QTableView* view, QSqlTableModel* model, const QStringList& headers);
// A button of the bottom row: focus by click only, never the default button.
QPushButton* button(const char* text, QDialog* dialog);
// The dialog's layout: the view over the bottom row.
void layOut(QDialog* dialog, QTableView* view, QHBoxLayout* buttons);
// The row of an unsaved new record has no id yet: 0 then.
int rowId(const QSqlTableModel* model, int row);
// Deletes the current row from the table at once, without a question, when the view has a
// selection, and reads the table again.
void removeCurrentRow(QTableView* view, QSqlTableModel* model);

} // namespace directoryview
