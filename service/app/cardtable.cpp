/*
 * Builds the shared card-list view and the tool bar beneath it, and deletes rows through a
 * QSqlTableModel, reporting a refused submit in a box.
 */
#include "cardtable.h"

#include "widgets/messagebox.h"

#include <QHeaderView>
#include <QSqlError>
#include <QSqlTableModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace cardtable {

QTableView* makeView(QWidget* parent, QAbstractItemModel* model)
{
    auto* view = new QTableView(parent);
    view->setModel(model);
    view->setSortingEnabled(true);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    return view;
}

QToolBar* placeWithBar(QWidget* parent, QTableView* view)
{
    auto* toolBar = new QToolBar(parent);
    toolBar->setIconSize(QSize(40, 40));
    auto* layout = new QVBoxLayout(parent);
    layout->addWidget(view, 1);
    layout->addWidget(toolBar, 0);
    return toolBar;
}

bool removeRow(QWidget* owner, QSqlTableModel* model, int row, const QString& failure)
{
    // The removal reaches the database only through submitAll(); a refused submit goes to the
    // recovery path below.
    model->removeRows(row, 1);
    if (model->submitAll())
        return true;
    // The error text is read before revertAll() and select(), since either of them may set a new
    // last error.
    const QString error = model->lastError().text();
    // revertAll() drops the pending removal and select() re-reads the table, so the view shows the
    // stored rows again.
    model->revertAll();
    model->select();
    MessageBox::critical(owner, owner->windowTitle(), QStringLiteral("%1\n%2").arg(failure, error));
    return false;
}

} // namespace cardtable
