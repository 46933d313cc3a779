/*
 * Tests the device browse dialog and its table model against a fake discovery responder reached
 * only over loopback. initTestCase points every search at that responder, which answers with two
 * devices, and each dialog starts a search as soon as it is shown. cleanupTestCase restores an
 * empty route and waits until no locator instance is left. While a search runs, the test's own
 * code does not run, so the tests watch the dialog through Sampler, a 5 ms timer whose callback
 * fires inside the busy dialog's loop. emptySearch swaps in a silent responder's route, which
 * stays until cleanup since it is the last slot declared.
 */
#include "fakediscovery.h"
#include "testenv.h"
#include "widgets/browsedevicedialog.h"
#include "widgets/browsetablemodel.h"
#include "widgets/netprogressdialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QtTest>

#include <functional>

using Info = DeviceLocator::DeviceInfo;

namespace {

// Watches the dialog from inside the busy dialog's own event loop, where the test's code
// does not run while a search is on.
class Sampler
{
public:
    // The timer runs step every 5 ms until the Sampler is destroyed. The callbacks capture locals
    // by reference, so each test declares its Sampler after those locals so that it is destroyed
    // first.
    explicit Sampler(std::function<void()> step)
    {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, std::move(step));
        timer.start();
    }

private:
    QTimer timer;
};

// Progress dialogs that are hidden are skipped, so a null result means no busy dialog is on
// screen.
NetProgressDialog* busyDialog(QWidget* parent)
{
    const auto dialogs = parent->findChildren<NetProgressDialog*>();
    for (auto* dialog : dialogs) {
        if (dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Finds the button by its caption; if that text changes, this returns null and the tests using it
// fail.
QPushButton* refreshButton(QWidget* dialog)
{
    const auto buttons = dialog->findChildren<QPushButton*>();
    for (auto* button : buttons) {
        if (button->text() == QStringLiteral("Обновить"))
            return button;
    }
    return nullptr;
}

} // namespace

class TestBrowseDeviceDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void model();
    void searchFillsTheTable();
    void cancelledSearchStillFills();
    void emptySearch();

private:
    FakeDiscoveryResponder responder;
};

void TestBrowseDeviceDialog::initTestCase()
{
    // The test requires start() to return nonzero before any route is set up.
    QVERIFY(responder.start() != 0);
    const quint16 port = responder.port();
    // Searches stay on loopback: an ephemeral local port, probes to the responder only.
    DeviceLocator::setRouteFunction([port](quint16) {
        DeviceLocator::Route route;
        route.probes.append({QHostAddress(QHostAddress::LocalHost), port});
        return route;
    });
    responder.setAnswers({FakeDiscoveryResponder::answer("12345", "AA:BB:CC:DD:EE:FF", "192.168.1.7"),
                          FakeDiscoveryResponder::answer("777", "01-02-03-04-05-06", "10.1.1.1")});
}

void TestBrowseDeviceDialog::cleanupTestCase()
{
    // An empty route keeps any later search from probing anything.
    DeviceLocator::setRouteFunction([](quint16) { return DeviceLocator::Route(); });
    // Every search's thread and locator are gone once the searches have ended.
    QTRY_COMPARE_WITH_TIMEOUT(DeviceLocator::instances(), 0, 5000);
}

void TestBrowseDeviceDialog::model()
{
    BrowseTableModel model;
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Заводской номер"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("IP адрес"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("MAC адрес"));
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // Info takes serial, IP and MAC in that order, matching the column order. Cells come back as
    // QByteArray and only in the display role.
    model.setDevices({Info{"12345", "192.168.1.7", "AA:BB:CC:DD:EE:FF"}});
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0, 0)), QVariant(QByteArray("12345")));
    QCOMPARE(model.data(model.index(0, 1)), QVariant(QByteArray("192.168.1.7")));
    QCOMPARE(model.data(model.index(0, 2)), QVariant(QByteArray("AA:BB:CC:DD:EE:FF")));
    QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
    QVERIFY(!model.data(model.index(5, 0)).isValid());

    // Setting the same list again replaces the rows instead of adding to them, so the count stays
    // at 1.
    model.setDevices(model.deviceList());
    QCOMPARE(model.rowCount(), 1);
}

void TestBrowseDeviceDialog::searchFillsTheTable()
{
    const int probesBefore = responder.probes();
    BrowseDeviceDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Обзор ККТ в локальной сети"));
    auto* refresh = refreshButton(&dialog);
    QVERIFY(refresh);
    auto* model = dialog.findChild<BrowseTableModel*>();
    QVERIFY(model);

    QElapsedTimer clock;
    qint64 busyAt = -1;
    bool buttonWhileBusy = false;
    // Records when the busy dialog is first seen and whether the refresh button was ever enabled
    // while it showed.
    Sampler sampler([&] {
        if (busyDialog(&dialog)) {
            if (busyAt < 0)
                busyAt = clock.elapsed();
            buttonWhileBusy = buttonWhileBusy || refresh->isEnabled();
        }
    });
    clock.start();
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 2, 10000);
    // The busy dialog must not be seen earlier than 40 ms after the clock started.
    QVERIFY2(busyAt >= 40, qPrintable(QString::number(busyAt)));
    QVERIFY(!buttonWhileBusy);
    QVERIFY(refresh->isEnabled());
    // One search sends exactly one probe.
    QCOMPARE(responder.probes(), probesBefore + 1);
    QCOMPARE(busyDialog(&dialog), nullptr);

    // "Обновить" searches again.
    busyAt = -1;
    // The click returns only after the search has ended: the checks right after it already see the
    // busy dialog was shown, the second probe and a filled table.
    refresh->click();
    QVERIFY(busyAt >= 0);
    QCOMPARE(responder.probes(), probesBefore + 2);
    QCOMPARE(model->rowCount(), 2);
    QVERIFY(refresh->isEnabled());

    // A double-click on a row picks it.
    auto* view = dialog.findChild<QTableView*>();
    const QRect cell = view->visualRect(model->index(1, 0));
    // The single click first selects row 1; the double-click then accepts the dialog with that
    // row's device.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.selectedDevice(), (Info{"777", "10.1.1.1", "01-02-03-04-05-06"}));
}

void TestBrowseDeviceDialog::cancelledSearchStillFills()
{
    BrowseDeviceDialog dialog;
    auto* refresh = refreshButton(&dialog);
    auto* model = dialog.findChild<BrowseTableModel*>();
    bool cancelled = false;
    // Clicks the first push button found in the busy dialog, once, as its cancel button.
    Sampler sampler([&] {
        if (cancelled)
            return;
        if (auto* busy = busyDialog(&dialog)) {
            if (auto* cancel = busy->findChild<QPushButton*>()) {
                cancelled = true;
                cancel->click();
            }
        }
    });
    dialog.show();
    QTRY_VERIFY_WITH_TIMEOUT(cancelled, 5000);
    // The busy dialog is gone and the button back at once; the search goes on behind.
    QTRY_VERIFY_WITH_TIMEOUT(refresh->isEnabled(), 500);
    // Right after cancelling, the table is still empty; the rows arrive once the search behind it
    // finishes.
    QCOMPARE(model->rowCount(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(model->rowCount(), 2, 10000);

    dialog.reject();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    // A rejected dialog reports a default Info as its selection.
    QCOMPARE(dialog.selectedDevice(), Info());
}

void TestBrowseDeviceDialog::emptySearch()
{
    FakeDiscoveryResponder silent;
    QVERIFY(silent.start() != 0);
    const quint16 port = silent.port();
    // Routes probes to the silent responder, which was given no answers.
    DeviceLocator::setRouteFunction([port](quint16) {
        DeviceLocator::Route route;
        route.probes.append({QHostAddress(QHostAddress::LocalHost), port});
        return route;
    });
    BrowseDeviceDialog dialog;
    dialog.show();
    // Waits for that probe to arrive, then for the search to end, which shows as the refresh
    // button coming back.
    QTRY_COMPARE_WITH_TIMEOUT(silent.probes(), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(refreshButton(&dialog)->isEnabled(), 10000);
    auto* model = dialog.findChild<BrowseTableModel*>();
    QCOMPARE(model->rowCount(), 0);
    auto* view = dialog.findChild<QTableView*>();
    // The header keeps all three columns even when no rows arrive.
    QCOMPARE(view->horizontalHeader()->count(), 3);
    dialog.close();
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.selectedDevice(), Info());
}

VELMORA_TEST_GUI_MAIN(TestBrowseDeviceDialog)
#include "tst_browsedevicedialog.moc"
