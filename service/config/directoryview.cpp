/*
 * Collects the helpers the directory dialogs combine: a SQLite table model over the local database
 * that writes each edited field at once, a table view setup that hides the first column and edits
 * single selected rows, buttons that never take the default role or keyboard focus, and removal of
 * the current row.
 */
#include "directoryview.h"

#include "common/sqlitetablemodel.h"
#include "store/database.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

namespace directoryview {

SqliteTableModel* createModel(QDialog* dialog, const QString& table)
{
    auto* model = new SqliteTableModel(dialog, velmora::db::localDatabase());
    model->setTable(table);
    model->setEditStrategy(QSqlTableModel::OnFieldChange);
    model->select();
    return model;
}

void setup(QTableView* view, QSqlTableModel* model, const QStringList& headers)
{
    view->setModel(model);
    for (int i = 0; i < headers.size(); ++i)
        model->setHeaderData(i, Qt::Horizontal, headers.at(i));
    // Column 0 is hidden whatever it holds, while rowId reads the "id" field by name from the
    // record.
    view->hideColumn(0);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::AnyKeyPressed);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setTabKeyNavigation(true);
}

QPushButton* button(const char* text, QDialog* dialog)
{
    auto* b = new QPushButton(QString::fromUtf8(text), dialog);
    b->setFocusPolicy(Qt::ClickFocus);
    // Neither auto-default nor default, so Enter in the dialog does not press the button.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

void layOut(QDialog* dialog, QTableView* view, QHBoxLayout* buttons)
{
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(view, 1);
    layout->addLayout(buttons);
    dialog->resize(640, 480);
}

int rowId(const QSqlTableModel* model, int row)
{
    return model->record(row).value(QStringLiteral("id")).toInt();
}

void removeCurrentRow(QTableView* view, QSqlTableModel* model)
{
    // Without a selection the current index can still point at a row, so this check keeps that row
    // from being removed.
    if (!view->selectionModel()->hasSelection())
        return;
    // With the OnFieldChange strategy the removal is written at once, and select() reloads the
    // table so the view drops the row.
    if (model->removeRow(view->currentIndex().row()))
        model->select();
}

} // namespace directoryview
