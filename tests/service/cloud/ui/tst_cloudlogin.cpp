// Signing in and registering against the fake cloud server, with remembered logins in a
// temporary store.
#include "cloud/cloudcontroller.h"
#include "cloud/cloudqueryinterface.h"
#include "cloud/ui/cloudlogindialog.h"
#include "cloud/ui/cloudqueryobject.h"
#include "cloud/ui/registeruserdialog.h"
#include "fakecloudserver.h"
#include "fakecloudservice.h"
#include "lostanswertest.h"
#include "modal.h"
#include "store/bomaccount.h"
#include "store/bommanager.h"
#include "store/passwordcodec.h"
#include "storetest.h"
#include "testenv.h"
#include "widgets/messagebox.h"
#include "widgets/progressdialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QNetworkReply>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QtTest>

#include <memory>

namespace {

// Window titles of the message boxes shown by sign-in and by registration.
const QString SignInTitle = QStringLiteral("Авторизация на сервере");
const QString RegisterTitle = QStringLiteral("Регистрация пользователя");

QByteArray basic(const QString& login, const QString& password)
{
    // The expected HTTP Basic Authorization header: "Basic " followed by the base64 of the UTF-8
    // bytes of login:password, so Cyrillic credentials are encoded as UTF-8 first.
    return "Basic " + (login + ":" + password).toUtf8().toBase64();
}

// The remembered rows, login to stored password, in login order.
QList<QVariantList> accounts()
{
    // Ordering by login makes the row list comparable with the literal lists the tests build.
    return rowsOf(velmora::db::localDatabase(), "select login, pwd from account order by login");
}

// stored is written as given, either an already-encoded password or an empty string for a login
// with no password.
void remember(const QString& login, const QString& stored)
{
    BomAccount account(velmora::db::localConnectionName());
    account.setLogin(login);
    account.setPassword(stored);
    account.setModified(true);
    QVERIFY(account.save());
}

void clickOk(CloudLoginDialog& dialog)
{
    // QVERIFY here returns only from this helper, not from the calling test.
    QPushButton* ok = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    QVERIFY(ok);
    QTest::mouseClick(ok, Qt::LeftButton);
}

} // namespace

class TestCloudLogin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void layout();
    void completionOffersLoginsOnly();
    void completionFillsPassword_data();
    void completionFillsPassword();
    void signInRemembers_data();
    void signInRemembers();
    void failedSignInRestoresCredentials();
    void cancelledSignInRestoresCredentials();
    void replyWithoutAccountId_data();
    void replyWithoutAccountId();

    void registrationBody_data();
    void registrationBody();
    void registrationFailure();
    void registrationAfterUnknownOutcomeAsks_data();
    void registrationAfterUnknownOutcomeAsks();
    void signInSettlesAnUnknownRegistration();
    void registrationAnswerLost_data();
    void registrationAnswerLost();

private:
    // Started once for the whole run; init clears its queued answers and requests before each
    // test.
    FakeCloudServer server;
    // The temporary local database, created once in initTestCase and emptied of accounts in init.
    std::unique_ptr<TempStore> store;
    // A process-wide singleton, so its state carries across tests; init resets it to a known
    // baseline.
    CloudController* cloud = CloudController::instance();
};

void TestCloudLogin::initTestCase()
{
    QVERIFY(server.start() != 0);
    // Classes are registered before the temporary store is created.
    BomManager::instance()->registerClasses();
    store.reset(new TempStore);
    QCOMPARE(store->initResult, 0);
}

void TestCloudLogin::init()
{
    server.clear();
    MessageBox::clear();
    cloud->setServer("http", server.hostPort());
    // Baseline credentials and account id 77; the failure tests check that exactly these are still
    // in place afterwards.
    cloud->setCredentials("before", "пароль до");
    cloud->accountId = 77;
    // Clears every login marked with an unknown registration outcome, so the question dialogs
    // appear only where a test provokes them.
    cloud->unknownOutcomes().forgetAll();
    QVERIFY(execSql(velmora::db::localDatabase(), "delete from account"));
}

void TestCloudLogin::cleanup()
{
    // Restores the timeout that registerUnanswered lowers. The pending-answer check makes a test
    // fail when it queued an answer for a message box that never appeared.
    cloud->setTransferTimeout(CloudController::DefaultTransferTimeout);
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestCloudLogin::layout()
{
    CloudLoginDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QString("Вход в облако"));
    QCOMPARE(dialog.passwordEdit->echoMode(), QLineEdit::Password);
    QVERIFY(!dialog.rememberBox->isChecked());
    QVERIFY(dialog.rememberBox->text().isEmpty());
    QVERIFY(dialog.account.is_null());
    QCOMPARE(dialog.loginEdit->completer(), dialog.completer);
    QCOMPARE(dialog.completer->caseSensitivity(), Qt::CaseInsensitive);
    QCOMPARE(dialog.completer->completionMode(), QCompleter::PopupCompletion);
}

void TestCloudLogin::completionOffersLoginsOnly()
{
    // Two logins match "IV" when case is ignored; the third has no stored password.
    remember("ivan", velmora::db::encodePassword("секрет"));
    remember("Ivanov", velmora::db::encodePassword("другой"));
    remember("petr", QString());
    CloudLoginDialog dialog(nullptr);
    // No stored password is loaded along with the logins.
    QCOMPARE(dialog.loginModel->columnCount(), 1);
    QCOMPARE(dialog.loginModel->record().fieldName(0), QString("login"));
    QCOMPARE(dialog.loginModel->rowCount(), 3);

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    dialog.loginEdit->setFocus();
    QTest::keyClicks(dialog.loginEdit, "IV");
    // The popup opens through the event loop, hence the polling check.
    QTRY_VERIFY(dialog.completer->popup()->isVisible());
    QCOMPARE(dialog.completer->completionCount(), 2);
    QStringList offered;
    for (int i = 0; i < dialog.completer->completionCount(); ++i) {
        dialog.completer->setCurrentRow(i);
        offered << dialog.completer->currentCompletion();
    }
    // Sorted because the popup's order is not what is under test.
    offered.sort();
    QCOMPARE(offered, QStringList({"Ivanov", "ivan"}));

    // Choosing one from the popup fills in its password.
    QTest::keyClick(dialog.completer->popup(), Qt::Key_Down);
    QTest::keyClick(dialog.completer->popup(), Qt::Key_Return);
    QTRY_VERIFY(!dialog.passwordEdit->text().isEmpty());
    const QString chosen = dialog.loginEdit->text();
    QCOMPARE(dialog.passwordEdit->text(), QString(chosen == "ivan" ? "секрет" : "другой"));
    QVERIFY(dialog.rememberBox->isChecked());
}

void TestCloudLogin::completionFillsPassword_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("checked");
    // Across the rows, a stored password replaces whatever was typed, an absent one keeps the
    // typed text, and the remember box ends up checked exactly when the password field is
    // non-empty.
    const QString encoded = velmora::db::encodePassword("Пароль 1");
    QTest::newRow("stored replaces typed") << encoded << "typed"
                                           << "Пароль 1" << true;
    QTest::newRow("stored fills empty") << encoded << ""
                                        << "Пароль 1" << true;
    QTest::newRow("none keeps typed") << QString() << "typed"
                                      << "typed" << true;
    QTest::newRow("none, empty field") << QString() << ""
                                       << "" << false;
}

void TestCloudLogin::completionFillsPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(QString, password);
    QFETCH(bool, checked);
    remember("ivan", stored);
    CloudLoginDialog dialog(nullptr);
    dialog.passwordEdit->setText(typed);
    // The box starts opposite to the expected state, so the comparison below sees the change.
    dialog.rememberBox->setChecked(!checked);
    // Emitting activated directly runs the dialog's completion handling without the popup.
    emit dialog.completer->activated(QStringLiteral("ivan"));
    QCOMPARE(dialog.passwordEdit->text(), password);
    QCOMPARE(dialog.rememberBox->isChecked(), checked);
}

void TestCloudLogin::signInRemembers_data()
{
    QTest::addColumn<bool>("storedBefore");
    QTest::addColumn<bool>("rememberMe");
    QTest::newRow("new login remembered") << false << true;
    QTest::newRow("stored login replaced") << true << true;
    QTest::newRow("stored login forgotten") << true << false;
    QTest::newRow("unknown login, nothing kept") << false << false;
}

void TestCloudLogin::signInRemembers()
{
    QFETCH(bool, storedBefore);
    QFETCH(bool, rememberMe);
    // The unrelated remembered login must come through every case untouched.
    remember("other", velmora::db::encodePassword("чужой"));
    if (storedBefore)
        remember("Иван", velmora::db::encodePassword("старый"));
    // The id is larger than a 32-bit integer can hold, so the account id must be parsed and kept
    // as 64-bit.
    server.enqueue(FakeCloudAnswer::ok(R"({"id":9000000012,"login":"Иван","info":{}})"));

    CloudLoginDialog dialog(nullptr);
    dialog.show();
    dialog.loginEdit->setText("Иван");
    dialog.passwordEdit->setText("новый пароль");
    dialog.rememberBox->setChecked(rememberMe);
    clickOk(dialog);

    // A successful sign-in accepts and closes the dialog and leaves the controller with the new
    // id, login and password.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(cloud->accountId, 9000000012LL);
    QCOMPARE(dialog.account.value("login", std::string()), std::string("Иван"));
    QCOMPARE(cloud->login(), QString("Иван"));
    QCOMPARE(cloud->credentials().password, QString("новый пароль"));

    // Exactly one request: GET /api/account/current?expand=info, authorized with the typed
    // credentials.
    QCOMPARE(server.requests().size(), 1);
    const FakeCloudRequest request = server.lastRequest();
    QCOMPARE(request.verb, QByteArray("GET"));
    QCOMPARE(request.path, QString("/api/account/current"));
    QCOMPARE(request.query, QString("expand=info"));
    QCOMPARE(request.header("Authorization"), basic("Иван", "новый пароль"));

    // The unrelated row always remains. The signed-in login is stored with its new encoded
    // password only when remember is checked; an old row for it is replaced, or removed when the
    // box is unchecked.
    QList<QVariantList> expected{{"other", velmora::db::encodePassword("чужой")}};
    if (rememberMe)
        expected << QVariantList{"Иван", velmora::db::encodePassword("новый пароль")};
    QCOMPARE(accounts(), expected);
    QVERIFY(MessageBox::shown().isEmpty());

    // A dialog opened afterwards offers what is remembered.
    CloudLoginDialog next(nullptr);
    // A new dialog reloads the logins from the store.
    QCOMPARE(next.loginModel->rowCount(), rememberMe ? 2 : 1);
}

void TestCloudLogin::failedSignInRestoresCredentials()
{
    remember("ivan", velmora::db::encodePassword("старый"));
    const QList<QVariantList> before = accounts();
    // A 401 answer, with an Ok queued for the error box it triggers.
    server.enqueue(FakeCloudAnswer::withStatus(401, R"({"error":"bad"})"));
    MessageBox::answerNext(QMessageBox::Ok);

    CloudLoginDialog dialog(nullptr);
    dialog.show();
    dialog.loginEdit->setText("ivan");
    dialog.passwordEdit->setText("wrong");
    dialog.rememberBox->setChecked(false);
    clickOk(dialog);

    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(server.lastRequest().header("Authorization"), basic("ivan", "wrong"));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, SignInTitle);
    QCOMPARE(MessageBox::lastShown().text, QString("Ошибка авторизации"));
    // After a failure the dialog stays open with the fields as typed, and the controller's
    // baseline credentials and the stored rows are unchanged.
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(cloud->accountId, 77LL);
    QCOMPARE(cloud->login(), QString("before"));
    QCOMPARE(cloud->credentials().password, QString("пароль до"));
    QCOMPARE(accounts(), before);
    QCOMPARE(dialog.loginEdit->text(), QString("ivan"));
    QCOMPARE(dialog.passwordEdit->text(), QString("wrong"));

    // A second try with the right password then succeeds from the same dialog.
    server.enqueue(FakeCloudAnswer::ok(R"({"id":5})"));
    dialog.passwordEdit->setText("right");
    clickOk(dialog);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(cloud->accountId, 5LL);
    QVERIFY(accounts().isEmpty());
}

void TestCloudLogin::cancelledSignInRestoresCredentials()
{
    // A silent answer never replies, so only cancelling ends the wait.
    FakeCloudAnswer never;
    never.silent = true;
    server.enqueue(never);

    CloudLoginDialog dialog(nullptr);
    dialog.show();
    dialog.loginEdit->setText("ivan");
    dialog.passwordEdit->setText("secret");
    dialog.rememberBox->setChecked(true);
    bool cancelled = false;
    // Runs once the progress dialog appears; waiting for the request to reach the server first
    // makes the cancel happen mid-request.
    testmodal::whenShown<ProgressDialog>([&](ProgressDialog* progress) {
        QVERIFY(QTest::qWaitFor([this]() { return server.requests().size() == 1; }));
        progress->cancel();
        cancelled = true;
    });
    clickOk(dialog);

    QVERIFY(cancelled);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(cloud->accountId, 77LL);
    QCOMPARE(cloud->login(), QString("before"));
    QVERIFY(accounts().isEmpty());
    QVERIFY(MessageBox::shown().isEmpty());
    // The abandoned runner and request are gone; nothing of them can report later.
    QTRY_VERIFY(dialog.findChildren<CloudQueryObject*>().isEmpty());
    QTRY_VERIFY(cloud->findChildren<CloudQueryInterface*>().isEmpty());
}

void TestCloudLogin::replyWithoutAccountId_data()
{
    // None of these bodies is an object carrying a positive integer id that fits in 64 bits, so
    // each must fail the sign-in.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("<html>ok</html>");
    QTest::newRow("array") << QByteArray("[{\"id\":5}]");
    QTest::newRow("no id") << QByteArray(R"({"login":"ivan"})");
    QTest::newRow("text id") << QByteArray(R"({"id":"5"})");
    QTest::newRow("boolean id") << QByteArray(R"({"id":true})");
    QTest::newRow("null id") << QByteArray(R"({"id":null})");
    QTest::newRow("zero id") << QByteArray(R"({"id":0})");
    QTest::newRow("id beyond 64 bits") << QByteArray(R"({"id":1e30})");
}

void TestCloudLogin::replyWithoutAccountId()
{
    QFETCH(QByteArray, body);
    server.enqueue(FakeCloudAnswer::ok(body));
    MessageBox::answerNext(QMessageBox::Ok);

    CloudLoginDialog dialog(nullptr);
    dialog.show();
    dialog.loginEdit->setText("ivan");
    dialog.passwordEdit->setText("secret");
    dialog.rememberBox->setChecked(true);
    clickOk(dialog);

    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, SignInTitle);
    // The error text must not echo the password.
    QVERIFY(!MessageBox::lastShown().text.contains("secret"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(dialog.account.is_null());
    QCOMPARE(cloud->accountId, 77LL);
    QCOMPARE(cloud->login(), QString("before"));
    QVERIFY(accounts().isEmpty());
}

void TestCloudLogin::registrationBody_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("body");
    // The expected body has keys in alphabetical order, escapes quotes and is UTF-8 encoded, as
    // the Cyrillic row shows.
    QTest::newRow("empty form") << ""
                                << ""
                                << "" << QByteArray(R"({"email":"","login":"","password":""})");
    QTest::newRow("cyrillic")
        << "Иван"
        << "i@example.ru"
        << "пароль \"1\"" << QString(R"({"email":"i@example.ru","login":"Иван","password":"пароль \"1\""})").toUtf8();
}

void TestCloudLogin::registrationBody()
{
    QFETCH(QString, login);
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QByteArray, body);
    // 201 Created counts as success.
    server.enqueue(FakeCloudAnswer::withStatus(201, R"({"id":1})"));
    MessageBox::answerNext(QMessageBox::Ok);

    RegisterUserDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), RegisterTitle);
    QCOMPARE(dialog.passwordEdit->echoMode(), QLineEdit::Password);
    dialog.show();
    dialog.loginEdit->setText(login);
    dialog.emailEdit->setText(email);
    dialog.passwordEdit->setText(password);
    QTest::mouseClick(dialog.registerButton, Qt::LeftButton);

    QCOMPARE(server.requests().size(), 1);
    const FakeCloudRequest request = server.lastRequest();
    QCOMPARE(request.verb, QByteArray("POST"));
    QCOMPARE(request.path, QString("/api/account"));
    // Registration is sent without credentials.
    QVERIFY(!request.hasHeader("Authorization"));
    QCOMPARE(request.body, body);

    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Information);
    QCOMPARE(MessageBox::lastShown().title, RegisterTitle);
    QCOMPARE(MessageBox::lastShown().text, QString("Пользователь зарегистрирован успешно."));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    // Registering signs nobody in.
    QCOMPARE(cloud->login(), QString("before"));
    QCOMPARE(cloud->accountId, 77LL);
    QVERIFY(accounts().isEmpty());
}

void TestCloudLogin::registrationFailure()
{
    // The server's error text is shown as the message itself.
    server.enqueue(FakeCloudAnswer::withStatus(400, R"({"error":"Логин занят"})"));
    MessageBox::answerNext(QMessageBox::Ok);
    RegisterUserDialog dialog(nullptr);
    dialog.show();
    dialog.loginEdit->setText("ivan");
    QTest::mouseClick(dialog.registerButton, Qt::LeftButton);

    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, RegisterTitle);
    QCOMPARE(MessageBox::lastShown().text, QString("Логин занят"));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.loginEdit->text(), QString("ivan"));

    // "Закрыть" rejects.
    QPushButton* close = nullptr;
    // The close button is found by its caption among the button box's buttons.
    for (QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons()) {
        if (button->text() == "Закрыть")
            close = qobject_cast<QPushButton*>(button);
    }
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

namespace {

// The warning after an account request whose answer did not come in time.
QString lateText()
{
    // The code inserted into the text is the numeric value of QNetworkReply::TimeoutError.
    return QString("Облачный сервис не ответил вовремя (%1): неизвестно, выполнен ли запрос.\n"
                   "Прежде чем отправлять его снова, проверьте, что уже есть в облаке.")
        .arg(int(QNetworkReply::TimeoutError));
}

void fillRegistration(RegisterUserDialog& dialog, const QString& login)
{
    dialog.show();
    dialog.loginEdit->setText(login);
    dialog.emailEdit->setText("i@example.ru");
    dialog.passwordEdit->setText("секрет");
}

// Registers `login` against a cloud that creates the account but answers only after the
// client stopped waiting; the dialog is closed afterwards.
void registerUnanswered(FakeCloudService& service, const QString& login)
{
    // A 300 ms transfer timeout against an answer delayed by 1500 ms: the client gives up while
    // the service still creates the account, as the logins check below confirms.
    CloudController::instance()->setTransferTimeout(300);
    service.slowNext(1, 1500);
    MessageBox::answerNext(QMessageBox::Ok);
    RegisterUserDialog dialog(nullptr);
    fillRegistration(dialog, login);
    QTest::mouseClick(dialog.registerButton, Qt::LeftButton);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, RegisterTitle);
    QCOMPARE(MessageBox::lastShown().text, lateText());
    QVERIFY(dialog.isVisible());
    QCOMPARE(service.logins(), QStringList{login});
    // Restores the timeout and clears the recorded boxes so the caller starts from an empty list.
    CloudController::instance()->setTransferTimeout(CloudController::DefaultTransferTimeout);
    MessageBox::clear();
}

} // namespace

void TestCloudLogin::registrationAfterUnknownOutcomeAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::newRow("not again") << int(QMessageBox::No);
    QTest::newRow("again") << int(QMessageBox::Yes);
}

void TestCloudLogin::registrationAfterUnknownOutcomeAsks()
{
    QFETCH(int, answer);
    FakeCloudService service;
    server.setHandler(service.handler());
    registerUnanswered(service, "ivan");
    // Failures inside registerUnanswered return only from that helper, so the test stops here
    // itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(server.requests().size(), 1);

    // The dialog opened again for that login asks before it sends a second account.
    RegisterUserDialog again(nullptr);
    fillRegistration(again, "ivan");
    MessageBox::answerNext(QMessageBox::StandardButton(answer));
    if (answer == QMessageBox::Yes)
        MessageBox::answerNext(QMessageBox::Ok);
    QTest::mouseClick(again.registerButton, Qt::LeftButton);
    const QList<MessageBox::Shown> shown = MessageBox::shown();
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown[0].icon, QMessageBox::Question);
    QCOMPARE(shown[0].title, RegisterTitle);
    // Yes and No are offered with No as the default, so simply confirming sends nothing.
    QCOMPARE(shown[0].buttons, QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(shown[0].defaultButton, QMessageBox::No);
    QCOMPARE(shown[0].text, QString("Ответ на прошлую регистрацию пользователя «ivan» не получен: учетная запись, "
                                    "возможно, уже создана. Войдите с этим логином, и вход покажет, есть ли она.\n"
                                    "Зарегистрировать пользователя ещё раз?"));
    if (answer == QMessageBox::No) {
        QCOMPARE(shown.size(), 1);
        QCOMPARE(server.requests().size(), 1);
    } else {
        // Sent on the user's word: this cloud refuses a taken login.
        QCOMPARE(shown.size(), 2);
        QCOMPARE(server.requests().size(), 2);
        QCOMPARE(shown[1].icon, QMessageBox::Critical);
        QCOMPARE(shown[1].text, QString("Пользователь с таким логином уже существует"));
    }
    QVERIFY(again.isVisible());
    QCOMPARE(service.logins(), QStringList{"ivan"});

    // Another login has nothing to do with it.
    MessageBox::clear();
    // The handler is installed again after the server is cleared.
    server.clear();
    server.setHandler(service.handler());
    // The unknown outcome is kept per login, so a different login registers with no question.
    RegisterUserDialog other(nullptr);
    fillRegistration(other, "petr");
    MessageBox::answerNext(QMessageBox::Ok);
    QTest::mouseClick(other.registerButton, Qt::LeftButton);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().text, QString("Пользователь зарегистрирован успешно."));
    QCOMPARE(other.result(), int(QDialog::Accepted));
}

void TestCloudLogin::signInSettlesAnUnknownRegistration()
{
    FakeCloudService service;
    server.setHandler(service.handler());
    registerUnanswered(service, "ivan");
    if (QTest::currentTestFailed())
        return;

    // Signing in with it shows the account exists: nothing is unknown about it any more.
    CloudLoginDialog login(nullptr);
    login.show();
    login.loginEdit->setText("ivan");
    login.passwordEdit->setText("секрет");
    clickOk(login);
    QCOMPARE(login.result(), int(QDialog::Accepted));

    // A later registration of that login is sent without a question (and refused as taken).
    MessageBox::answerNext(QMessageBox::Ok);
    RegisterUserDialog again(nullptr);
    fillRegistration(again, "ivan");
    QTest::mouseClick(again.registerButton, Qt::LeftButton);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().text, QString("Пользователь с таким логином уже существует"));
    // Three requests in all: the unanswered registration, the sign-in and this registration.
    QCOMPARE(server.requests().size(), 3);
}

void TestCloudLogin::registrationAnswerLost_data()
{
    // The shared rows supply the loss and text columns fetched below.
    lostAnswerRows();
}

void TestCloudLogin::registrationAnswerLost()
{
    QFETCH(int, loss);
    QFETCH(QString, text);
    FakeCloudService service;
    server.setHandler(service.handler());
    // The cloud creates the account, and its answer is lost on the way back.
    service.loseNext(1, FakeCloudAnswer::lost(FakeCloudAnswer::Loss(loss)));
    MessageBox::answerNext(QMessageBox::Ok);
    RegisterUserDialog dialog(nullptr);
    fillRegistration(dialog, "ivan");
    QTest::mouseClick(dialog.registerButton, Qt::LeftButton);
    // One click, one account request: nothing under the dialog posted it again.
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(service.logins(), QStringList{"ivan"});
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, RegisterTitle);
    QCOMPARE(MessageBox::lastShown().text, text);
    QVERIFY(dialog.isVisible());

    // The next click asks before it posts the account again; No sends nothing.
    MessageBox::clear();
    MessageBox::answerNext(QMessageBox::No);
    QTest::mouseClick(dialog.registerButton, Qt::LeftButton);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Question);
    QCOMPARE(MessageBox::lastShown().defaultButton, QMessageBox::No);
    QVERIFY(MessageBox::lastShown().text.startsWith("Ответ на прошлую регистрацию пользователя «ivan» не получен"));
    QCOMPARE(server.requests().size(), 1);
    QCOMPARE(service.logins(), QStringList{"ivan"});
    QVERIFY(dialog.isVisible());
}

VELMORA_TEST_GUI_MAIN(TestCloudLogin)
#include "tst_cloudlogin.moc"
