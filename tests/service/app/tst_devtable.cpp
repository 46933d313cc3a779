// The device table: adding without and with an organisation, removal with its cascade and
// a refused delete, the copy of a card (trimmed and duplicate serials, unreadable source,
// rolled back without a profile), and one device window per device.

#include "app/devtablewidget.h"
#include "app/devwindow.h"
#include "app/registerdevicedialog.h"
#include "appfixture.h"
#include "testenv.h"

#include <QLineEdit>
#include <QPointer>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QTableView>
#include <QtTest>

using apptest::answerInput;
using apptest::button;

// The fixture rebuilds the world and the organisation for every test function and every data row,
// and table() gives a freshly loaded widget. Most tests then call a slot by name through the
// meta-object, with MessageBox and dialog answers queued beforehand, and check the message record,
// the database counts and the model.
class TestDevTable : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void addNeedsOrganization();
    void addThroughDialog();
    void remove();
    void refusedRemovalReported();
    void clone_data();
    void clone();
    void cloneAsksAgainForEmptySerial();
    void cloneRefusals_data();
    void cloneRefusals();
    void cloneRolledBackWithoutProfile_data();
    void cloneRolledBackWithoutProfile();
    void oneWindowPerDevice();

private:
    // A table showing the test organisation, its row of `serial` selected.
    std::unique_ptr<DevTableWidget> table(const QString& selectSerial = QString());

    // Rebuilt by init before every test function and data row, so no devices, refusals or sequence
    // values carry over from one case to the next.
    std::unique_ptr<apptest::World> world;
    // Id of the organisation init adds; every device and every table() below is shown for it,
    // passed on as int because changeOrganization takes an int.
    qint64 orgId = 0;
};

void TestDevTable::init()
{
    // The message record is emptied first, so the size of MessageBox::shown() counts only the
    // messages of the current test.
    MessageBox::clear();
    // The old world is released before the new one is built, so the two never exist at the same
    // time.
    world.reset();
    world = std::make_unique<apptest::World>();
    orgId = world->addOrg(QStringLiteral("Альфа"));
}

std::unique_ptr<DevTableWidget> TestDevTable::table(const QString& selectSerial)
{
    auto widget = std::make_unique<DevTableWidget>();
    widget->changeOrganization(int(orgId));
    // Scans the rows the model holds after changeOrganization and selects each one whose serial
    // equals selectSerial, so the slot invoked next acts on that device.
    for (int row = 0; row < widget->model()->rowCount(); ++row)
        if (widget->model()->record(row).value(QStringLiteral("serial")).toString() == selectSerial)
            widget->view()->selectRow(row);
    return widget;
}

void TestDevTable::addNeedsOrganization()
{
    // Built without changeOrganization, so organization() stays at -1 and addDevice has no
    // organisation to add the card to.
    DevTableWidget widget;
    QCOMPARE(widget.organization(), -1);
    MessageBox::answerNext(QMessageBox::Ok);
    // Slots are called by name through the meta-object; the warning is then read back from the
    // message record instead of from a visible box.
    QMetaObject::invokeMethod(&widget, "addDevice");
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Выберите организацию для создания карточки ККТ"));
}

void TestDevTable::addThroughDialog()
{
    auto widget = table();
    QCOMPARE(widget->model()->rowCount(), 0);
    // The callback runs once addDevice shows the registration dialog: it types the serial and
    // clicks OK, so the whole path runs without a user.
    testmodal::whenShown<RegisterDeviceDialog>([](RegisterDeviceDialog* dialog) {
        dialog->serialEdit->setText(QStringLiteral("0042"));
        button(dialog, QStringLiteral("OK"))->click();
    });
    QMetaObject::invokeMethod(widget.get(), "addDevice");
    // After the dialog the table lists the new row at once, unlike a clone, which the table only
    // shows after the next changeOrganization.
    QCOMPARE(widget->model()->rowCount(), 1);
    QCOMPARE(widget->model()->record(0).value(QStringLiteral("serial")).toString(), QStringLiteral("0042"));
}

void TestDevTable::remove()
{
    world->addDevice(orgId, QStringLiteral("0001"));
    world->addDevice(orgId, QStringLiteral("0002"));
    auto widget = table(QStringLiteral("0001"));
    // The first call is answered No: the question names the serial of the selected row, and both
    // devices stay in the database.
    MessageBox::answerNext(QMessageBox::No);
    QMetaObject::invokeMethod(widget.get(), "removeDevice");
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Удалить карточку ККТ зав.номер 0001"));
    QCOMPARE(world->count(QStringLiteral("device")), 2);

    MessageBox::answerNext(QMessageBox::Yes);
    QMetaObject::invokeMethod(widget.get(), "removeDevice");
    QCOMPARE(world->count(QStringLiteral("device")), 1);
    // One profile and one goods row remain, so the rows of the removed device go with it and only
    // those of the other device are left.
    QCOMPARE(world->count(QStringLiteral("profile")), 1);
    QCOMPARE(world->count(QStringLiteral("goods")), 1);
    // The model is re-read after the delete, so the widget lists only the remaining device.
    QCOMPARE(widget->model()->rowCount(), 1);

    // With no row selected, removeDevice asks nothing: the record still holds only the two
    // questions from above.
    widget->view()->clearSelection();
    QMetaObject::invokeMethod(widget.get(), "removeDevice");
    QCOMPARE(MessageBox::shown().size(), 2);
}

void TestDevTable::refusedRemovalReported()
{
    world->addDevice(orgId, QStringLiteral("0001"));
    // From here on the database refuses deletes from device; the two queued answers are used in
    // order, Yes for the question and Ok for the error box.
    world->refuse(QStringLiteral("device"), QStringLiteral("delete"));
    auto widget = table(QStringLiteral("0001"));
    MessageBox::answerNext(QMessageBox::Yes);
    MessageBox::answerNext(QMessageBox::Ok);
    QMetaObject::invokeMethod(widget.get(), "removeDevice");
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QVERIFY(MessageBox::lastShown().text.startsWith(QStringLiteral("Ошибка базы данных")));
    QCOMPARE(world->count(QStringLiteral("device")), 1);
    // The refused row stays in the database and in the model, so the table never shows a delete
    // that did not happen.
    QCOMPARE(widget->model()->rowCount(), 1);
}

void TestDevTable::clone_data()
{
    // Rows vary the source firmware version and the text typed as the new serial; every row types
    // 0009, once padded with blanks that the copy must trim.
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("typed");
    QTest::newRow("offline default") << "3.64.120"
                                     << "0009";
    QTest::newRow("blanks around") << "3.60.15"
                                   << "  0009 ";
    // An older firmware line is copied too, and the copy carries the same version string as its
    // source.
    QTest::newRow("2.58") << "2.58.50"
                          << "0009";
}

void TestDevTable::clone()
{
    QFETCH(QString, version);
    QFETCH(QString, typed);
    // The source gets an address here and a comment on the next line, so the checks below can show
    // that neither of them is copied.
    const qint64 source = world->addDevice(orgId, QStringLiteral("0001"), version, QStringLiteral("10.0.0.5"));
    execSql(world->db(), QStringLiteral("update device set comment = 'касса 1' where id = %1").arg(source));
    auto widget = table(QStringLiteral("0001"));
    // Queues the text the serial input dialog will be answered with; cloneDevice reads it as the
    // new serial.
    answerInput(typed);
    QMetaObject::invokeMethod(widget.get(), "cloneDevice");
    // A successful copy shows no message at all.
    QVERIFY(MessageBox::shown().isEmpty());
    const QList<QVariantList> rows = rowsOf(
        world->db(), QStringLiteral("select id, version, org_id, ipaddr, comment from device where serial = '0009'"));
    QCOMPARE(rows.size(), 1);
    const QVariantList copy = rows.first();
    // Column 1 is the version and column 2 the organisation, both taken from the source; columns 3
    // and 4, address and comment, stay empty.
    QCOMPARE(copy.at(1).toString(), version);
    QCOMPARE(copy.at(2).toLongLong(), orgId);
    QVERIFY(copy.at(3).toString().isEmpty());
    QVERIFY(copy.at(4).toString().isEmpty());
    // The copy gets its own profile row with a non-empty config image, while none of the source's
    // goods are copied to it.
    const QByteArray image =
        scalar(world->db(), QStringLiteral("select config from profile where dev_id = %1").arg(copy.at(0).toLongLong()))
            .toByteArray();
    QVERIFY(!image.isEmpty());
    QCOMPARE(world->count(QStringLiteral("goods"), QStringLiteral("dev_id = %1").arg(copy.at(0).toLongLong())), 0);
    // Listed from the next re-read on.
    QCOMPARE(widget->model()->rowCount(), 1);
    // Calling changeOrganization with the same id re-reads the model, which now lists the source
    // and the copy.
    widget->changeOrganization(int(orgId));
    QCOMPARE(widget->model()->rowCount(), 2);
}

void TestDevTable::cloneAsksAgainForEmptySerial()
{
    world->addDevice(orgId, QStringLiteral("0001"));
    auto widget = table(QStringLiteral("0001"));
    // The callback checks the prompt texts, enters only blanks and accepts; before that it queues
    // a cancelled answer, so when cloneDevice asks again after refusing the blanks, the second
    // prompt is cancelled and the slot returns.
    testmodal::whenShown<QInputDialog>([](QInputDialog* dialog) {
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Заводской номер ККТ"));
        QCOMPARE(dialog->labelText(), QStringLiteral("Введите заводской номер ККТ:"));
        dialog->setTextValue(QStringLiteral("   "));
        answerInput(QString(), false);
        dialog->accept();
    });
    MessageBox::answerNext(QMessageBox::Ok);
    QMetaObject::invokeMethod(widget.get(), "cloneDevice");
    // Exactly one message: the blank serial is refused once, and the cancelled second prompt adds
    // none.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Необходимо задать заводской номер ККТ"));
    // Neither prompt leads to an insert, so only the source device exists.
    QCOMPARE(world->count(QStringLiteral("device")), 1);
}

void TestDevTable::cloneRefusals_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // The blanks around 0002 are trimmed before the uniqueness check, so the serial of the second
    // device counts as taken.
    QTest::newRow("serial in use") << "3.64.120"
                                   << " 0002  "
                                   << "Заводской номер ККТ 0002 уже используется";
    // A source whose firmware version cannot be read is refused with this text before anything is
    // written.
    QTest::newRow("unsupported source") << "3.66.1"
                                        << "0009"
                                        << "Ошибка чтения профиля";
}

void TestDevTable::cloneRefusals()
{
    QFETCH(QString, version);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    // Only the source gets the row's version; the device 0002 exists in both rows, so the in-use
    // case has a serial to clash with.
    world->addDevice(orgId, QStringLiteral("0001"), version);
    world->addDevice(orgId, QStringLiteral("0002"));
    auto widget = table(QStringLiteral("0001"));
    answerInput(typed);
    MessageBox::answerNext(QMessageBox::Ok);
    QMetaObject::invokeMethod(widget.get(), "cloneDevice");
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().text, text);
    // Both refusals leave the two devices and no copy.
    QCOMPARE(world->count(QStringLiteral("device")), 2);
}

void TestDevTable::cloneRolledBackWithoutProfile_data()
{
    QTest::addColumn<QStringList>("refused");
    // Each entry is a table and a statement kind separated by one blank, as the test function
    // splits them.
    QTest::newRow("profile refused") << QStringList{"profile insert"};
    // Nothing has to be deleted again: the copy is stored whole or not at all.
    QTest::newRow("profile and deletes refused") << QStringList{"profile insert", "device delete"};
}

void TestDevTable::cloneRolledBackWithoutProfile()
{
    QFETCH(QStringList, refused);
    world->addDevice(orgId, QStringLiteral("0001"));
    // The device autoincrement counter is read before the attempt: a rolled-back insert leaves it
    // unchanged, while an insert followed by a delete would have moved it on.
    const QVariant sequence =
        scalar(world->db(), QStringLiteral("select seq from sqlite_sequence where name = 'device'"));
    for (const QString& statement : refused)
        world->refuse(statement.section(' ', 0, 0), statement.section(' ', 1));
    auto widget = table(QStringLiteral("0001"));
    answerInput(QStringLiteral("0009"));
    MessageBox::answerNext(QMessageBox::Ok);
    QMetaObject::invokeMethod(widget.get(), "cloneDevice");
    // Only one message: the refused profile insert is reported once, and the rollback itself shows
    // nothing.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка базы данных"));
    QCOMPARE(world->count(QStringLiteral("device"), QStringLiteral("serial = '0009'")), 0);
    QCOMPARE(world->count(QStringLiteral("device")), 1);
    // The source's profile is untouched, and no profile row for a copy remains.
    QCOMPARE(world->count(QStringLiteral("profile")), 1);
    // An unchanged sequence proves the device insert was undone in the same transaction as the
    // refused profile insert.
    QCOMPARE(scalar(world->db(), QStringLiteral("select seq from sqlite_sequence where name = 'device'")), sequence);
}

void TestDevTable::oneWindowPerDevice()
{
    world->addDevice(orgId, QStringLiteral("0001"));
    QWidget parent;
    // The table is owned by parent, which also becomes the parent of the device windows, so
    // destroying parent removes both.
    auto* widget = new DevTableWidget(&parent);
    widget->changeOrganization(int(orgId));
    // Index in row 0 of the view's model, the only device; both calls below pass the same index.
    const QModelIndex row = widget->view()->model()->index(0, 1);
    QMetaObject::invokeMethod(widget, "editDevice", Q_ARG(QModelIndex, row));
    QCOMPARE(widget->windows().size(), 1);
    QPointer<DevWindow> first = widget->windows().first();
    QCOMPARE(first->parentWidget(), &parent);
    QVERIFY(first->isVisible());
    // A second editDevice for the same device must not open another window: the table still tracks
    // one, and parent has a single DevWindow child.
    QMetaObject::invokeMethod(widget, "editDevice", Q_ARG(QModelIndex, row));
    QCOMPARE(widget->windows().size(), 1);
    QCOMPARE(parent.findChildren<DevWindow*>().size(), 1);

    // A comment changed meanwhile shows once the window is closed.
    execSql(world->db(), QStringLiteral("update device set comment = 'касса 2'"));
    // Closing deletes the window later; QTRY_VERIFY runs the event loop until the QPointer is
    // cleared.
    first->close();
    QTRY_VERIFY(first.isNull());
    // Once the window is gone the table no longer tracks it and has re-read its model, so the
    // changed comment is listed.
    QVERIFY(widget->windows().isEmpty());
    QCOMPARE(widget->model()->record(0).value(QStringLiteral("comment")).toString(), QStringLiteral("касса 2"));

    // A fresh index is taken because re-reading the model resets it, and the old index may no
    // longer be valid.
    QMetaObject::invokeMethod(widget, "editDevice", Q_ARG(QModelIndex, widget->view()->model()->index(0, 1)));
    QCOMPARE(widget->windows().size(), 1);
    // The new window is tracked again, so closing a window frees its device for the next
    // editDevice.
    QVERIFY(widget->windows().first() != nullptr);
}

VELMORA_TEST_GUI_MAIN(TestDevTable)
#include "tst_devtable.moc"
