// The cloud user window, the token dialog and the address editor; the window against the
// fake cloud server.
#include "cloud/cloudaddress.h"
#include "cloud/cloudcontroller.h"
#include "cloud/cloudqueryinterface.h"
#include "cloud/ui/addresswidget.h"
#include "cloud/ui/cloudtokendialog.h"
#include "cloud/ui/userwindow.h"
#include "fakecloudserver.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

namespace {

// The scripted reply for the current account: an id, an email and an info object with name parts
// and three phones, one of them empty. load() and loadFillsFields serve it.
const QByteArray Account = R"({"id":9000000012,"login":"ivan","email":"ivan@example.ru",)"
                           R"("info":{"name":{"first":"Иван","second":"Петрович","last":"Сидоров"},)"
                           R"("phones":{"mobile":"+7 900","work":"","home":"123"}}})";

} // namespace

class TestUserWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void tokenGroups_data();
    void tokenGroups();
    void tokenDialog();
    void addressRoundTrip();

    void loadFillsFields();
    void saveSendsChangesOnly_data();
    void saveSendsChangesOnly();
    void saveWithoutChangeSendsNothing();
    void saveWaitsForLoad();
    void failuresAreShown_data();
    void failuresAreShown();
    void closedWindowAbortsLoad();

private:
    // A window loaded from the scripted account.
    void load(UserWindow& window);

    FakeCloudServer server;
    // The controller singleton. init points it at the fake server over http and sets credentials
    // before each test.
    CloudController* cloud = CloudController::instance();
};

void TestUserWindow::initTestCase()
{
    // A zero result from start fails the whole test case before any test runs.
    QVERIFY(server.start() != 0);
}

void TestUserWindow::init()
{
    server.clear();
    MessageBox::clear();
    cloud->setServer("http", server.hostPort());
    cloud->setCredentials("ivan", "secret");
}

void TestUserWindow::cleanup()
{
    // Every scripted message box answer must have been consumed. A test that scripts a box that
    // never appears fails here.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestUserWindow::tokenGroups_data()
{
    // formatToken groups characters in fours and follows every group with a space, the last
    // partial one too; an empty token stays empty. For example, "ABCDEFGHIJ" becomes "ABCD EFGH IJ
    // ". The Cyrillic row shows that it counts characters, not bytes.
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("grouped");
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("short") << "AB"
                           << "AB ";
    QTest::newRow("four") << "ABCD"
                          << "ABCD ";
    QTest::newRow("ten") << "ABCDEFGHIJ"
                         << "ABCD EFGH IJ ";
    QTest::newRow("eight") << "12345678"
                           << "1234 5678 ";
    QTest::newRow("cyrillic") << "АБВГДЕ"
                              << "АБВГ ДЕ ";
}

void TestUserWindow::tokenGroups()
{
    QFETCH(QString, token);
    QFETCH(QString, grouped);
    QCOMPARE(CloudTokenDialog::formatToken(token), grouped);
}

void TestUserWindow::tokenDialog()
{
    CloudTokenDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Подключение к облаку"));
    QVERIFY(dialog.serialLabel->text().isEmpty());
    QVERIFY(dialog.tokenLabel->text().isEmpty());
    // The serial is shown verbatim after a prefix, with its spaces and the tag kept. The plain
    // text format keeps the tag from being rendered.
    dialog.setToken(" 0001<b>23 ", "ABCDEFGHIJ");
    QCOMPARE(dialog.serialLabel->text(), QString("Заводской номер ККТ:  0001<b>23 "));
    QCOMPARE(dialog.serialLabel->textFormat(), Qt::PlainText);
    QCOMPARE(dialog.tokenLabel->text(), QString("ABCD EFGH IJ "));
    QVERIFY(dialog.findChildren<QLabel*>().size() == 3);
    dialog.show();
    // The dialog's only push button accepts it.
    QTest::mouseClick(dialog.findChild<QPushButton*>(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestUserWindow::addressRoundTrip()
{
    CloudAddress address(nlohmann::json::parse(R"({"city":"Москва","street":"Тверская","building":"1","office":"2"})"));
    AddressWidget widget(nullptr);
    widget.setAddress(address);
    QCOMPARE(widget.cityEdit->text(), QString("Москва"));
    QCOMPARE(widget.streetEdit->text(), QString("Тверская"));
    QCOMPARE(widget.buildingEdit->text(), QString("1"));
    QCOMPARE(widget.officeEdit->text(), QString("2"));

    // Unedited: nothing changed.
    widget.getAddress(address);
    QVERIFY(address.changesToJson().is_null());

    // A cleared part and blanks kept as typed; the saved copies stay.
    widget.officeEdit->clear();
    widget.streetEdit->setText(" Тверская ");
    widget.getAddress(address);
    QCOMPARE(QByteArray::fromStdString(address.changesToJson().dump()),
             QByteArray(R"({"office":"","street":" Тверская "})"));
    QCOMPARE(address.savedOffice, QString("2"));
}

// The save button turning on marks the load as finished. Clearing the server afterwards leaves
// only the later save requests for the checks.
void TestUserWindow::load(UserWindow& window)
{
    server.enqueue(FakeCloudAnswer::ok(Account));
    window.loadUserInfo();
    QTRY_VERIFY(window.saveButton->isEnabled());
    server.clear();
}

void TestUserWindow::loadFillsFields()
{
    UserWindow window(nullptr);
    // Before any load the window is 480 wide, has no title, and saving is off.
    QCOMPARE(window.width(), 480);
    QVERIFY(window.windowTitle().isEmpty());
    QVERIFY(!window.saveButton->isEnabled());
    server.enqueue(FakeCloudAnswer::ok(Account));
    window.loadUserInfo();
    QTRY_VERIFY(window.saveButton->isEnabled());

    const FakeCloudRequest request = server.lastRequest();
    QCOMPARE(request.verb, QByteArray("GET"));
    QCOMPARE(request.path, QString("/api/account/current"));
    // The load is a GET of account/current with expand=info. Each name part and phone goes to its
    // own edit, the empty work phone stays empty, and the id is kept in account.id for the save
    // path.
    QCOMPARE(request.query, QString("expand=info"));
    QCOMPARE(window.emailLabel->text(), QString("ivan@example.ru"));
    QCOMPARE(window.lastNameEdit->text(), QString("Сидоров"));
    QCOMPARE(window.firstNameEdit->text(), QString("Иван"));
    QCOMPARE(window.secondNameEdit->text(), QString("Петрович"));
    QCOMPARE(window.mobileEdit->text(), QString("+7 900"));
    QCOMPARE(window.workEdit->text(), QString(""));
    QCOMPARE(window.homeEdit->text(), QString("123"));
    QCOMPARE(window.account.id, 9000000012LL);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestUserWindow::saveSendsChangesOnly_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    // partial is the expected partial_json: only the changed group with only the changed key.
    QTest::addColumn<QByteArray>("partial");
    QTest::newRow("mobile only") << "mobileEdit"
                                 << "+7 901" << QByteArray(R"({"phones":{"mobile":"+7 901"}})");
    QTest::newRow("cleared name part") << "secondNameEdit"
                                       << "" << QByteArray(R"({"name":{"second":""}})");
    QTest::newRow("work filled") << "workEdit"
                                 << "555" << QByteArray(R"({"phones":{"work":"555"}})");
    QTest::newRow("surname") << "lastNameEdit"
                             << "Петров" << QString(R"({"name":{"last":"Петров"}})").toUtf8();
}

void TestUserWindow::saveSendsChangesOnly()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QByteArray, partial);
    auto* window = new UserWindow(nullptr);
    window->setWindowTitle("Пользователь облака");
    // A successful save closes the window, which with WA_DeleteOnClose deletes it; the QPointer
    // lets QTRY wait for that deletion.
    window->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<UserWindow> alive(window);
    window->show();
    load(*window);
    // Changed and changed back: not sent.
    window->homeEdit->setText("999");
    window->homeEdit->setText("123");
    QLineEdit* target = field == "mobileEdit"       ? window->mobileEdit
                        : field == "secondNameEdit" ? window->secondNameEdit
                        : field == "workEdit"       ? window->workEdit
                                                    : window->lastNameEdit;
    target->setText(text);

    server.enqueue(FakeCloudAnswer::ok("{}"));
    MessageBox::answerNext(QMessageBox::Ok);
    QTest::mouseClick(window->saveButton, Qt::LeftButton);
    QTRY_VERIFY(!alive);

    QCOMPARE(server.requests().size(), 1);
    const FakeCloudRequest request = server.lastRequest();
    QCOMPARE(request.verb, QByteArray("PATCH"));
    QCOMPARE(request.path, QString("/api/account/9000000012/info"));
    // The save is a PATCH to the id read during load, with the partial wrapped in
    // patch.partial_json.
    QCOMPARE(request.body, QByteArray(R"({"patch":{"partial_json":)") + partial + "}}");
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Information);
    // The information box takes its title from the window title.
    QCOMPARE(MessageBox::lastShown().title, QString("Пользователь облака"));
    QCOMPARE(MessageBox::lastShown().text, QString("Информация обновлена"));
}

void TestUserWindow::saveWithoutChangeSendsNothing()
{
    UserWindow window(nullptr);
    window.show();
    load(window);
    // A name changed and changed back counts as no change: no request, no box, and the window
    // stays open.
    window.firstNameEdit->setText("Пётр");
    window.firstNameEdit->setText("Иван");
    QTest::mouseClick(window.saveButton, Qt::LeftButton);
    QTest::qWait(50);
    QVERIFY(server.requests().isEmpty());
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(window.isVisible());
}

void TestUserWindow::saveWaitsForLoad()
{
    // Before a load the fields would be compared with empty copies and sent to account 0.
    UserWindow window(nullptr);
    window.show();
    window.firstNameEdit->setText("Иван");
    // Both the click and a direct call of the save slot are tried before any load. The direct call
    // reaches save even while the button is disabled, and still nothing is sent.
    QTest::mouseClick(window.saveButton, Qt::LeftButton);
    QMetaObject::invokeMethod(&window, "save");
    QTest::qWait(50);
    QVERIFY(server.requests().isEmpty());
    QVERIFY(window.isVisible());
}

void TestUserWindow::failuresAreShown_data()
{
    // Rows with saving false fail the load. Rows with saving true load first, edit the mobile
    // phone and fail the save. A 200 reply without an id, or one that is not JSON, gets the bad
    // user data text, and an error field is shown as given.
    QTest::addColumn<bool>("saving");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("load refused") << false << 401 << QByteArray() << "Ошибка авторизации";
    QTest::newRow("load not an account") << false << 200 << QByteArray(R"({"login":"x"})")
                                         << "Сервер вернул неверные данные пользователя";
    QTest::newRow("load not JSON") << false << 200 << QByteArray("<html/>")
                                   << "Сервер вернул неверные данные пользователя";
    QTest::newRow("save refused") << true << 400 << QByteArray(R"({"error":"Неверный телефон"})") << "Неверный телефон";
    QTest::newRow("save server error") << true << 500 << QByteArray()
                                       << "Ошибка сервера. Повторите попытку через 10 сек";
}

void TestUserWindow::failuresAreShown()
{
    QFETCH(bool, saving);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    UserWindow window(nullptr);
    window.setWindowTitle("Пользователь облака");
    window.show();
    if (saving) {
        load(window);
        window.mobileEdit->setText("abc");
    }
    server.enqueue(FakeCloudAnswer::withStatus(status, body));
    MessageBox::answerNext(QMessageBox::Ok);
    if (saving)
        QTest::mouseClick(window.saveButton, Qt::LeftButton);
    else
        window.loadUserInfo();
    QTRY_COMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QString("Пользователь облака"));
    QCOMPARE(MessageBox::lastShown().text, text);
    QVERIFY(window.isVisible());
    // A failed load leaves saving off; a failed save keeps the edit for the next try.
    QCOMPARE(window.saveButton->isEnabled(), saving);
    if (saving) {
        QCOMPARE(window.mobileEdit->text(), QString("abc"));
        // The retry sends the kept edit again; success closes the window, which here is only
        // hidden because it lives on the stack.
        server.clear();
        server.enqueue(FakeCloudAnswer::ok("{}"));
        MessageBox::answerNext(QMessageBox::Ok);
        QTest::mouseClick(window.saveButton, Qt::LeftButton);
        QTRY_VERIFY(!window.isVisible());
        QCOMPARE(server.lastRequest().body, QByteArray(R"({"patch":{"partial_json":{"phones":{"mobile":"abc"}}}})"));
    } else {
        // A failed load fills in no fields; the email label stays empty.
        QVERIFY(window.emailLabel->text().isEmpty());
    }
}

void TestUserWindow::closedWindowAbortsLoad()
{
    // A silent answer never replies, which keeps the request pending. Its query object is a child
    // of the controller until the window goes, and QTRY allows for a deferred removal.
    FakeCloudAnswer never;
    never.silent = true;
    server.enqueue(never);
    auto* window = new UserWindow(nullptr);
    window->loadUserInfo();
    QTRY_COMPARE(server.requests().size(), 1);
    QCOMPARE(cloud->findChildren<CloudQueryInterface*>().size(), 1);
    delete window;
    // The pending request goes with the window instead of waiting for a reply nobody reads.
    QTRY_VERIFY(cloud->findChildren<CloudQueryInterface*>().isEmpty());
}

VELMORA_TEST_GUI_MAIN(TestUserWindow)
#include "tst_userwindow.moc"
