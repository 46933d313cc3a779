#include "browsedevicedialog.h"

#include "browsetablemodel.h"
#include "core/logging.h"
#include "netprogressdialog.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// Lets the dialog appear before the search blocks it behind the busy dialog.
constexpr int SearchDelayMs = 50;
} // namespace

BrowseDeviceDialog::BrowseDeviceDialog(QWidget* parent)
    : QDialog(parent), refreshButton(nullptr), model(new BrowseTableModel(this))
{
    VLOG_FUNC();
    auto* view = new QTableView(this);
    view->setModel(model);
    view->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->horizontalHeader()->setStretchLastSection(true);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(view, &QTableView::doubleClicked, this, &BrowseDeviceDialog::pickDevice);

    refreshButton = new QPushButton(QStringLiteral("Обновить"), this);
    connect(refreshButton, &QPushButton::clicked, this, &BrowseDeviceDialog::setupTable);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(view, 1);
    layout->addWidget(refreshButton, 0);

    setMinimumWidth(sizeHint().width());
    setWindowTitle(QStringLiteral("Обзор ККТ в локальной сети"));
}

void BrowseDeviceDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(SearchDelayMs, this, &BrowseDeviceDialog::setupTable);
}

void BrowseDeviceDialog::setupTable()
{
    VLOG_FUNC();
    refreshButton->setEnabled(false);

    auto* progress = new NetProgressDialog(this, false);
    progress->setLabelText(QStringLiteral("Поиск ККТ..."));
    progress->reset();

    auto* locator = new DeviceLocator();
    auto* thread = new QThread();
    locator->moveToThread(thread);

    connect(thread, &QThread::started, locator, &DeviceLocator::run);
    connect(thread, &QThread::finished, locator, &QObject::deleteLater);
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // All three receivers live on this thread, so the calls arrive queued and in this order:
    // the busy dialog closes, the list is taken while the locator still exists, and only
    // then is the thread told to end, which deletes the locator. A cancelled search still
    // fills the table as long as this dialog exists; the delivery dies with it.
    connect(locator, &DeviceLocator::finished, progress, &QWidget::close);
    connect(locator, &DeviceLocator::finished, this, [this, locator] { browseComplete(locator->devices); });
    connect(locator, &DeviceLocator::finished, thread, &QThread::quit);

    thread->start();
    progress->exec();

    refreshButton->setEnabled(true);
    delete progress;
}

void BrowseDeviceDialog::browseComplete(DeviceLocator::DeviceList deviceList)
{
    VLOG_FUNC();
    model->setDevices(deviceList);
}

void BrowseDeviceDialog::pickDevice(QModelIndex index)
{
    VLOG_FUNC();
    const auto& list = model->deviceList();
    if (!index.isValid() || index.row() < 0 || index.row() >= list.size())
        return;
    selected = list.at(index.row());
    accept();
}

DeviceLocator::DeviceInfo BrowseDeviceDialog::selectedDevice()
{
    return selected;
}
