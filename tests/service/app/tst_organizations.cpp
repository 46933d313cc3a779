// The main window and the organisations list: the editors' taxpayer-id rules, duplicate and
// refused writes, the card's read-only taxpayer id, the delete question and its cascade, a
// delete refused while the device list cannot be read, the splitter's all-devices mode and
// sorting that keeps actions on the right record.

#include "app/devtablewidget.h"
#include "app/mainwindow.h"
#include "app/orgrules.h"
#include "app/orgtablewidget.h"
#include "app/orgwindow.h"
#include "app/registerorgdialog.h"
#include "appfixture.h"
#include "goods/clienttablewindow.h"
#include "testenv.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QSplitter>
#include <QSqlRecord>
#include <QSqlRelationalTableModel>
#include <QSqlTableModel>
#include <QTableView>
#include <QtTest>

using apptest::button;

namespace {

// Selects the row of the organisations list whose name is `name`.
void selectOrg(OrgTableWidget* list, const QString& name)
{
    // Scans the source model by the name column and makes the matching row current in the view;
    // the other widgets follow the current organisation.
    QSqlTableModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->record(row).value(QStringLiteral("name")).toString() == name) {
            list->view()->setCurrentIndex(list->view()->model()->index(row, 1));
            return;
        }
    }
    // QFAIL returns only from this helper, and the caller's test carries on.
    QFAIL("no such organisation");
}

} // namespace

// Each test rebuilds the world and works the organisation list, the organisation card or the main
// window, with dialog and message answers queued beforehand.
class TestOrganizations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void registerRules_data();
    void registerRules();
    void refusedInserts();
    void cardTaxpayerId();
    void cardSave();
    void removalQuestion_data();
    void removalQuestion();
    void removalKeepsUnreadableOrganization();
    void refusedRemovalReported();
    void closingCardReloadsAndReselects();
    void sortedListKeepsRecords();
    void splitterSwitchesAllDevices();
    void clientsWindowFromTheToolbar();

private:
    std::unique_ptr<apptest::World> world;
};

void TestOrganizations::init()
{
    MessageBox::clear();
    // The old world is released before the new one is built, so each test starts with no
    // organisations.
    world.reset();
    world = std::make_unique<apptest::World>();
}

void TestOrganizations::registerRules_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("inn");
    // An empty refusal means the pair must be accepted; any other text is the expected error
    // message.
    QTest::addColumn<QString>("refusal");
    QTest::newRow("empty inn") << "Ромашка"
                               << ""
                               << "";
    QTest::newRow("ru 10 digits") << "Ромашка"
                                  << "7707083893"
                                  << "";
    // This row differs from the accepted ten-digit one only in its last digit, and is refused.
    QTest::newRow("ru 10 digits, wrong check") << "Ромашка"
                                               << "7707083894"
                                               << "Некорректное значение ИНН!";
    QTest::newRow("ru 12 digits") << "Ромашка"
                                  << "500123456750"
                                  << "";
    QTest::newRow("kz only") << "Ромашка"
                             << "900123456782"
                             << "";
    // Eleven digits are refused, so only the lengths in the accepted rows pass.
    QTest::newRow("11 digits") << "Ромашка"
                               << "77070838931"
                               << "Некорректное значение ИНН!";
    QTest::newRow("letters") << "Ромашка"
                             << "77O7083893"
                             << "Некорректное значение ИНН!";
    // An empty name is refused even with a valid taxpayer id.
    QTest::newRow("empty name") << ""
                                << "7707083893"
                                << "Наименование не должно быть пустым!";
    // A name of blanks alone is accepted, unlike an empty one.
    QTest::newRow("blank name") << "   "
                                << ""
                                << "";
}

void TestOrganizations::registerRules()
{
    QFETCH(QString, name);
    QFETCH(QString, inn);
    QFETCH(QString, refusal);
    // organizationInputError is checked first on its own, then the dialog must show the same
    // refusal text.
    QCOMPARE(organizationInputError(name, inn), refusal);

    OrgTableWidget list;
    MessageBox::answerNext(QMessageBox::Ok);
    const int before = world->count(QStringLiteral("org"));
    int result = -1;
    // result stays -1 while the dialog is still open after OK, which is how a refusal shows; the
    // handler then rejects it so that addOrganization returns.
    testmodal::whenShown<RegisterOrgDialog>([&result, name, inn](RegisterOrgDialog* dialog) {
        dialog->nameEdit->setText(name);
        dialog->innEdit->setText(inn);
        button(dialog, QStringLiteral("OK"))->click();
        result = dialog->isVisible() ? -1 : dialog->result();
        if (dialog->isVisible())
            dialog->reject();
    });
    list.addOrganization();
    if (refusal.isEmpty()) {
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Организация зарегистрирована успешно."));
        // The name and id are put inside quotes in the SQL, so none of the data rows may contain a
        // quote.
        QCOMPARE(world->count(QStringLiteral("org"), QStringLiteral("name = '%1' and inn = '%2'").arg(name, inn)), 1);
        // The list's model shows the new organisation right away.
        QCOMPARE(list.model()->rowCount(), before + 1);
    } else {
        QCOMPARE(result, -1);
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
        QCOMPARE(MessageBox::lastShown().text, refusal);
        QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Регистрация новой организации"));
        QCOMPARE(world->count(QStringLiteral("org")), before);
    }
}

void TestOrganizations::refusedInserts()
{
    world->addOrg(QStringLiteral("Первая"), QStringLiteral("7707083893"));
    OrgTableWidget list;

    // Duplicate taxpayer id, then a database that refuses the insert: both keep the dialog.
    world->refuse(QStringLiteral("org"), QStringLiteral("insert"));
    QStringList texts;
    // The first id duplicates the stored organisation's; the second is new and meets the refused
    // insert.
    for (const QString& inn : {QStringLiteral("7707083893"), QStringLiteral("500123456750")}) {
        MessageBox::answerNext(QMessageBox::Ok);
        bool open = false;
        testmodal::whenShown<RegisterOrgDialog>([&open, inn](RegisterOrgDialog* dialog) {
            dialog->nameEdit->setText(QStringLiteral("Вторая"));
            dialog->innEdit->setText(inn);
            button(dialog, QStringLiteral("OK"))->click();
            // Read before reject, so it records whether OK left the dialog open.
            open = dialog->isVisible();
            dialog->reject();
        });
        list.addOrganization();
        QVERIFY(open);
        texts << MessageBox::lastShown().text;
    }
    QCOMPARE(texts, (QStringList{QStringLiteral("Организация с ИНН 7707083893 уже существует."),
                                 QStringLiteral("Ошибка базы данных")}));
    // Neither attempt adds a row: only the first organisation exists.
    QCOMPARE(world->count(QStringLiteral("org")), 1);
}

void TestOrganizations::cardTaxpayerId()
{
    // One organisation with a device and one without: only the first must have a read-only
    // taxpayer id.
    const qint64 withDevices = world->addOrg(QStringLiteral("С ККТ"), QStringLiteral("7707083893"));
    world->addDevice(withDevices, QStringLiteral("0001"));
    const qint64 without = world->addOrg(QStringLiteral("Без ККТ"));

    OrgWindow card;
    card.show(withDevices);
    QCOMPARE(card.windowTitle(), QStringLiteral("С ККТ"));
    QCOMPARE(card.nameEdit->text(), QStringLiteral("С ККТ"));
    QCOMPARE(card.innEdit->text(), QStringLiteral("7707083893"));
    QVERIFY(card.innEdit->isReadOnly());

    OrgWindow other;
    other.show(without);
    QVERIFY(!other.innEdit->isReadOnly());
    // The editable id field takes at most 12 characters and the name at most 240.
    QCOMPARE(other.innEdit->maxLength(), 12);
    QCOMPARE(other.nameEdit->maxLength(), 240);
}

void TestOrganizations::cardSave()
{
    const qint64 id = world->addOrg(QStringLiteral("Старое"));
    // Made on the heap with WA_DeleteOnClose, so a successful save can close and delete the card,
    // which the QPointer then shows.
    auto* card = new OrgWindow;
    card->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<OrgWindow> alive(card);
    card->show(id);

    // A refused update keeps the card open with the user's text.
    world->refuse(QStringLiteral("org"), QStringLiteral("update"));
    card->nameEdit->setText(QStringLiteral("Новое"));
    MessageBox::answerNext(QMessageBox::Ok);
    card->save();
    // The update error keeps the card open, and the stored name stays unchanged.
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка обновления БД"));
    QVERIFY(card->isVisible());
    QCOMPARE(scalar(world->db(), QStringLiteral("select name from org where id = %1").arg(id)).toString(),
             QStringLiteral("Старое"));

    // A wrong taxpayer id is refused before anything is written.
    world->allow(QStringLiteral("org"), QStringLiteral("update"));
    // Three digits fail the taxpayer-id rule, so save refuses before any update is sent.
    card->innEdit->setText(QStringLiteral("123"));
    MessageBox::answerNext(QMessageBox::Ok);
    card->save();
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Некорректное значение ИНН!"));

    card->innEdit->setText(QStringLiteral("7707083893"));
    MessageBox::answerNext(QMessageBox::Ok);
    card->save();
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Информация обновлена"));
    // A successful save closes and deletes the card, and the name and id are written together.
    QTRY_VERIFY(alive.isNull());
    QCOMPARE(scalar(world->db(), QStringLiteral("select name || '/' || inn from org where id = %1").arg(id)).toString(),
             QStringLiteral("Новое/7707083893"));
}

void TestOrganizations::removalQuestion_data()
{
    // devices is the number of devices S1 to Sn bound to the organisation; question is the text it
    // must be asked with.
    QTest::addColumn<int>("devices");
    QTest::addColumn<QString>("question");
    QTest::newRow("none") << 0 << "Удалить карточку организации <ООО \"Альфа\">, ИНН 7707083893";
    QTest::newRow("three") << 3
                           << "К карточке организации привязаны ККТ зав.номер(а) S1,S2,S3\n"
                              "Удалить карточку организации <ООО \"Альфа\">, ИНН 7707083893";
    QTest::newRow("five") << 5
                          << "К карточке организации привязаны ККТ зав.номер(а) S1,S2,S3,S4,S5\n"
                             "Удалить карточку организации <ООО \"Альфа\">, ИНН 7707083893";
    // Up to five serials are listed; beyond five the rest are counted, so seven devices give S1 to
    // S5 and two more.
    QTest::newRow("seven") << 7
                           << "К карточке организации привязаны ККТ зав.номер(а) S1,S2,S3,S4,S5 и еще 2 ККТ.\n"
                              "Удалить карточку организации <ООО \"Альфа\">, ИНН 7707083893";
}

void TestOrganizations::removalQuestion()
{
    QFETCH(int, devices);
    QFETCH(QString, question);
    const qint64 id = world->addOrg(QStringLiteral("ООО \"Альфа\""), QStringLiteral("7707083893"));
    // A second organisation with device K1 shows that the cascade removes only the devices of the
    // deleted organisation.
    const qint64 kept = world->addOrg(QStringLiteral("Другая"));
    world->addDevice(kept, QStringLiteral("K1"));
    for (int n = 1; n <= devices; ++n)
        world->addDevice(id, QStringLiteral("S%1").arg(n));

    OrgTableWidget list;
    // select loads the rows before selectOrg scans them.
    list.model()->select();
    selectOrg(&list, QStringLiteral("ООО \"Альфа\""));
    MessageBox::answerNext(QMessageBox::No);
    list.removeOrganization();
    QCOMPARE(MessageBox::lastShown().text, question);
    // The question offers exactly Yes and No.
    QCOMPARE(MessageBox::lastShown().buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(world->count(QStringLiteral("org")), 2);

    MessageBox::answerNext(QMessageBox::Yes);
    list.removeOrganization();
    QCOMPARE(world->count(QStringLiteral("org")), 1);
    QCOMPARE(list.model()->rowCount(), 1);
    // After Yes, only K1 and its own profile and goods row remain.
    QCOMPARE(world->count(QStringLiteral("device")), 1);
    QCOMPARE(world->count(QStringLiteral("profile")), 1);
    QCOMPARE(world->count(QStringLiteral("goods")), 1);

    // Nothing selected: nothing asked.
    list.view()->clearSelection();
    // With no row selected, removeOrganization asks nothing, so the record still holds the two
    // questions.
    list.removeOrganization();
    QCOMPARE(MessageBox::shown().size(), 2);
}

void TestOrganizations::removalKeepsUnreadableOrganization()
{
    const qint64 id = world->addOrg(QStringLiteral("Альфа"));
    world->addDevice(id, QStringLiteral("S1"));
    OrgTableWidget list;
    list.model()->select();
    selectOrg(&list, QStringLiteral("Альфа"));

    // The device list cannot be read: the card and its devices stay, and nothing is asked.
    QVERIFY(execSql(world->db(), QStringLiteral("alter table device rename to device_away")));
    MessageBox::answerNext(QMessageBox::Ok);
    list.removeOrganization();
    QVERIFY(execSql(world->db(), QStringLiteral("alter table device_away rename to device")));
    // Only the error is shown, with no delete question before it.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QVERIFY(MessageBox::lastShown().text.contains(QStringLiteral("Карточка не удалена")));
    QCOMPARE(world->count(QStringLiteral("org")), 1);
    QCOMPARE(world->count(QStringLiteral("device")), 1);
}

void TestOrganizations::refusedRemovalReported()
{
    world->addOrg(QStringLiteral("Альфа"));
    OrgTableWidget list;
    list.model()->select();
    selectOrg(&list, QStringLiteral("Альфа"));
    // Deletes from org are refused only after the list is loaded and the row selected.
    world->refuse(QStringLiteral("org"), QStringLiteral("delete"));
    MessageBox::answerNext(QMessageBox::Yes);
    // Yes answers the delete question and Ok the error box, in that order.
    MessageBox::answerNext(QMessageBox::Ok);
    list.removeOrganization();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QVERIFY(MessageBox::lastShown().text.startsWith(QStringLiteral("Ошибка базы данных")));
    QCOMPARE(world->count(QStringLiteral("org")), 1);
    QCOMPARE(list.model()->rowCount(), 1);
    // The model keeps the organisation that could not be deleted.
    QCOMPARE(list.model()->record(0).value(QStringLiteral("name")).toString(), QStringLiteral("Альфа"));
}

void TestOrganizations::closingCardReloadsAndReselects()
{
    world->addOrg(QStringLiteral("А"));
    world->addOrg(QStringLiteral("Б"));
    MainWindow window;
    window.show();
    OrgTableWidget* list = window.organizations();
    // Id of model row 1, read before editing, to compare with the signal's argument.
    const qint64 second = list->model()->record(1).value(QStringLiteral("id")).toLongLong();
    QSignalSpy changed(list, &OrgTableWidget::itemChanged);
    const QModelIndex index = list->view()->model()->index(1, 1);
    // Opens the card for row 1 of the view as a window-modal child of the list.
    list->editOrganization(index);
    auto* card = list->findChild<OrgWindow*>();
    QVERIFY(card);
    QCOMPARE(card->windowModality(), Qt::WindowModal);
    card->nameEdit->setText(QStringLiteral("Б-изменено"));
    MessageBox::answerNext(QMessageBox::Ok);
    card->save();
    // Saving closes the card; QTRY_VERIFY waits until it is no longer a child of the list.
    QTRY_VERIFY(!list->findChild<OrgWindow*>());
    QCOMPARE(list->model()->record(1).value(QStringLiteral("name")).toString(), QStringLiteral("Б-изменено"));
    // After the reload the same row is current again, itemChanged carries its id, and the main
    // window's device table follows it.
    QCOMPARE(list->view()->currentIndex().row(), 1);
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().first().toLongLong(), second);
    QCOMPARE(window.devices()->organization(), int(second));
}

void TestOrganizations::sortedListKeepsRecords()
{
    const qint64 a = world->addOrg(QStringLiteral("Альфа"));
    const qint64 b = world->addOrg(QStringLiteral("Бета"));
    world->addDevice(b, QStringLiteral("B1"));
    OrgTableWidget list;
    list.model()->select();
    const int nameColumn = list.model()->fieldIndex(QStringLiteral("name"));
    // Sorting by name in descending order puts Бета first in the view, so the emitted ids show
    // that each view row is mapped back to its own record.
    list.view()->sortByColumn(nameColumn, Qt::DescendingOrder);
    QSignalSpy changed(&list, &OrgTableWidget::itemChanged);
    list.view()->selectRow(0);
    QCOMPARE(changed.last().first().toLongLong(), b);
    list.view()->selectRow(1);
    QCOMPARE(changed.last().first().toLongLong(), a);

    list.view()->selectRow(0);
    MessageBox::answerNext(QMessageBox::No);
    // Removal from the first view row must name Бета and its device B1 in the question.
    list.removeOrganization();
    QVERIFY(MessageBox::lastShown().text.contains(QStringLiteral("<Бета>")));
    QVERIFY(MessageBox::lastShown().text.contains(QStringLiteral("B1")));
}

void TestOrganizations::splitterSwitchesAllDevices()
{
    const qint64 a = world->addOrg(QStringLiteral("Альфа"));
    const qint64 b = world->addOrg(QStringLiteral("Бета"));
    world->addDevice(a, QStringLiteral("A1"));
    world->addDevice(b, QStringLiteral("B1"));
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    DevTableWidget* devices = window.devices();
    selectOrg(window.organizations(), QStringLiteral("Альфа"));
    QCOMPARE(devices->model()->rowCount(), 1);

    const int orgColumn = devices->organizationColumn();
    // setSizes does not emit splitterMoved, so the signal is emitted by hand after collapsing the
    // left pane.
    window.splitter()->setSizes({0, 800});
    emit window.splitter()->splitterMoved(0, 1);
    QCOMPARE(devices->model()->rowCount(), 2);
    // With the list hidden the device table drops its filter, lists both devices and shows the
    // organisation column.
    QVERIFY(devices->model()->filter().isEmpty());
    QVERIFY(!devices->view()->isColumnHidden(orgColumn));
    QStringList orgNames;
    for (int row = 0; row < 2; ++row)
        orgNames << devices->model()->data(devices->model()->index(row, orgColumn)).toString();
    // Sorted before comparing, because the order of the two rows is not fixed.
    orgNames.sort();
    QCOMPARE(orgNames, (QStringList{QStringLiteral("Альфа"), QStringLiteral("Бета")}));

    window.splitter()->setSizes({300, 500});
    // Opening the left pane again filters on the selected organisation and hides the organisation
    // column.
    emit window.splitter()->splitterMoved(300, 1);
    QCOMPARE(devices->model()->filter(), QStringLiteral("org_id=%1").arg(a));
    QCOMPARE(devices->model()->rowCount(), 1);
    QVERIFY(devices->view()->isColumnHidden(orgColumn));
}

// The toolbar's directory action opens the agents and clients window over the main window,
// window-modal, and the window goes away when closed.
void TestOrganizations::clientsWindowFromTheToolbar()
{
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAction* clients = nullptr;
    // Found by its visible text; if several actions share the text, the last one found is used.
    for (QAction* action : window.findChildren<QAction*>())
        if (action->text() == QStringLiteral("Агенты, контрагенты"))
            clients = action;
    QVERIFY(clients);
    clients->trigger();
    QPointer<ClientTableWindow> directory = window.findChild<ClientTableWindow*>();
    QVERIFY(directory);
    QVERIFY(directory->isVisible());
    QCOMPARE(directory->windowModality(), Qt::WindowModal);
    // The directory opens 32 pixels right and 32 down from the main window.
    QCOMPARE(directory->pos(), window.pos() + QPoint(32, 32));
    directory->close();
    // Closing deletes the directory, which the QPointer shows once the event loop has run.
    QTRY_VERIFY(directory.isNull());
}

VELMORA_TEST_GUI_MAIN(TestOrganizations)
#include "tst_organizations.moc"
