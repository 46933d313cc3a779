// The import tool's main window: its title and first-start message, adding devices through
// the wizard (each row of the decision table), removing, editing through the edit dialog,
// which device the imports open for, a broken "devices.json" surviving a start and an add, and
// the table model over the list.
#include "fakeregister.h"
#include "guitest.h"
#include "modal.h"
#include "testenv.h"
#include "ui/devicetablemodel.h"
#include "ui/editdevicedialog.h"
#include "ui/importdialog.h"
#include "ui/importnotificationsdialog.h"
#include "ui/mainwindow.h"
#include "ui/newdevicedialog.h"
#include "ui/paramspage.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Collects the serials of the registry singleton's devices in the order devices() returns them, so
// comparisons against an expected list also check order: after removing row 1 of 0001..0004 the
// result is {"0001", "0003", "0004"}.
QByteArrayList storedSerials()
{
    QByteArrayList out;
    for (const DeviceRecord& r : DeviceDatabase::instance()->devices())
        out << r.serial;
    return out;
}

} // namespace

// Each test gets a fresh registry and a fresh fake register in init(). cleanup() then requires
// that every queued MessageBox answer was used, so a test that queues an answer for a box that
// never appears fails there.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // Recreated in init() and destroyed in cleanup(); its address is what the wizard is pointed at
    // when a device is added.
    std::unique_ptr<FakeRegister> fake;

    // A shown main window over the registry as it stands; the first-start box answered.
    std::unique_ptr<MainWindow> window(bool expectEmptyBox = false)
    {
        // The first-start box is modal, so its answer has to be queued before the window is built.
        // Passing true when no box comes would leave an unused answer and fail cleanup().
        if (expectEmptyBox)
            MessageBox::answerNext(QMessageBox::Ok);
        // The window opens the registry itself, as at start-up.
        delete DeviceDatabase::instance();
        auto w = std::make_unique<MainWindow>();
        w->show();
        return w;
    }

    // Finish in the wizard with this serial at the fake register's address.
    void addThroughWizard(MainWindow& w, const QByteArray& serial, const QString& address)
    {
        // Request 1 is answered with an information body that carries the serial being added and
        // the values 0x3040 and 120. tst_newdevice.cpp shows that Finish accepts these values.
        fake->setHandler(
            1, [serial](const FakeRequest&) { return FakeReply::ok(guitest::infoBody(0x3040, 120, serial)); });
        // Runs once the modal wizard shows inside addDevice(). The two next() calls reach the
        // parameters page. If accept() refuses, the wizard stays visible and reject() closes it,
        // so addDevice() can return.
        testmodal::whenShown<NewDeviceDialog>([serial, address](NewDeviceDialog* wizard) {
            wizard->next();
            wizard->next();
            wizard->paramsPage()->serialEdit->setText(QString::fromLatin1(serial));
            wizard->paramsPage()->ipEdit->setText(address);
            wizard->accept();
            if (wizard->isVisible())
                wizard->reject();
        });
        // Blocks in the wizard until the handler above ends it. Any decision box that follows is
        // answered from the MessageBox queue.
        w.addDevice();
    }

    // Clears the selection, then selects whole rows through the selection model, so the window
    // sees exactly these rows selected. Row numbers follow the model's order.
    void select(MainWindow& w, const QList<int>& rows)
    {
        w.table->clearSelection();
        for (int row : rows)
            w.table->selectionModel()->select(w.model->index(row, 0),
                                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

private slots:
    // Resets the echo hook and the registry, and clears both the recorded boxes and the queued
    // answers. It then starts a new fake register, where a start() result of 0 counts as failure.
    void init()
    {
        guitest::installEcho();
        guitest::resetRegistry();
        MessageBox::clear();
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
    }
    // The fake goes first; the pending-answer check catches answers queued for boxes that never
    // came.
    void cleanup()
    {
        fake.reset();
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }

    void firstStart()
    {
        // An empty registry brings the empty-list box, so one Ok is queued. The final check shows
        // that opening an empty registry writes no file.
        auto w = window(true);
        QCOMPARE(w->windowTitle(), QString("Velmora FDImport 3.9.58 (x32)"));
        QCOMPARE(MessageBox::lastShown().title, QString("Список ККТ"));
        QCOMPARE(MessageBox::lastShown().text, QString("Список ККТ пуст. Добавьте ККТ для начала работы"));
        QCOMPARE(w->model->rowCount(), 0);
        QStringList buttons;
        for (QPushButton* b : {w->addButton, w->removeButton, w->importButton, w->notificationsButton})
            buttons << b->text();
        QCOMPARE(buttons,
                 (QStringList{"Добавить ККТ", "Удалить ККТ", "Импорт документов ФН", "Импорт уведомлений МТ"}));
        QVERIFY(!QFileInfo::exists(guitest::registryFile()));
    }

    void startWithDevicesSelectsTheFirstRow()
    {
        // With two devices stored, no box appears and exactly row 0 is selected.
        guitest::registerDevices({guitest::device("0001", "10.0.0.1:8080"), guitest::device("0002", "10.0.0.2:8080")});
        auto w = window();
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(w->model->rowCount(), 2);
        QCOMPARE(w->table->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(w->table->selectionModel()->selectedRows().first().row(), 0);
    }

    void brokenRegistrySurvivesAStartAndAnAdd()
    {
        // The JSON is cut off in the middle of an object, so the registry cannot parse it.
        const QByteArray broken = "[{\"serial\": \"0001\", \"ipaddr\": ";
        guitest::resetRegistry(broken);
        // This Ok answers the format warning. window(true) queues a second Ok for the empty-list
        // box that follows, which is why two boxes are recorded, the warning first.
        MessageBox::answerNext(QMessageBox::Ok);
        auto w = window(true);
        QCOMPARE(MessageBox::shown().size(), 2);
        QCOMPARE(MessageBox::shown().first().icon, QMessageBox::Warning);
        QVERIFY(MessageBox::shown().first().text.startsWith("Список ККТ не загружен: Ошибка формата файла"));
        // The kept copy holds the broken bytes unchanged, both after the start and after the add
        // writes a new registry file.
        const QString kept = DeviceDatabase::instance()->keptCopyPath();
        QVERIFY(!kept.isEmpty());
        QCOMPARE(guitest::readAll(kept), broken);

        // Answers the "added" box that follows a successful add.
        MessageBox::answerNext(QMessageBox::Ok);
        addThroughWizard(*w, "00012345", fake->address());
        QCOMPARE(MessageBox::lastShown().text, QString("Данные о ККТ зав.номер 00012345 добавлены в таблицу"));
        QCOMPARE(guitest::readAll(kept), broken);
        QVERIFY(guitest::readAll(guitest::registryFile()).contains("\"serial\": \"00012345\""));
    }

    void addDecisions_data()
    {
        QTest::addColumn<QByteArray>("serial");
        // True puts device 0002 at the fake's address, so the wizard's address is already taken.
        QTest::addColumn<bool>("registeredAddress"); // the fake's address belongs to device 0002
        QTest::addColumn<int>("answer");             // to the question, if one comes
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArrayList>("serials");
        QTest::addColumn<QByteArray>("addressOf0001");
        // Neither the serial nor the address is known: the device is appended and an "added" box
        // is shown.
        QTest::newRow("new serial, new address")
            << QByteArray("0003") << false << 0 << "Данные о ККТ зав.номер 0003 добавлены в таблицу"
            << QByteArrayList{"0001", "0002", "0003"} << QByteArray("10.0.0.1:8080");
        // The serial is already stored at this very address: only a notice, and nothing changes.
        QTest::newRow("known pair") << QByteArray("0002") << true << 0 << "ККТ зав.номер 0002 уже добавлена в таблицу"
                                    << QByteArrayList{"0001", "0002"} << QByteArray("10.0.0.1:8080");
        // The serial is known under another address: a question comes, and Yes moves 0001 to the
        // fake's address.
        QTest::newRow("known serial, new address, yes")
            << QByteArray("0001") << false << int(QMessageBox::Yes)
            << "Для ККТ зав.номер 0001 уже определен IP адрес 10.0.0.1:8080.\nОбновить IP адрес?"
            << QByteArrayList{"0001", "0002"} << QByteArray("<fake>");
        QTest::newRow("known serial, new address, no")
            << QByteArray("0001") << false << int(QMessageBox::No)
            << "Для ККТ зав.номер 0001 уже определен IP адрес 10.0.0.1:8080.\nОбновить IP адрес?"
            << QByteArrayList{"0001", "0002"} << QByteArray("10.0.0.1:8080");
        // The address belongs to 0002, so a new serial is refused and the box names 0002.
        QTest::newRow("new serial, taken address")
            << QByteArray("0003") << true << 0
            << "По IP адресу <fake> записана ККТ с зав.номером 0002\nДобавление невозможно"
            << QByteArrayList{"0001", "0002"} << QByteArray("10.0.0.1:8080");
        // The serial is known and the address is taken by another device. The empty text means no
        // box at all and no change.
        QTest::newRow("known serial, another's address")
            << QByteArray("0001") << true << 0 << "" << QByteArrayList{"0001", "0002"} << QByteArray("10.0.0.1:8080");
    }
    // Rows with an answer of 0 are answered with Ok. Rows with an empty text queue nothing, since
    // an unused answer would fail cleanup().
    void addDecisions()
    {
        QFETCH(QByteArray, serial);
        QFETCH(bool, registeredAddress);
        QFETCH(int, answer);
        QFETCH(QString, text);
        QFETCH(QByteArray, addressOf0001);
        const QByteArray fakeAddress = fake->address().toLatin1();
        guitest::registerDevices({guitest::device("0001", "10.0.0.1:8080"),
                                  guitest::device("0002", registeredAddress ? fakeAddress : "10.0.0.2:8080")});
        auto w = window();
        if (!text.isEmpty())
            MessageBox::answerNext(answer ? QMessageBox::StandardButton(answer) : QMessageBox::Ok);
        addThroughWizard(*w, serial, fake->address());
        if (text.isEmpty()) {
            QVERIFY(MessageBox::shown().isEmpty());
        } else {
            QCOMPARE(MessageBox::shown().size(), 1);
            QCOMPARE(MessageBox::lastShown().text, QString(text).replace("<fake>", fake->address()));
        }
        // The expected list compares order as well, so a new device has to be appended at the end.
        QTEST(storedSerials(), "serials");
        QCOMPARE(DeviceDatabase::instance()->devices().first().ipAddress,
                 addressOf0001 == "<fake>" ? fakeAddress : addressOf0001);
        // What the registry holds is in the table and in the file.
        QCOMPARE(w->model->rowCount(), storedSerials().size());
        // A second database read from the data folder proves the change reached the file, not just
        // the in-memory registry.
        DeviceDatabase check;
        QVERIFY(check.open(guitest::dataFolder()));
        QCOMPARE(check.devices().size(), storedSerials().size());
        QCOMPARE(check.devices().first().ipAddress, DeviceDatabase::instance()->devices().first().ipAddress);
    }

    // One selected row names its serial in the question; several rows name their count.
    void removeOneAndSeveral()
    {
        guitest::registerDevices({guitest::device("0001", "10.0.0.1:8080"), guitest::device("0002", "10.0.0.2:8080"),
                                  guitest::device("0003", "10.0.0.3:8080"), guitest::device("0004", "10.0.0.4:8080")});
        auto w = window();
        select(*w, {1});
        // No keeps all four devices. The selection stays on row 1, which is why the next call
        // removes 0002 without reselecting.
        MessageBox::answerNext(QMessageBox::No);
        w->removeDevice();
        QCOMPARE(MessageBox::lastShown().text, QString("Удалить данные о ККТ зав.номер 0002 ?"));
        QCOMPARE(storedSerials().size(), 4);

        MessageBox::answerNext(QMessageBox::Yes);
        w->removeDevice();
        QCOMPARE(storedSerials(), (QByteArrayList{"0001", "0003", "0004"}));

        select(*w, {0, 1, 2});
        MessageBox::answerNext(QMessageBox::Yes);
        w->removeDevice();
        // The three selected rows are all that remain, so the registry ends empty and the file
        // holds an empty JSON array.
        QCOMPARE(MessageBox::lastShown().text, QString("Удалить данные о 3 ККТ ?"));
        QVERIFY(storedSerials().isEmpty());
        QCOMPARE(w->model->rowCount(), 0);
        QCOMPARE(guitest::readAll(guitest::registryFile()), QByteArray("[]"));

        // Clearing the recorded boxes makes the empty check below prove that, with no rows left,
        // removeDevice() asks nothing.
        MessageBox::clear();
        w->removeDevice();
        QVERIFY(MessageBox::shown().isEmpty());
    }

    void editDialog_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("document");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QByteArray>("storedAddress");
        QTest::addColumn<uint>("storedImported");
        QTest::newRow("own address") << "10.0.0.1:8080"
                                     << "77" << true << QByteArray("10.0.0.1:8080") << 77u;
        QTest::newRow("free address") << " 10.0.0.9:9000 "
                                      << "" << true << QByteArray("10.0.0.9:9000") << 0u;
        QTest::newRow("another's address") << "10.0.0.2:8080"
                                           << "5" << false << QByteArray("10.0.0.1:8080") << 12u;
    }
    // validate() either accepts, which hides the dialog, or shows a refusal box and stays visible.
    // In the refusal case the handler rejects the dialog so editDevice() returns.
    void editDialog()
    {
        QFETCH(QString, address);
        QFETCH(QString, document);
        QFETCH(bool, accepted);
        DeviceRecord first = guitest::device("0001", "10.0.0.1:8080", "FD1");
        first.lastImported = 12;
        guitest::registerDevices({first, guitest::device("0002", "10.0.0.2:8080")});
        auto w = window();
        // Only the refused row shows a box, so only that row queues an answer.
        if (!accepted)
            MessageBox::answerNext(QMessageBox::Ok);
        bool seen = false;
        testmodal::whenShown<EditDeviceDialog>([&](EditDeviceDialog* dialog) {
            seen = true;
            QCOMPARE(dialog->windowTitle(), QString("Редактирование данных о ККТ"));
            QCOMPARE(dialog->serialLabel->text(), QString("0001"));
            QCOMPARE(dialog->fdNumberLabel->text(), QString("FD1"));
            QCOMPARE(dialog->addressEdit->text(), QString("10.0.0.1:8080"));
            QCOMPARE(dialog->documentEdit->text(), QString("12"));
            dialog->addressEdit->setText(address);
            dialog->documentEdit->setText(document);
            dialog->validate();
            QCOMPARE(dialog->isVisible(), !accepted);
            if (dialog->isVisible())
                dialog->reject();
        });
        // The index is row 0, column 1; the edit opens for that row's device, 0001.
        w->editDevice(w->model->index(0, 1));
        QVERIFY(seen);
        if (!accepted)
            QCOMPARE(MessageBox::lastShown().text, QString("IP адрес закреплен за другой ККТ"));
        DeviceDatabase check;
        QVERIFY(check.open(guitest::dataFolder()));
        QTEST(check.devices().first().ipAddress, "storedAddress");
        QTEST(uint(check.devices().first().lastImported), "storedImported");
        // Column 3 of the model matches the stored document number, so the table is refreshed
        // after an accepted edit.
        QCOMPARE(w->model->data(w->model->index(0, 3)).toUInt(), check.devices().first().lastImported);
    }

    void deviceTextsShowAsTheyAre()
    {
        // Serials come from the device and from "devices.json": markup in them is text.
        const QByteArray serial = "<b>0001</b>";
        // The FD number also carries markup, and both dialogs must show it literally.
        guitest::registerDevices({guitest::device(serial, "10.0.0.1:8080", "<i>FD1</i>")});
        EditDeviceDialog edit;
        edit.setDevice(serial);
        ImportDialog import(serial);
        const QList<QLabel*> labels{edit.serialLabel, edit.fdNumberLabel, import.serialValue, import.fdNumberValue};
        for (QLabel* label : labels)
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(edit.fdNumberLabel->text(), QString("<i>FD1</i>"));
        QCOMPARE(import.fdNumberValue->text(), QString("<i>FD1</i>"));
    }

    // importData() and importNotifications() open a dialog only when the device is unambiguous.
    void importsOpenForOneDevice()
    {
        guitest::registerDevices({guitest::device("0001", "10.0.0.1:8080")});
        auto w = window();
        // One device: it is taken whatever the selection.
        w->table->clearSelection();
        QByteArray opened;
        testmodal::whenShown<ImportDialog>([&](ImportDialog* d) {
            opened = d->serialValue->text().toLatin1();
            d->reject();
        });
        QTest::mouseClick(w->importButton, Qt::LeftButton);
        QCOMPARE(opened, QByteArray("0001"));
        bool notifications = false;
        testmodal::whenShown<ImportNotificationsDialog>([&](ImportNotificationsDialog* d) {
            notifications = true;
            d->reject();
        });
        QTest::mouseClick(w->notificationsButton, Qt::LeftButton);
        QVERIFY(notifications);

        // Two devices: only a single selected row opens a dialog.
        DeviceDatabase::instance()->add(guitest::device("0002", "10.0.0.2:8080"));
        w->show();
        // Two selected rows, then no selection: the next three calls are expected to open nothing.
        // Only the single selected row 1 opens the dialog, for 0002.
        select(*w, {0, 1});
        w->importData();
        w->importNotifications();
        w->table->clearSelection();
        w->importData();
        select(*w, {1});
        testmodal::whenShown<ImportDialog>([&](ImportDialog* d) {
            opened = d->serialValue->text().toLatin1();
            d->reject();
        });
        w->importData();
        QCOMPARE(opened, QByteArray("0002"));
    }

    // ---- table model ----

    void tableModel()
    {
        // A flat model with four columns. setDevices() resets it once. rowCount() returns 2 even
        // for a valid parent. Data exists only for the display role inside rows 0..1 and columns
        // 0..3, column 3 is an unsigned int, and no cell is editable.
        DeviceTableModel model;
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.columnCount(), 4);
        DeviceRecord r = guitest::device("0001", "10.0.0.1:8080", "FD1");
        r.lastImported = 42;
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        model.setDevices({r, guitest::device("0002", "10.0.0.2:8080")});
        QCOMPARE(reset.count(), 1);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.rowCount(model.index(0, 0)), 2);
        QCOMPARE(model.data(model.index(0, 0)), QVariant(QByteArray("0001")));
        QCOMPARE(model.data(model.index(0, 1)), QVariant(QByteArray("10.0.0.1:8080")));
        QCOMPARE(model.data(model.index(0, 2)), QVariant(QByteArray("FD1")));
        QCOMPARE(model.data(model.index(0, 3)), QVariant(42u));
        QCOMPARE(model.data(model.index(0, 3)).type(), QVariant::UInt);
        QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
        QVERIFY(!model.data(model.index(0, 4)).isValid());
        QVERIFY(!model.data(model.index(2, 0)).isValid());
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));

        const QStringList headers{QStringLiteral("Зав. номер ККT"), QStringLiteral("IP адрес ККТ"),
                                  QStringLiteral("Зав. номер ФН"), QStringLiteral("Посл. прочитанный ФД")};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(model.headerData(i, Qt::Horizontal).toString(), headers[i]);
        // The first header ends in a Latin T.
        QCOMPARE(headers[0].at(headers[0].size() - 1), QChar('T'));
        // Headers exist only for horizontal sections 0..3 and only for the display role.
        QVERIFY(!model.headerData(4, Qt::Horizontal).isValid());
        QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
        QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    }
};

VELMORA_TEST_GUI_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
