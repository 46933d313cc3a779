// The goods window's checks: the full check into the issue list and the row guard.
#include "common/issueitem.h"
#include "common/issuewidget.h"
#include "goodsrules.h"
#include "goodstablemodel.h"
#include "goodswindow.h"
#include "widgets/messagebox.h"

#include <QListWidget>
#include <QSqlTableModel>
#include <QTableView>

namespace {

// Set while one row guard runs, in whichever goods window: moving the cursor back to the
// offending cell changes the current row again.
bool guardRunning = false;

} // namespace

goods::CheckContext GoodsWindow::checkContext() const
{
    goods::CheckContext c;
    c.build = config->build;
    c.departmentCount = departmentCount;
    c.exciseRules = config->uiConfig && config->uiConfig->hasExcise();
    if (c.exciseRules && config->fdExtMode) {
        // The excise mode is one of the fiscal drive's extended modes in the stored
        // registration data; a card without a configuration model has none.
        if (const std::unique_ptr<DeviceParams> params = card->params()) {
            config->fdExtMode->mode = config->fdExtMode->fromDevice(params->registration.fdExtMode);
            c.exciseMode = config->fdExtMode->isExcise();
        }
    }
    return c;
}

void GoodsWindow::onValidate()
{
    if (!card || !config)
        return;
    if (issues) {
        issues->show();
    } else {
        issues = new IssueWidget(this);
        addDockWidget(Qt::BottomDockWidgetArea, issues);
    }
    issues->list->clear();
    // One read of the rows and one count of their barcodes, however many rows there are.
    bool stored = false;
    const QList<goods::GoodsRow> rows = goods::rowsOfModel(model, &stored);
    goods::CheckContext context = checkContext();
    context.repeatedBarcodes = stored ? goods::repeatedBarcodes(rows) : goods::repeatedBarcodes(card->id());
    for (int row = 0; row < rows.size(); ++row)
        for (const goods::Finding& f : goods::checkRow(rows.at(row), row + 1, context))
            issues->addIssue(new GoodsIssueItem(view, row, model->fieldIndex(f.field), f.message, f.level));
}

bool GoodsWindow::checkRow(int row)
{
    goods::CheckContext context = checkContext();
    context.repeatedBarcodes = goods::repeatedBarcodes(card->id());
    const std::optional<goods::Finding> finding = goods::guardRow(goods::rowFromRecord(model->record(row)), context);
    return !finding || askBadRow(row, finding->field, finding->message) != 0;
}

int GoodsWindow::askBadRow(int row, const QString& field, const QString& message)
{
    MessageBox::Request request;
    request.icon = QMessageBox::Critical;
    request.parent = this;
    request.title = windowTitle();
    request.text =
        message + QLatin1Char('\n') + QString::fromUtf8("Удалить некорретную строку или продолжить редактирование?");
    request.buttons = QMessageBox::NoButton;
    // Neither button answers Escape or the close button: one of the two must be chosen.
    request.customButtons = {{QString::fromUtf8("Удалить строку")}, {QString::fromUtf8("Продолжить редактирование")}};
    request.defaultCustom = 0;
    const int answer = MessageBox::ask(request).custom;
    if (answer != 0) {
        view->setCurrentIndex(view->model()->index(row, model->fieldIndex(field)));
        view->setFocus();
    }
    return answer;
}

void GoodsWindow::onRowChanged(QModelIndex, QModelIndex prev)
{
    if (guardRunning || !card || !config || !prev.isValid() || !model->isDirty(model->index(prev.row(), prev.column())))
        return;
    guardRunning = true;
    if (!checkRow(prev.row()))
        model->revertRow(prev.row());
    guardRunning = false;
}

void GoodsWindow::onSelectionChanged(QItemSelection selected, QItemSelection deselected)
{
    // Brings the selection back to the current cell after the row guard moved the cursor.
    const auto singleRow = [](const QModelIndexList& indexes) {
        if (indexes.isEmpty())
            return -1;
        const int row = indexes.first().row();
        for (const QModelIndex& index : indexes)
            if (index.row() != row)
                return -1;
        return row;
    };
    const QModelIndex current = view->currentIndex();
    const QModelIndexList gone = deselected.indexes();
    if (gone.isEmpty()) {
        const int row = singleRow(selected.indexes());
        if (row >= 0 && row != current.row())
            view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    } else {
        const int row = singleRow(gone);
        if (row >= 0 && row == current.row())
            view->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
    }
}
