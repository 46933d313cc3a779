/*
 * Window of one device's shift journal. Its toolbar reads shift-totals records over the network or
 * saves them as CSV, and the table shows them through a proxy model. ipAddress and serialNumber
 * stay empty until show() records them, and onDeviceImport hands them to the reachability check
 * and the network controller. The reply arrives in takeShifts, which decodes it with the
 * configuration built from the constructor's version numbers and replaces the model's list as a
 * whole. A double click opens a ShiftWindow for that row, built from the same version fields.
 */
#include "operwindow.h"

#include "celleditors/doubleitemdelegate.h"
#include "common/netqueryobject.h"
#include "common/networksettings.h"
#include "common/tableproxymodel.h"
#include "journalsupport.h"
#include "model/bomconfigfactory.h"
#include "model/shiftrecords.h"
#include "net/netqueryreadshift.h"
#include "shiftcsv/shifttotalscsv.h"
#include "shifttablemodel.h"
#include "shiftwindow.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>

namespace {

QString readTitle()
{
    return QStringLiteral("Загрузка сменных записей из ККТ");
}

} // namespace

OperWindow::OperWindow(int major, int minor, int build, int country, int ffdVersion, QWidget* parent,
                       Qt::WindowFlags flags)
    : QMainWindow(parent, flags),
      bomConfig(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion))
{
    auto* central = new QWidget(this);
    auto* grid = new QGridLayout(central);
    setCentralWidget(central);

    initJournalIcons();
    auto* toolBar = new QToolBar(this);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    // Hiding the toggle action keeps the toolbar out of the window's context menu, so the user
    // cannot switch it off.
    toolBar->toggleViewAction()->setVisible(false);
    toolBar->setIconSize(QSize(40, 40));
    toolBar->addAction(QIcon(QStringLiteral(":/icons/download")), QStringLiteral("Загрузка из ККТ"), this,
                       &OperWindow::onDeviceImport);
    toolBar->addSeparator();
    toolBar->addAction(QIcon(QStringLiteral(":/icons/save")), QStringLiteral("Сохранить в файл"), this,
                       &OperWindow::onFileSave);
    addToolBar(Qt::TopToolBarArea, toolBar);

    tableView = new QTableView(central);
    model = new ShiftTableModel(this);
    auto* proxy = new TableProxyModel(true, this);
    proxy->setSourceModel(model);
    tableView->setModel(proxy);
    tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // The table is read-only: the delegates only format the money columns.
    for (int column = ShiftTableModel::CashColumn; column <= ShiftTableModel::PurchasesReturnColumn; ++column)
        tableView->setItemDelegateForColumn(column, new DoubleItemDelegate(0.0, 0.0, 2, this));
    connect(tableView, &QTableView::doubleClicked, this, &OperWindow::onCellClicked);

    grid->addWidget(tableView, 0, 0);
    resize(1024, 480);
    setWindowTitle(QStringLiteral("Журнал смен"));
}

OperWindow::~OperWindow() = default;

void OperWindow::show(qlonglong id, QString serial, QString ipaddr)
{
    // The base show() runs first; the device fields and the title are set afterwards. An empty
    // serial keeps the plain title, and a serial is appended in brackets after "ККТ".
    QMainWindow::show();
    deviceId = id;
    serialNumber = serial;
    ipAddress = ipaddr;
    setWindowTitle(serial.isEmpty() ? QStringLiteral("Журнал смен")
                                    : QStringLiteral("Журнал смен [ККТ %1]").arg(serial));
}

void OperWindow::show(qlonglong id, QString serial)
{
    // The two-argument form stores an empty address.
    show(id, serial, QString());
}

void OperWindow::onDeviceImport()
{
    // An unreachable device ends the import here, before the controller is pointed at it.
    if (!reachability::check(this, QStringLiteral("Загрузка из ККТ"), ipAddress, NetworkSettings::echo()))
        return;
    netController.setDevice(ipAddress, serialNumber);
    // The runner is parented to this window, so it is destroyed with the window; its finished
    // signal delivers the raw reply to takeShifts.
    auto* runner = new NetQueryObject(this);
    connect(runner, &NetQueryObject::finished, this, &OperWindow::takeShifts);
    runner->run(netController.readShift(), this, readTitle(), true);
}

void OperWindow::takeShifts(const QByteArray& response)
{
    QList<QSharedPointer<BomShift>> shifts;
    QString error;
    // A reply that does not hold whole records leaves the table as it was: a shorter list
    // would look like the whole journal.
    if (!decodeShiftRecords(*bomConfig->shift, response, &shifts, &error)) {
        MessageBox::critical(this, readTitle(), error);
        return;
    }
    // The list is replaced whole, so after a successful read only the records of this reply are
    // shown.
    model->setShifts(shifts);
}

void OperWindow::onFileSave()
{
    // The writer gets whatever list the model holds at that moment; before any import that list is
    // empty.
    exportShiftCsv(this, [this](const QString& path, QString* error) {
        return ShiftTotalsCsv::write(path, model->shifts(), error);
    });
}

void OperWindow::onCellClicked(QModelIndex index)
{
    // shift() returns null for a row outside the list, so an invalid index opens nothing.
    const QSharedPointer<BomShift> record = model->shift(index.row());
    if (!record)
        return;
    auto* shiftWindow = new ShiftWindow(bomConfig->major, bomConfig->minor, bomConfig->build, bomConfig->country,
                                        bomConfig->ffdVersion, this);
    // The shift window deletes itself when it is closed; because it is parented to this window, it
    // is also destroyed with the journal.
    shiftWindow->setAttribute(Qt::WA_DeleteOnClose);
    // The 32-pixel offset keeps the new window from covering this one exactly.
    shiftWindow->move(window()->pos() + QPoint(32, 32));
    // setShift shows the window and starts reading its documents, so nothing else needs to be
    // called on it.
    shiftWindow->setShift(ipAddress, serialNumber, record);
}
