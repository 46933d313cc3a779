/*
 * Drives cloud requests made by CloudController through the CloudQueryObject runner, against a
 * FakeCloudServer on loopback, and checks what comes back. It covers the ok flag, code and text
 * derived from each HTTP status and body, when the runner and its request destroy themselves, TLS
 * trust, the progress dialog and message boxes, time-outs, and which creating requests are
 * recorded as having an unknown outcome. init resets the controller singleton and the fake server
 * before every case, since cases change the address, time-out and remembered outcomes. Windowless
 * cases go through runCloudQuery; dialog cases give run a window and a title and act inside the
 * dialog through testmodal::whenShown. The last cases check cloudDateTime parsing.
 */
#include "cloud/cloudcontroller.h"
#include "cloud/ui/cloudqueryobject.h"
#include "cloud/ui/pendingcloudqueries.h"
#include "cloudtest.h"
#include "fakecloudserver.h"
#include "lostanswertest.h"
#include "modal.h"
#include "stucklistener.h"
#include "testenv.h"
#include "widgets/messagebox.h"
#include "widgets/progressdialog.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QPushButton>
#include <QTcpServer>
#include <QTimer>
#include <QtTest>

#include <memory>

// Each private slot is one Qt Test case; a slot with a _data partner runs once per row of that
// table.
class TestCloudQueryObject : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void outcomes_data();
    void outcomes();
    void refusedPort();
    void requestAndRunnerEndThemselves();
    void runnerEndedEarlyReportsNothing();
    void requestResultsOnHttpError();
    void trustedTls();
    void untrustedTlsFails();
    void dialogSuccess();
    void dialogFailure_data();
    void dialogFailure();
    void dialogCancel();
    void dialogShowsExchange();
    void stalledServerTimesOut_data();
    void stalledServerTimesOut();
    void transferTimeoutCountsSilence();
    void lateAnswerToACreatingRequest_data();
    void lateAnswerToACreatingRequest();
    void unknownOutcomeIsRemembered_data();
    void unknownOutcomeIsRemembered();
    void cancelOfACreatingRequest_data();
    void cancelOfACreatingRequest();
    void windowlessCreatingRequestGivenUp_data();
    void windowlessCreatingRequestGivenUp();
    void lostAnswerToACreatingRequest_data();
    void lostAnswerToACreatingRequest();
    void creatingRequestNotSentIsAFailure_data();
    void creatingRequestNotSentIsAFailure();
    void creatingRequestOnANewConnection();
    void dateTimes_data();
    void dateTimes();

private:
    // Plain HTTP fake started once for the whole run; init empties its queue and request record
    // before each case.
    FakeCloudServer server;
    // Certificate made and trusted once in initTestCase; trustedTls serves with it, while other
    // TLS cases make fresh certificates that were never trusted.
    FakeCloudServer::Certificate trusted;
};

void TestCloudQueryObject::initTestCase()
{
    // A zero result from start() fails the run here, before any case depends on the server.
    QVERIFY(server.start() != 0);
    QString error;
    // makeCertificate fills error when it fails, so the failure message below says why.
    trusted = FakeCloudServer::makeCertificate(&error);
    QVERIFY2(!trusted.isNull(), qPrintable(error));
    QVERIFY(FakeCloudServer::trustCertificate(trusted));
}

void TestCloudQueryObject::init()
{
    // Clearing the queue and the message-box record keeps answers enqueued or boxes shown by one
    // case from being seen by the next.
    server.clear();
    MessageBox::clear();
    // Cases repoint the controller at refused ports, TLS servers or a hanging listener and shorten
    // the time-out; resetting here keeps any of that from leaking into the next case.
    CloudController::instance()->setServer("http", server.hostPort());
    CloudController::instance()->setCredentials("user", "password");
    CloudController::instance()->setTransferTimeout(CloudController::DefaultTransferTimeout);
    // Remembered unknown outcomes live in the singleton, so without this an isUnknown check could
    // see keys left by earlier cases.
    CloudController::instance()->unknownOutcomes().forgetAll();
}

void TestCloudQueryObject::outcomes_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");

    // Generic text expected whenever the body yields no usable error string.
    const QString unknown = "Неизвестная ошибка";
    // Any 2xx status is a success with an empty message, whatever the body holds.
    QTest::newRow("200 empty") << 200 << QByteArray() << true << 200 << "";
    QTest::newRow("200 body") << 200 << QByteArray(R"({"id":1})") << true << 200 << "";
    QTest::newRow("204") << 204 << QByteArray() << true << 204 << "";
    // For 400 the body's error string is passed on as it stands; the markup row shows it is
    // neither stripped nor escaped.
    QTest::newRow("400 error text") << 400 << QByteArray(R"({"error":"Логин занят"})") << false << 400 << "Логин занят";
    QTest::newRow("400 markup kept as text")
        << 400 << QByteArray(R"({"error":"<b>x</b>"})") << false << 400 << "<b>x</b>";
    // 401 always gives its fixed authorization text; the body's own error is ignored even when
    // present.
    QTest::newRow("401") << 401 << QByteArray(R"({"error":"bad login"})") << false << 401 << "Ошибка авторизации";
    QTest::newRow("401 empty") << 401 << QByteArray() << false << 401 << "Ошибка авторизации";
    // These 403 rows show the fallback to the generic text when error is missing, null or not a
    // string, or when the body is not an object at all.
    QTest::newRow("403 empty object") << 403 << QByteArray("{}") << false << 403 << unknown;
    QTest::newRow("403 null error") << 403 << QByteArray(R"({"error":null})") << false << 403 << unknown;
    QTest::newRow("403 numeric error") << 403 << QByteArray(R"({"error":17})") << false << 403 << unknown;
    QTest::newRow("403 array body") << 403 << QByteArray(R"(["error"])") << false << 403 << unknown;
    // A 404 with no body is reported with the network-error text carrying
    // int(QNetworkReply::ContentNotFoundError), while code still holds 404.
    QTest::newRow("404 bare")
        << 404 << QByteArray() << false << 404
        << QString("Ошибка сетевого подключения (%1)").arg(int(QNetworkReply::ContentNotFoundError));
    QTest::newRow("409 not JSON") << 409 << QByteArray("<html>Conflict</html>") << false << 409 << unknown;
    // 500 and 520 each map to their own fixed text regardless of the body.
    QTest::newRow("500") << 500 << QByteArray(R"({"error":"stack trace"})") << false << 500
                         << "Ошибка сервера. Повторите попытку через 10 сек";
    QTest::newRow("520") << 520 << QByteArray() << false << 520 << "Ошибка приложения. Обратитесь в техподдержку";
    // A gateway's HTML page is not JSON, so this 502 also ends at the generic text.
    QTest::newRow("502 html") << 502 << QByteArray("<html><body>Bad gateway</body></html>") << false << 502 << unknown;
}

void TestCloudQueryObject::outcomes()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(QString, message);
    // Exactly one answer is enqueued, and the next request consumes it.
    server.enqueue(FakeCloudAnswer::withStatus(status, body));
    // getCurrentAccount(1) only serves as a request to carry the enqueued answer.
    const CloudOutcome outcome = runCloudQuery(CloudController::instance()->getCurrentAccount(1));
    QVERIFY(outcome.reported);
    QCOMPARE(outcome.ok, ok);
    QCOMPARE(outcome.code, code);
    QCOMPARE(outcome.message, message);
    // The response is compared only on success; failing rows are judged by code and message alone.
    if (ok)
        QCOMPARE(outcome.response, body);
    // One connected report is expected per request, failing statuses included, as long as a
    // connection was made.
    QCOMPARE(outcome.connectedSignals, 1);
}

void TestCloudQueryObject::refusedPort()
{
    // Binding to port 0 lets the OS pick a free port; closing the probe leaves that port with no
    // listener, so the connect is refused.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    CloudController::instance()->setServer("http", QString("127.0.0.1:%1").arg(port));
    const CloudOutcome outcome = runCloudQuery(CloudController::instance()->getKktList());
    QVERIFY(outcome.reported);
    QVERIFY(!outcome.ok);
    // Code 0 means no HTTP status was received; the text carries the ConnectionRefusedError number
    // instead.
    QCOMPARE(outcome.code, 0);
    QCOMPARE(outcome.message,
             QString("Ошибка сетевого подключения (%1)").arg(int(QNetworkReply::ConnectionRefusedError)));
    // No connection was made, so no connected signal is reported.
    QCOMPARE(outcome.connectedSignals, 0);
}

void TestCloudQueryObject::requestAndRunnerEndThemselves()
{
    server.enqueue(FakeCloudAnswer::ok("[]"));
    // A QPointer turns null when its object is destroyed, which is how this case observes the
    // self-deletion.
    QPointer<CloudQueryInterface> request = CloudController::instance()->getKktList();
    auto* runner = new CloudQueryObject;
    QPointer<CloudQueryObject> alive(runner);
    QSignalSpy finished(runner, &CloudQueryObject::finished);
    runner->run(request);
    // QTRY_* runs the event loop while polling: the windowless run returns before the answer
    // arrives, and destruction follows finished.
    QTRY_COMPARE(finished.count(), 1);
    QTRY_VERIFY(!request);
    QTRY_VERIFY(!alive);
}

void TestCloudQueryObject::runnerEndedEarlyReportsNothing()
{
    // The server holds the request and never answers.
    FakeCloudAnswer never;
    // A silent answer makes the server accept the request and never reply, keeping it in flight.
    never.silent = true;
    server.enqueue(never);
    QPointer<CloudQueryInterface> request = CloudController::instance()->getKktList();
    auto* owner = new QObject;
    // The runner is a child of owner, so deleting owner destroys the runner through QObject
    // ownership.
    auto* runner = new CloudQueryObject(owner);
    int reports = 0;
    connect(runner, &CloudQueryObject::finished, [&reports]() { ++reports; });
    connect(runner, &CloudQueryObject::error, [&reports]() { ++reports; });
    runner->run(request);
    // Waiting until the server holds the request means the deletion below interrupts a request
    // already in flight rather than one still connecting.
    QTRY_COMPARE(server.requests().size(), 1);
    delete owner; // the window that asked is closed
    // The request goes with its runner: the reply is aborted, nobody hears of it.
    QTRY_VERIFY(!request);
    // Both signals count into reports, so zero proves neither finished nor error fired after the
    // owner went.
    QCOMPARE(reports, 0);
}

void TestCloudQueryObject::requestResultsOnHttpError()
{
    // The request runs bare, without a CloudQueryObject, to show what CloudQueryInterface itself
    // exposes on an HTTP error.
    server.enqueue(FakeCloudAnswer::withStatus(404, R"({"error":"нет"})"));
    CloudQueryInterface* request = CloudController::instance()->getTask(5);
    // -1 is a sentinel; status leaves it only once finished has fired.
    int error = -1;
    int status = -1;
    QByteArray response;
    connect(request, &CloudQueryInterface::finished, [&]() {
        error = request->networkError();
        status = request->statusCode();
        response = request->response();
    });
    request->run();
    QTRY_VERIFY(status != -1);
    // The 404 shows up both as ContentNotFoundError and as status 404, with the body kept intact.
    QCOMPARE(error, int(QNetworkReply::ContentNotFoundError));
    QCOMPARE(status, 404);
    QCOMPARE(response, QByteArray(R"({"error":"нет"})"));
    // Without a runner nothing deletes the request, so the case does.
    delete request;
}

void TestCloudQueryObject::trustedTls()
{
    // A second fake server over TLS, serving the certificate trusted in initTestCase; it lives
    // only for this case.
    FakeCloudServer tls(FakeCloudServer::Transport::Tls, trusted);
    QVERIFY(tls.start() != 0);
    tls.enqueue(FakeCloudAnswer::ok(R"({"id":77})"));
    CloudController::instance()->setServer("https", tls.hostPort());
    const CloudOutcome outcome = runCloudQuery(CloudController::instance()->getCurrentAccount(1));
    QVERIFY2(outcome.ok, qPrintable(outcome.message));
    QCOMPARE(outcome.response, QByteArray(R"({"id":77})"));
    QCOMPARE(tls.requests().size(), 1);
    QCOMPARE(tls.lastRequest().path, QString("/api/account/current"));
    // The header must be Basic plus base64 of the user:password set in init, showing the
    // credentials travel over the trusted channel.
    QCOMPARE(tls.lastRequest().header("Authorization"), "Basic " + QByteArray("user:password").toBase64());

    // A creating request, on a connection of its own, trusts the same certificates.
    tls.enqueue(FakeCloudAnswer::withStatus(201, R"({"id":5})"));
    const CloudOutcome created = runCloudQuery(CloudController::instance()->createOrganisation(R"({"name":"x"})"));
    QVERIFY2(created.ok, qPrintable(created.message));
    QCOMPARE(tls.requests().size(), 2);
    // 201 counts as success, and the creating request's body must reach the server unchanged.
    QCOMPARE(tls.lastRequest().body, QByteArray(R"({"name":"x"})"));
}

void TestCloudQueryObject::untrustedTlsFails()
{
    QString error;
    // A freshly made certificate that was never passed to trustCertificate.
    const FakeCloudServer::Certificate stranger = FakeCloudServer::makeCertificate(&error);
    QVERIFY2(!stranger.isNull(), qPrintable(error));
    FakeCloudServer tls(FakeCloudServer::Transport::Tls, stranger);
    QVERIFY(tls.start() != 0);
    // A handler answers every request, so an empty request record below can only mean nothing got
    // through.
    tls.setHandler([](const FakeCloudRequest&) { return FakeCloudAnswer::ok("{}"); });
    CloudController::instance()->setServer("https", tls.hostPort());
    const CloudOutcome outcome = runCloudQuery(CloudController::instance()->getCurrentAccount(1));
    QVERIFY(outcome.reported);
    QVERIFY(!outcome.ok);
    // The handshake fails before any HTTP exchange, so code is 0 and the text carries
    // SslHandshakeFailedError.
    QCOMPARE(outcome.code, 0);
    QCOMPARE(outcome.message,
             QString("Ошибка сетевого подключения (%1)").arg(int(QNetworkReply::SslHandshakeFailedError)));
    // Nothing, credentials least of all, reached the stranger.
    QVERIFY(tls.requests().isEmpty());
}

void TestCloudQueryObject::dialogSuccess()
{
    server.enqueue(FakeCloudAnswer::ok(R"({"id":3})"));
    // No parent: given a title and a null window, run shows the progress dialog itself, and the
    // runner deletes itself afterwards.
    auto* runner = new CloudQueryObject;
    QSignalSpy finished(runner, &CloudQueryObject::finished);
    QSignalSpy failed(runner, &CloudQueryObject::error);
    QPointer<CloudQueryObject> alive(runner);
    QPointer<CloudQueryInterface> request = CloudController::instance()->getCurrentAccount(1);
    runner->run(request, nullptr, "Вход в облако");
    // With a title, run returns only once the exchange is over, so the spies are read at once
    // without QTRY.
    QCOMPARE(finished.count(), 1);
    // finished carries the HTTP status first and the response body second.
    QCOMPARE(finished.at(0).at(0).toInt(), 200);
    QCOMPARE(finished.at(0).at(1).toByteArray(), QByteArray(R"({"id":3})"));
    QCOMPARE(failed.count(), 0);
    // A success shows no message box.
    QVERIFY(MessageBox::shown().isEmpty());
    QTRY_VERIFY(!alive);
    QTRY_VERIFY(!request);
}

void TestCloudQueryObject::dialogFailure_data()
{
    // Refused rows point the controller at a closed port; the other rows enqueue their status and
    // body.
    QTest::addColumn<bool>("refused");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("text");
    QTest::newRow("server text as plain text")
        << false << 400 << QByteArray(R"({"error":"<b>Логин</b> занят"})") << "<b>Логин</b> занят";
    QTest::newRow("401") << false << 401 << QByteArray() << "Ошибка авторизации";
    QTest::newRow("refused")
        << true << 0 << QByteArray()
        << QString("Ошибка сетевого подключения (%1)").arg(int(QNetworkReply::ConnectionRefusedError));
}

void TestCloudQueryObject::dialogFailure()
{
    QFETCH(bool, refused);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, text);
    if (refused) {
        // The same closed-port probe as in refusedPort.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        CloudController::instance()->setServer("http", QString("127.0.0.1:%1").arg(port));
    } else {
        server.enqueue(FakeCloudAnswer::withStatus(status, body));
    }
    QWidget window;
    // The answer is queued before run, so the modal critical box is answered and does not block
    // the case.
    MessageBox::answerNext(QMessageBox::Ok);
    auto* runner = new CloudQueryObject(&window);
    QSignalSpy finished(runner, &CloudQueryObject::finished);
    QSignalSpy failed(runner, &CloudQueryObject::error);
    // alive must turn null while window still exists, so the runner is shown to end itself rather
    // than through its parent's destruction.
    QPointer<CloudQueryObject> alive(runner);
    runner->run(CloudController::instance()->getKktList(), &window, "Список ККТ");
    const QList<MessageBox::Shown> shown = MessageBox::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].title, QString("Список ККТ"));
    QCOMPARE(shown[0].text, text);
    QCOMPARE(shown[0].textFormat, Qt::PlainText);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // In dialog mode a failure is reported only through the box: neither finished nor error is
    // emitted.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 0);
    QTRY_VERIFY(!alive);
}

void TestCloudQueryObject::dialogCancel()
{
    FakeCloudAnswer never;
    never.silent = true;
    server.enqueue(never);
    auto* runner = new CloudQueryObject;
    QSignalSpy finished(runner, &CloudQueryObject::finished);
    QSignalSpy failed(runner, &CloudQueryObject::error);
    QPointer<CloudQueryObject> alive(runner);
    QPointer<CloudQueryInterface> request = CloudController::instance()->getTask(9000000001LL);
    QString label;
    bool hasCancel = false;
    // The callback acts on the progress dialog while run waits for it, reading its label and
    // pressing its button.
    testmodal::whenShown<ProgressDialog>([&](ProgressDialog* dialog) {
        // The server holds the request and never answers.
        QVERIFY(QTest::qWaitFor([this]() { return server.requests().size() == 1; }));
        label = dialog->labelText();
        const QList<QPushButton*> buttons = dialog->findChildren<QPushButton*>();
        // Exactly one button is expected, the cancel button; otherwise cancel() is called directly
        // so the case still ends, and the hasCancel check fails it afterwards.
        hasCancel = buttons.size() == 1;
        if (hasCancel)
            QTest::mouseClick(buttons.first(), Qt::LeftButton);
        else
            dialog->cancel();
    });
    runner->run(request, nullptr, "Задача");
    // label holds what the dialog showed at the moment cancel was pressed.
    QCOMPARE(label, QString("Подключение к облаку..."));
    QVERIFY(hasCancel);
    QTRY_VERIFY(!alive);
    QTRY_VERIFY(!request);
    // Cancelling does not resend: the server saw exactly one request.
    QCOMPARE(server.requests().size(), 1);
    // A cancel by the user is silent: no signal and no box, while runner and request are still
    // destroyed.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 0);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestCloudQueryObject::dialogShowsExchange()
{
    FakeCloudAnswer never;
    never.silent = true;
    server.enqueue(never);
    auto* runner = new CloudQueryObject;
    QPointer<CloudQueryObject> alive(runner);
    bool exchanging = false;
    testmodal::whenShown<ProgressDialog>([&](ProgressDialog* dialog) {
        // Once the body has gone out, the label says the data is being exchanged.
        exchanging = QTest::qWaitFor([dialog]() { return dialog->labelText() == QString("Обмен данными..."); });
        dialog->cancel();
    });
    // cancelTask(12) meets the silent answer, so the exchange label stays until the callback
    // cancels.
    runner->run(CloudController::instance()->cancelTask(12), nullptr, "Отмена задачи");
    QVERIFY(exchanging);
    QTRY_VERIFY(!alive);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestCloudQueryObject::stalledServerTimesOut_data()
{
    // dialog picks the run mode; accepts tells whether the server takes the connection and stays
    // silent, or the connect itself hangs.
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("accepts");
    QTest::newRow("windowless, request never answered") << false << true;
    QTest::newRow("dialog, request never answered") << true << true;
    // The connection itself hangs, as to a host that swallows the packets.
    QTest::newRow("windowless, connection hangs") << false << false;
}

void TestCloudQueryObject::stalledServerTimesOut()
{
    QFETCH(bool, dialog);
    QFETCH(bool, accepts);
    // Declared outside the branch so the hanging listener lives until the run ends.
    StuckListener stuck;
    if (accepts) {
        FakeCloudAnswer never;
        never.silent = true;
        server.enqueue(never);
    } else {
        // Without a hanging listener the row would test nothing: that is a failure here.
        QVERIFY2(stuck.start(), "no loopback listener could be made to hang");
        CloudController::instance()->setServer("http", stuck.address());
    }
    // A 300 ms time-out keeps each row short; the elapsed-time checks at the end bound it from
    // both sides.
    CloudController::instance()->setTransferTimeout(300);
    const QString text = QString("Ошибка сетевого подключения (%1)").arg(int(QNetworkReply::TimeoutError));
    QElapsedTimer clock;
    clock.start();
    if (!dialog) {
        // The row's own limit: a request the time-out does not end fails it after 5 s.
        const CloudOutcome outcome = runCloudQuery(CloudController::instance()->getKktList(), 5000);
        QVERIFY(outcome.reported);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.code, 0);
        QCOMPARE(outcome.message, text);
    } else {
        QWidget window;
        MessageBox::answerNext(QMessageBox::Ok);
        auto* runner = new CloudQueryObject(&window);
        QPointer<CloudQueryObject> alive(runner);
        bool shown = false;
        bool overdue = false;
        // The row's own limit: a dialog that the time-out does not end is cancelled here, so
        // that the row fails within seconds instead of waiting for the whole run's limit.
        testmodal::whenShown<ProgressDialog>([&](ProgressDialog* progress) {
            shown = true;
            // The timer is parented to the dialog, so it is dropped if the dialog closes first; it
            // fires only when the time-out failed to end the request.
            QTimer::singleShot(4000, progress, [&overdue, progress]() {
                overdue = true;
                progress->cancel();
            });
        });
        // Returns by itself once the time-out has ended the request.
        runner->run(CloudController::instance()->getKktList(), &window, "Список ККТ");
        QVERIFY2(!overdue, "the request was not ended by its time-out");
        QVERIFY(shown);
        const QList<MessageBox::Shown> boxes = MessageBox::shown();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(boxes[0].text, text);
        QTRY_VERIFY(!alive);
    }
    // At least 250 ms shows the failure waited for the time-out rather than ending at once; under
    // 4000 ms shows it ended before the row's own limit.
    QVERIFY(clock.elapsed() >= 250);
    QVERIFY(clock.elapsed() < 4000);
}

void TestCloudQueryObject::transferTimeoutCountsSilence()
{
    // The time-out is the longest silence, not the longest request: an answer that comes
    // after half the time-out is taken.
    FakeCloudAnswer slow = FakeCloudAnswer::ok("[]");
    // The answer comes 200 ms after the request, inside the 600 ms time-out.
    slow.delayMs = 200;
    server.enqueue(slow);
    CloudController::instance()->setTransferTimeout(600);
    // 5000 is this case's own limit on how long runCloudQuery waits.
    const CloudOutcome outcome = runCloudQuery(CloudController::instance()->getKktList(), 5000);
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.response, QByteArray("[]"));
}

namespace {

// The request of a row by the factory's name; the body is the same for every row.
CloudQueryInterface* requestNamed(const QString& name)
{
    CloudController* c = CloudController::instance();
    const QByteArray body = R"({"login":"ivan","task_type":"raw_registration"})";
    // Any name not listed, cancelTask among them, falls through to cancelTask(42); getKktList and
    // cancelTask take no body.
    return name == "addTask"                ? c->addTask(42, body)
           : name == "createKkt"            ? c->createKkt(body)
           : name == "inviteToOrganisation" ? c->inviteToOrganisation(5, body)
           : name == "createOrganisation"   ? c->createOrganisation(body)
           : name == "createAccount"        ? c->createAccount(body)
           : name == "getTasks"             ? c->getTasks(42, body)
           : name == "getKktList"           ? c->getKktList()
                                            : c->cancelTask(42);
}

} // namespace

void TestCloudQueryObject::lateAnswerToACreatingRequest_data()
{
    // creates is what query->creates() must report for that factory; dialog chooses runCloudQuery
    // or a CloudQueryObject with a window.
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("creates");
    QTest::addColumn<bool>("dialog");
    QTest::newRow("device task") << "addTask" << true << false;
    QTest::newRow("device task, dialog") << "addTask" << true << true;
    QTest::newRow("device") << "createKkt" << true << false;
    QTest::newRow("invitation") << "inviteToOrganisation" << true << false;
    QTest::newRow("organisation") << "createOrganisation" << true << false;
    QTest::newRow("account") << "createAccount" << true << false;
    // Requests that only read (a PATCH among them) stay a network error.
    QTest::newRow("task list") << "getTasks" << false << false;
    QTest::newRow("task list, dialog") << "getTasks" << false << true;
    QTest::newRow("device list") << "getKktList" << false << false;
}

void TestCloudQueryObject::lateAnswerToACreatingRequest()
{
    QFETCH(QString, request);
    QFETCH(bool, creates);
    QFETCH(bool, dialog);
    // The server does what it was asked, but answers after the client stopped waiting.
    FakeCloudAnswer late = FakeCloudAnswer::ok("17");
    // 1500 ms against a 300 ms time-out: the client gives up long before the answer, although the
    // server has already taken the request.
    late.delayMs = 1500;
    server.enqueue(late);
    CloudController::instance()->setTransferTimeout(300);
    CloudQueryInterface* query = requestNamed(request);
    // The table's creates column is checked against the request itself before running.
    QCOMPARE(query->creates(), creates);
    const int timeout = int(QNetworkReply::TimeoutError);
    // A creating request gets the uncertain-outcome text with the TimeoutError number; any other
    // gets the plain network-error text with the same number.
    const QString text = creates ? QString("Облачный сервис не ответил вовремя (%1): неизвестно, выполнен ли запрос.\n"
                                           "Прежде чем отправлять его снова, проверьте, что уже есть в облаке.")
                                       .arg(timeout)
                                 : QString("Ошибка сетевого подключения (%1)").arg(timeout);
    if (!dialog) {
        const CloudOutcome outcome = runCloudQuery(query, 5000);
        QVERIFY(outcome.reported);
        QVERIFY(!outcome.ok);
        QCOMPARE(outcome.code, 0);
        QCOMPARE(outcome.message, text);
        // outcome.unknown is set only for a creating request.
        QCOMPARE(outcome.unknown, creates);
    } else {
        QWidget window;
        MessageBox::answerNext(QMessageBox::Ok);
        auto* runner = new CloudQueryObject(&window);
        int unknown = 0;
        // outcomeUnknown must fire once for a creating request and never otherwise; the box is
        // then a Warning rather than Critical.
        connect(runner, &CloudQueryObject::outcomeUnknown, [&unknown]() { ++unknown; });
        runner->run(query, &window, "Регистрация ККТ");
        QCOMPARE(unknown, creates ? 1 : 0);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::lastShown().icon, creates ? QMessageBox::Warning : QMessageBox::Critical);
        QCOMPARE(MessageBox::lastShown().text, text);
    }
    // One request only: a timed-out request is not resent.
    QCOMPARE(server.requests().size(), 1);
}

namespace {

// Text expected when the user cancels a creating request after it has gone out.
const QString AbandonedText = "Ожидание ответа облачного сервиса прервано: неизвестно, выполнен ли запрос.\n"
                              "Прежде чем отправлять его снова, проверьте, что уже есть в облаке.";

} // namespace

void TestCloudQueryObject::unknownOutcomeIsRemembered_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("creates");
    QTest::newRow("device task") << "addTask" << false << true;
    QTest::newRow("device task, dialog") << "addTask" << true << true;
    QTest::newRow("account, dialog") << "createAccount" << true << true;
    QTest::newRow("device") << "createKkt" << false << true;
    QTest::newRow("organisation") << "createOrganisation" << false << true;
    QTest::newRow("invitation") << "inviteToOrganisation" << false << true;
    // Requests that only read or change keep today's behaviour: nothing to remember.
    QTest::newRow("task list") << "getTasks" << false << false;
    QTest::newRow("task cancel, dialog") << "cancelTask" << true << false;
}

void TestCloudQueryObject::unknownOutcomeIsRemembered()
{
    QFETCH(QString, request);
    QFETCH(bool, dialog);
    QFETCH(bool, creates);
    CloudUnknownOutcomes& unknown = CloudController::instance()->unknownOutcomes();
    CloudController::instance()->setTransferTimeout(300);
    // Runs one query to its end in either mode; in dialog mode the window and its runner live only
    // for this call, since run returns once the exchange is over.
    auto run = [dialog](CloudQueryInterface* query) {
        if (!dialog) {
            runCloudQuery(query, 5000);
            return;
        }
        QWidget window;
        (new CloudQueryObject(&window))->run(query, &window, "Облако");
    };

    // Answered after the client stopped waiting.
    FakeCloudAnswer late = FakeCloudAnswer::ok("17");
    late.delayMs = 1500;
    server.enqueue(late);
    CloudQueryInterface* first = requestNamed(request);
    // creation() gives the key under which unknownOutcomes records this request; the later
    // requests are built from the same name and body and must settle the same key.
    const CloudCreation key = first->creation();
    if (dialog)
        MessageBox::answerNext(QMessageBox::Ok);
    run(first);
    // Only a creating request that timed out is recorded as unknown.
    QCOMPARE(unknown.isUnknown(key), creates);
    if (!creates)
        return;

    // A failure of a later one leaves it unknown; its success settles it.
    server.enqueue(FakeCloudAnswer::withStatus(400, R"({"error":"нет"})"));
    if (dialog)
        MessageBox::answerNext(QMessageBox::Ok);
    run(requestNamed(request));
    QVERIFY(unknown.isUnknown(key));
    // A success settles it, so the key is cleared.
    server.enqueue(FakeCloudAnswer::ok("18"));
    run(requestNamed(request));
    QVERIFY(!unknown.isUnknown(key));
    // Three requests reached the server: the late one and the two that followed.
    QCOMPARE(server.requests().size(), 3);
}

void TestCloudQueryObject::cancelOfACreatingRequest_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("reachable");
    // unknown is whether cancelling must record the request as unknown, warn with AbandonedText
    // and emit outcomeUnknown.
    QTest::addColumn<bool>("unknown");
    QTest::newRow("creating, gone out") << "addTask" << true << true;
    // The connection is never made: nothing can have been done.
    QTest::newRow("creating, not gone out") << "addTask" << false << false;
    QTest::newRow("changing, gone out") << "cancelTask" << true << false;
}

void TestCloudQueryObject::cancelOfACreatingRequest()
{
    QFETCH(QString, request);
    QFETCH(bool, reachable);
    QFETCH(bool, unknown);
    StuckListener stuck;
    if (reachable) {
        FakeCloudAnswer never;
        never.silent = true;
        server.enqueue(never);
    } else {
        QVERIFY2(stuck.start(), "no loopback listener could be made to hang");
        CloudController::instance()->setServer("http", stuck.address());
    }
    QWidget window;
    auto* runner = new CloudQueryObject(&window);
    QPointer<CloudQueryObject> alive(runner);
    QSignalSpy finished(runner, &CloudQueryObject::finished);
    QSignalSpy failed(runner, &CloudQueryObject::error);
    QSignalSpy unsure(runner, &CloudQueryObject::outcomeUnknown);
    CloudQueryInterface* query = requestNamed(request);
    const CloudCreation key = query->creation();
    QString label;
    testmodal::whenShown<ProgressDialog>([&](ProgressDialog* dialog) {
        // When reachable, cancel only after the label shows the exchange text; when not, cancel
        // after 300 ms while still connecting.
        if (reachable) {
            (void)QTest::qWaitFor([dialog]() { return dialog->labelText() == QString("Обмен данными..."); }, 5000);
            // The server has it too: a request still on its way would reach the next case.
            (void)QTest::qWaitFor([this]() { return !server.requests().isEmpty(); }, 5000);
        } else
            QTest::qWait(300);
        label = dialog->labelText();
        // The only push button in the progress dialog is its cancel button.
        dialog->findChild<QPushButton*>()->click();
    });
    if (unknown)
        MessageBox::answerNext(QMessageBox::Ok);
    runner->run(query, &window, "Регистрация ККТ");
    QCOMPARE(label, reachable ? QString("Обмен данными...") : QString("Подключение к облаку..."));
    // outcomeUnknown fires only for a creating request that went out; finished and error never
    // fire on cancel.
    QCOMPARE(unsure.count(), unknown ? 1 : 0);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(failed.count(), 0);
    QCOMPARE(CloudController::instance()->unknownOutcomes().isUnknown(key), unknown);
    if (unknown) {
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
        QCOMPARE(MessageBox::lastShown().title, QString("Регистрация ККТ"));
        QCOMPARE(MessageBox::lastShown().text, AbandonedText);
    } else {
        QVERIFY(MessageBox::shown().isEmpty());
    }
    // Whatever the row, the runner ends itself once the dialog is gone.
    QTRY_VERIFY(!alive);
}

void TestCloudQueryObject::windowlessCreatingRequestGivenUp_data()
{
    // abandonAll picks how the request is given up: by deleting its owner, or through
    // PendingCloudQueries::abandonAll.
    QTest::addColumn<bool>("abandonAll");
    QTest::newRow("its window closed") << false;
    QTest::newRow("abandoned by its owner") << true;
}

void TestCloudQueryObject::windowlessCreatingRequestGivenUp()
{
    QFETCH(bool, abandonAll);
    FakeCloudAnswer never;
    never.silent = true;
    server.enqueue(never);
    auto* owner = new QObject;
    PendingCloudQueries pending;
    CloudQueryInterface* query = CloudController::instance()->createOrganisation(R"({"name":"Ромашка"})");
    QPointer<CloudQueryInterface> request(query);
    const CloudCreation key = query->creation();
    // pending.start ties the runner to owner; the case still calls run itself.
    CloudQueryObject* runner = pending.start(owner, query);
    QSignalSpy connected(runner, &CloudQueryObject::connected);
    int reports = 0;
    connect(runner, &CloudQueryObject::finished, [&reports]() { ++reports; });
    connect(runner, &CloudQueryObject::error, [&reports]() { ++reports; });
    runner->run(query);
    // Waiting for connected and then for the server's copy makes sure the request has gone out
    // before it is given up.
    QTRY_COMPARE(connected.count(), 1);
    // A request an earlier case gave up may still reach the server after it was cleared:
    // only this request counts.
    const auto sentHere = [this]() {
        int count = 0;
        for (const FakeCloudRequest& request : server.requests())
            count += request.body.contains(QByteArray("Ромашка")) ? 1 : 0;
        return count;
    };
    QTRY_COMPARE(sentHere(), 1);
    if (abandonAll)
        pending.abandonAll();
    else
        delete owner;
    QTRY_VERIFY(!request);
    // In the abandonAll row owner outlives the request and is freed only here.
    if (abandonAll)
        delete owner;
    // Nobody hears of it, but the program does not forget that it may have been done.
    QCOMPARE(reports, 0);
    // The runner goes silently, yet a creating request that reached the server is still recorded
    // as unknown.
    QVERIFY(CloudController::instance()->unknownOutcomes().isUnknown(key));
}

void TestCloudQueryObject::lostAnswerToACreatingRequest_data()
{
    using Loss = FakeCloudAnswer::Loss;
    QTest::addColumn<QString>("request");
    QTest::addColumn<int>("loss");
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // Each creating row expects lostAnswerText for its loss; code is 0 for a dropped connection
    // and the gateway's status for 502 and 504.
    QTest::newRow("device task, closed") << "addTask" << int(Loss::Closed) << false << false << 0
                                         << lostAnswerText(Loss::Closed);
    QTest::newRow("device, reset") << "createKkt" << int(Loss::Reset) << false << false << 0
                                   << lostAnswerText(Loss::Reset);
    QTest::newRow("organisation, 504") << "createOrganisation" << int(Loss::GatewayTimeout) << false << false << 504
                                       << lostAnswerText(Loss::GatewayTimeout);
    QTest::newRow("invitation, 502, dialog")
        << "inviteToOrganisation" << int(Loss::BadGateway) << true << false << 502 << lostAnswerText(Loss::BadGateway);
    QTest::newRow("account, closed, dialog")
        << "createAccount" << int(Loss::Closed) << true << false << 0 << lostAnswerText(Loss::Closed);
    // A request that creates nothing keeps today's path: the platform sends it again on a
    // closed connection, and a gateway's page is an error like any other.
    QTest::newRow("task list, closed") << "getTasks" << int(Loss::Closed) << false << true << 200 << "";
    QTest::newRow("task list, 504") << "getTasks" << int(Loss::GatewayTimeout) << false << false << 504
                                    << "Неизвестная ошибка";
}

void TestCloudQueryObject::lostAnswerToACreatingRequest()
{
    QFETCH(QString, request);
    QFETCH(int, loss);
    QFETCH(bool, dialog);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(QString, text);
    // The server does what it is asked and the answer is lost; the same request sent again
    // would be answered.
    server.enqueue(FakeCloudAnswer::lost(FakeCloudAnswer::Loss(loss)));
    server.enqueue(FakeCloudAnswer::ok("17"));
    CloudQueryInterface* query = requestNamed(request);
    const bool creates = query->creates();
    const CloudCreation key = query->creation();
    if (!dialog) {
        const CloudOutcome outcome = runCloudQuery(query, 5000);
        QVERIFY(outcome.reported);
        QCOMPARE(outcome.ok, ok);
        QCOMPARE(outcome.code, code);
        QCOMPARE(outcome.message, text);
        QCOMPARE(outcome.unknown, creates);
    } else {
        QWidget window;
        MessageBox::answerNext(QMessageBox::Ok);
        auto* runner = new CloudQueryObject(&window);
        QSignalSpy unsure(runner, &CloudQueryObject::outcomeUnknown);
        runner->run(query, &window, "Облако");
        QCOMPARE(unsure.count(), 1);
        QCOMPARE(MessageBox::shown().size(), 1);
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
        QCOMPARE(MessageBox::lastShown().text, text);
    }
    // Two requests only when the request was resent and succeeded, as in the task-list closed row;
    // otherwise the lost answer ends it.
    QCOMPARE(server.requests().size(), ok ? 2 : 1);
    // Only a creating request is left recorded as unknown after its answer is lost.
    QCOMPARE(CloudController::instance()->unknownOutcomes().isUnknown(key), creates);
}

void TestCloudQueryObject::creatingRequestNotSentIsAFailure_data()
{
    QTest::addColumn<QString>("how");
    // error is the QNetworkReply code expected in the message.
    QTest::addColumn<int>("error");
    QTest::newRow("connection refused") << "refused" << int(QNetworkReply::ConnectionRefusedError);
    QTest::newRow("certificate refused") << "tls" << int(QNetworkReply::SslHandshakeFailedError);
    // The connection is never made, and the time-out ends the wait for it.
    QTest::newRow("connection hangs") << "hangs" << int(QNetworkReply::TimeoutError);
}

void TestCloudQueryObject::creatingRequestNotSentIsAFailure()
{
    QFETCH(QString, how);
    QFETCH(int, error);
    const bool tls = how == "tls";
    // Held in a unique_ptr so the TLS server, made only in its row, outlives the run and its
    // request record can be checked at the end.
    std::unique_ptr<FakeCloudServer> stranger;
    // Declared here so a hanging listener outlives the run in its row.
    StuckListener stuck;
    if (how == "hangs") {
        QVERIFY2(stuck.start(), "no loopback listener could be made to hang");
        CloudController::instance()->setServer("http", stuck.address());
        CloudController::instance()->setTransferTimeout(300);
    } else if (tls) {
        QString error;
        const FakeCloudServer::Certificate unknown = FakeCloudServer::makeCertificate(&error);
        QVERIFY2(!unknown.isNull(), qPrintable(error));
        stranger = std::make_unique<FakeCloudServer>(FakeCloudServer::Transport::Tls, unknown);
        QVERIFY(stranger->start() != 0);
        stranger->setHandler([](const FakeCloudRequest&) { return FakeCloudAnswer::ok("17"); });
        CloudController::instance()->setServer("https", stranger->hostPort());
    } else {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        CloudController::instance()->setServer("http", QString("127.0.0.1:%1").arg(port));
    }
    CloudQueryInterface* query = requestNamed("addTask");
    const CloudCreation key = query->creation();
    const CloudOutcome outcome = runCloudQuery(query, 5000);
    QVERIFY(outcome.reported);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.code, 0);
    QCOMPARE(outcome.message, QString("Ошибка сетевого подключения (%1)").arg(error));
    // The request never left the client, so its outcome is known to be a failure: not unknown and
    // not recorded.
    QVERIFY(!outcome.unknown);
    QVERIFY(!CloudController::instance()->unknownOutcomes().isUnknown(key));
    // In the TLS row the untrusted server must have received nothing.
    if (stranger)
        QVERIFY(stranger->requests().isEmpty());
}

void TestCloudQueryObject::creatingRequestOnANewConnection()
{
    // A kept-alive connection may have been closed by the server meanwhile, and a request that
    // is not sent twice would then end unknown; one that creates something opens its own.
    server.setHandler([](const FakeCloudRequest&) { return FakeCloudAnswer::ok("17"); });
    CloudController* c = CloudController::instance();
    QVERIFY(runCloudQuery(c->getKktList()).ok);
    QVERIFY(runCloudQuery(c->addTask(42, R"({"task_type":"raw_registration"})")).ok);
    QVERIFY(runCloudQuery(c->getKktList()).ok);
    const QList<FakeCloudRequest> seen = server.requests();
    QCOMPARE(seen.size(), 3);
    // connection identifies the TCP connection a request arrived on; the creating addTask must use
    // a different one from the first read.
    QVERIFY(seen[1].connection != seen[0].connection);
    // The others keep sharing theirs.
    QCOMPARE(seen[2].connection, seen[0].connection);
}

void TestCloudQueryObject::dateTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    // Six fractional digits and a zone are required; the fraction is cut to milliseconds, and an
    // offset is kept as OffsetFromUTC.
    QTest::newRow("offset") << "2021-03-04T10:20:30.123456+03:00"
                            << QDateTime(QDate(2021, 3, 4), QTime(10, 20, 30, 123), Qt::OffsetFromUTC, 3 * 3600);
    // .123999 gives 123 ms, not 124: the extra digits are dropped, not rounded.
    QTest::newRow("utc truncated") << "2021-03-04T10:20:30.123999Z"
                                   << QDateTime(QDate(2021, 3, 4), QTime(10, 20, 30, 123), Qt::UTC);
    // No fraction, only three digits, no zone, an empty string or malformed text each give an
    // invalid QDateTime.
    QTest::newRow("no fraction") << "2021-03-04T10:20:30Z" << QDateTime();
    QTest::newRow("three digits") << "2021-03-04T10:20:30.123Z" << QDateTime();
    QTest::newRow("no zone") << "2021-03-04T10:20:30.123456" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
    QTest::newRow("garbage") << "x.123456y" << QDateTime();
}

void TestCloudQueryObject::dateTimes()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    const QDateTime value = cloudDateTime(text);
    // Validity must match first; an invalid result passes the row with no further checks.
    QCOMPARE(value.isValid(), expected.isValid());
    if (expected.isValid()) {
        QCOMPARE(value, expected);
        // QDateTime equality compares instants only, so the offset is checked separately to show
        // the zone was kept.
        QCOMPARE(value.offsetFromUtc(), expected.offsetFromUtc());
        QCOMPARE(value.time().msec(), 123);
    }
}

VELMORA_TEST_GUI_MAIN(TestCloudQueryObject)
#include "tst_cloudqueryobject.moc"
