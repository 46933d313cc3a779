// The goods window's exchange with the device: import, export and the goods repair. The
// window checks and asks; the procedures talk to the device and store what it sent; the
// window shows their progress and their end.
#include "common/issuewidget.h"
#include "common/networksettings.h"
#include "goodsexchange/goodsdeviceexport.h"
#include "goodsexchange/goodsdeviceimport.h"
#include "goodstablemodel.h"
#include "goodswindow.h"
#include "widgets/exchangedialog.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

#include <QSqlTableModel>

namespace {

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QString importTitle()
{
    return text("Загрузка из ККТ");
}

QString importQueryTitle()
{
    return text("Загрузка номенклатуры из ККТ");
}

QString exportTitle()
{
    return text("Выгрузка в ККТ");
}

QString exportQueryTitle()
{
    return text("Выгрузка номенклатуры в ККТ");
}

} // namespace

bool GoodsWindow::deviceReachable(const QString& title)
{
    // Every exchange stops here when this returns false. The check uses the address passed to
    // show() and the echo setting.
    return reachability::check(this, title, ipAddress, NetworkSettings::echo());
}

// ---- import ----

void GoodsWindow::onDeviceImport()
{
    if (!card || !config || !deviceReachable(importTitle()))
        return;
    // The exchange lives on the stack while the dialog runs it. The dialog calls the lambda to
    // start it.
    GoodsDeviceImport exchange(card->id(), *config);
    exchangedialog::run(
        this, exchange, [this, &exchange]() { exchange.start(ipAddress, card->serial()); }, importQueryTitle(),
        exchangedialog::Cancel::Offered);
    // An exchange that did not end leaves the table as it was.
    if (!exchange.hasEnded())
        return;
    // The model is reloaded only when the import completed and changed something. The checks rerun
    // only if their list is already open.
    if (exchange.outcome() == GoodsDeviceExchange::Completed && exchange.detail() != GoodsDeviceExchange::Unchanged) {
        model->select();
        if (issues)
            onValidate();
        // The rows left out, when there were any.
        if (!exchange.text().isEmpty())
            MessageBox::warning(this, windowTitle(), exchange.text());
    } else if (exchange.outcome() == GoodsDeviceExchange::Failed
               && exchange.detail() == GoodsDeviceExchange::LocalStore) {
        // Of the failures, only one in storing locally gets a box here.
        MessageBox::warning(this, windowTitle(), exchange.text());
    }
}

// ---- export ----

void GoodsWindow::onDeviceExport()
{
    // Pending edits are stored first, so the rows read for export are the stored ones.
    if (!card || !config || !submitPendingChanges(false))
        return;
    // onValidate creates the issue list when it is missing, so issues is set here; level 3 counts
    // the critical findings.
    onValidate();
    if (issues->issueCount(3) > 0) {
        MessageBox::critical(this, exportQueryTitle(), text("Обнаружены критические ошибки. Выгрузка невозможна"));
        return;
    }
    GoodsDeviceExport exchange(*config);
    // Rows are prepared before the device is contacted, so rows that are refused never cost a
    // network check.
    if (!exchange.prepare(goods::rowsOfModel(model))) {
        MessageBox::critical(this, exportQueryTitle(), exchange.refusal());
        return;
    }
    if (!deviceReachable(exportTitle()))
        return;
    exchangedialog::run(
        this, exchange, [this, &exchange]() { exchange.start(ipAddress, card->serial()); }, exportQueryTitle(),
        exchangedialog::Cancel::Offered);
    if (exchange.hasEnded() && exchange.outcome() == GoodsDeviceExchange::Completed)
        MessageBox::information(this, windowTitle(), exchange.text());
}

void GoodsWindow::onRepair()
{
    if (!card || !config || !deviceReachable(exportTitle()))
        return;
    // The repair sends no rows and runs no checks, but it uses the export titles.
    GoodsDeviceExport exchange(*config);
    exchangedialog::run(
        this, exchange, [this, &exchange]() { exchange.repair(ipAddress, card->serial()); }, exportQueryTitle(),
        exchangedialog::Cancel::Offered);
    if (exchange.hasEnded() && exchange.outcome() == GoodsDeviceExchange::Completed)
        MessageBox::information(this, windowTitle(), exchange.text());
}
