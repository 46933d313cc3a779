// The goods window's exchange with the device: import, export and the goods repair. The
// window checks and asks; the procedures talk to the device and store what it sent; the
// window shows their progress and their end.
#include "common/issuewidget.h"
#include "common/networksettings.h"
#include "goodsexchange/goodsdeviceexport.h"
#include "goodsexchange/goodsdeviceimport.h"
#include "goodstablemodel.h"
#include "goodswindow.h"
#include "widgets/messagebox.h"
#include "widgets/progressdialog.h"
#include "widgets/reachability.h"

#include <QSqlTableModel>

#include <functional>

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

struct Ending {
    bool ended = false;
    GoodsDeviceExchange::Outcome outcome = GoodsDeviceExchange::Stopped;
    QString message;
};

// Runs the exchange that `start` starts under the modal busy dialog, as the query runner runs
// a single query: the label follows the connection, the bar the exchange's progress, and
// Cancel, Escape or the dialog's closing stop the exchange. The dialog stays up until the
// exchange has ended. A failed or stopped query is shown under queryTitle; the other ends are
// the caller's to show.
Ending runExchange(QWidget* parent, GoodsDeviceExchange& exchange, const std::function<void()>& start,
                   const QString& queryTitle)
{
    ProgressDialog dialog(parent, ProgressDialog::busyFlags(), true);
    dialog.showAsExchange();

    Ending ending;
    QObject::connect(&exchange, &GoodsDeviceExchange::connected, &dialog, &ProgressDialog::connected);
    QObject::connect(&exchange, &GoodsDeviceExchange::updated, &dialog, &ProgressDialog::showProgress);
    QObject::connect(&exchange, &GoodsDeviceExchange::finished, &dialog,
                     [&ending, &dialog](GoodsDeviceExchange::Outcome outcome, const QString& message) {
                         ending = Ending{true, outcome, message};
                         dialog.close();
                     });
    // The dialog also reports a cancel when it closes after the end; a stop then finds
    // nothing running.
    QObject::connect(&dialog, &QProgressDialog::canceled, &exchange, &GoodsDeviceExchange::requestStop);

    start();
    dialog.execUntil([&ending, &exchange]() { return ending.ended || !exchange.isRunning(); },
                     [&exchange]() { exchange.requestStop(); });
    if (ending.ended && ending.outcome == GoodsDeviceExchange::DeviceFailed)
        MessageBox::critical(parent, queryTitle, ending.message);
    else if (ending.ended && ending.outcome == GoodsDeviceExchange::Stopped)
        MessageBox::warning(parent, queryTitle, ending.message);
    return ending;
}

} // namespace

bool GoodsWindow::deviceReachable(const QString& title)
{
    return reachability::check(this, title, ipAddress, NetworkSettings::echo());
}

// ---- import ----

void GoodsWindow::onDeviceImport()
{
    if (!card || !config || !deviceReachable(importTitle()))
        return;
    GoodsDeviceImport exchange(card->id(), *config);
    const Ending end = runExchange(
        this, exchange, [this, &exchange]() { exchange.start(ipAddress, card->serial()); }, importQueryTitle());
    switch (end.outcome) {
    case GoodsDeviceExchange::Completed:
        model->select();
        if (issues)
            onValidate();
        // The rows left out, when there were any.
        if (!end.message.isEmpty())
            MessageBox::warning(this, windowTitle(), end.message);
        break;
    case GoodsDeviceExchange::StoreFailed:
        MessageBox::warning(this, windowTitle(), end.message);
        break;
    case GoodsDeviceExchange::Unchanged:
    case GoodsDeviceExchange::DeviceFailed:
    case GoodsDeviceExchange::Stopped:
        break;
    }
}

// ---- export ----

void GoodsWindow::onDeviceExport()
{
    if (!card || !config || !submitPendingChanges(false))
        return;
    onValidate();
    if (issues->issueCount(3) > 0) {
        MessageBox::critical(this, exportQueryTitle(), text("Обнаружены критические ошибки. Выгрузка невозможна"));
        return;
    }
    GoodsDeviceExport exchange(*config);
    if (!exchange.prepare(goods::rowsOfModel(model))) {
        MessageBox::critical(this, exportQueryTitle(), exchange.refusal());
        return;
    }
    if (!deviceReachable(exportTitle()))
        return;
    const Ending end = runExchange(
        this, exchange, [this, &exchange]() { exchange.start(ipAddress, card->serial()); }, exportQueryTitle());
    if (end.ended && end.outcome == GoodsDeviceExchange::Completed)
        MessageBox::information(this, windowTitle(), end.message);
}

void GoodsWindow::onRepair()
{
    if (!card || !config || !deviceReachable(exportTitle()))
        return;
    GoodsDeviceExport exchange(*config);
    const Ending end = runExchange(
        this, exchange, [this, &exchange]() { exchange.repair(ipAddress, card->serial()); }, exportQueryTitle());
    if (end.ended && end.outcome == GoodsDeviceExchange::Completed)
        MessageBox::information(this, windowTitle(), end.message);
}
