/*
 * Checks every request factory of the cloud controller against a fake HTTP server it starts
 * itself. The endpoints() table lists, for each factory, how to call it and the verb, path, query
 * and body the server must receive. Each test creates requests through the controller singleton,
 * runs them with runCloudQuery and reads what the server recorded. Because the singleton keeps its
 * server, credentials and timeout between tests, init() resets them before each one, and tests
 * that change the settings store put things back before they return.
 */
#include "cloud/cloudcontroller.h"
#include "cloudtest.h"
#include "core/logging.h"
#include "fakecloudserver.h"
#include "testenv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSettings>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// Ids beyond 32 bits: a factory that cut them would send another path.
constexpr qint64 Big = 9000000001LL;
// Holds non-ASCII text, so the comparisons of bodies show the UTF-8 bytes reach the wire
// unchanged.
const QByteArray Payload = R"({"k":"значение"})";

// One row of the factory table; the everyFactory, creatingRequestsSayWhatTheyMake and initTestCase
// tests all walk it.
struct Endpoint {
    const char* name;
    // Calls one factory on the given controller; everyFactory checks that the request it returns
    // has that controller as its parent.
    std::function<CloudQueryInterface*(CloudController*)> make;
    // The method the fake server must record, compared byte for byte.
    QByteArray verb;
    QString path;
    QString query;   // empty: no "?"
    // GET and DELETE rows expect no body, and PATCH factories that take no payload expect "{}".
    QByteArray body; // what goes on the wire
};

// Built once, on first call, and kept for the life of the process, so data rows and test bodies
// index the same vector. The expand arguments trace the mapping tested in expandQuery: getKkt(Big,
// 1) gives "expand=info", getOrganisationAccounts(Big, 2) gives "expand=object",
// getOrganisationList(3) gives "expand=full", and getAllInvites(Big, 0) and getKktAccounts(Big, 4)
// give no query at all.
const std::vector<Endpoint>& endpoints()
{
    using C = CloudController;
    static const std::vector<Endpoint> list = {
        {"getKktList", [](C* c) { return c->getKktList(); }, "GET", "/api/kkt", "", ""},
        {"createKkt", [](C* c) { return c->createKkt(Payload); }, "POST", "/api/kkt", "", Payload},
        {"generateInitToken", [](C* c) { return c->generateInitToken(Big); }, "PATCH",
         "/api/kkt/9000000001/generate_init_token", "", "{}"},
        {"addTask", [](C* c) { return c->addTask(Big, Payload); }, "PATCH", "/api/kkt/9000000001/add_task", "",
         Payload},
        {"deleteKkt", [](C* c) { return c->deleteKkt(Big); }, "DELETE", "/api/kkt/9000000001", "", ""},
        {"getTasks", [](C* c) { return c->getTasks(Big, Payload); }, "PATCH", "/api/kkt/9000000001/get_tasks", "",
         Payload},
        {"getKkt", [](C* c) { return c->getKkt(Big, 1); }, "GET", "/api/kkt/9000000001", "expand=info", ""},
        {"getKktInfo", [](C* c) { return c->getKktInfo(Big); }, "GET", "/api/kkt/9000000001/info", "", ""},
        {"createAccount", [](C* c) { return c->createAccount(Payload); }, "POST", "/api/account", "", Payload},
        {"getCurrentAccount", [](C* c) { return c->getCurrentAccount(1); }, "GET", "/api/account/current",
         "expand=info", ""},
        {"getOrganisationPermissions", [](C* c) { return c->getOrganisationPermissions(Big, Payload); }, "PATCH",
         "/api/account/9000000001/get_organisation_permissions", "", Payload},
        {"getKktPermissions", [](C* c) { return c->getKktPermissions(Big, Payload); }, "PATCH",
         "/api/account/9000000001/get_kkt_permissions", "", Payload},
        {"grantOrganisation", [](C* c) { return c->grantOrganisation(Big, Payload); }, "PATCH",
         "/api/account/9000000001/grant_organisation", "", Payload},
        {"revokeOrganisation", [](C* c) { return c->revokeOrganisation(Big, Payload); }, "PATCH",
         "/api/account/9000000001/revoke_organisation", "", Payload},
        {"revokeOrganisationAll", [](C* c) { return c->revokeOrganisationAll(Big, Payload); }, "PATCH",
         "/api/account/9000000001/revoke_organisation_all", "", Payload},
        {"updateAccountInfo", [](C* c) { return c->updateAccountInfo(Big, Payload); }, "PATCH",
         "/api/account/9000000001/info", "", Payload},
        {"getOrganisationList", [](C* c) { return c->getOrganisationList(3); }, "GET", "/api/organisation",
         "expand=full", ""},
        {"createOrganisation", [](C* c) { return c->createOrganisation(Payload); }, "POST", "/api/organisation", "",
         Payload},
        {"replaceOrganisation", [](C* c) { return c->replaceOrganisation(Big, Payload); }, "PUT",
         "/api/organisation/9000000001", "", Payload},
        {"updateOrganisationInfo", [](C* c) { return c->updateOrganisationInfo(Big, Payload); }, "PATCH",
         "/api/organisation/9000000001/info", "", Payload},
        {"deleteOrganisation", [](C* c) { return c->deleteOrganisation(Big); }, "DELETE",
         "/api/organisation/9000000001", "", ""},
        {"getOrganisation", [](C* c) { return c->getOrganisation(Big); }, "GET", "/api/organisation/9000000001", "",
         ""},
        {"getOrganisationInfo", [](C* c) { return c->getOrganisationInfo(Big); }, "GET",
         "/api/organisation/9000000001/info", "", ""},
        {"getOrganisationPermissionList", [](C* c) { return c->getOrganisationPermissionList(); }, "GET",
         "/api/info/permissions_organisation", "", ""},
        {"getOrganisationAccounts", [](C* c) { return c->getOrganisationAccounts(Big, 2); }, "PATCH",
         "/api/organisation/9000000001/get_accounts", "expand=object", "{}"},
        {"inviteToOrganisation", [](C* c) { return c->inviteToOrganisation(Big, Payload); }, "PATCH",
         "/api/organisation/9000000001/invite", "", Payload},
        {"getAllInvites", [](C* c) { return c->getAllInvites(Big, 0); }, "PATCH",
         "/api/organisation/9000000001/get_all_invites", "", "{}"},
        {"getActiveInvites", [](C* c) { return c->getActiveInvites(Big, 2); }, "PATCH",
         "/api/organisation/9000000001/get_active_invites", "expand=object", "{}"},
        {"revokeInvite", [](C* c) { return c->revokeInvite(Big, Payload); }, "PATCH",
         "/api/organisation/9000000001/revoke_invite", "", Payload},
        {"getKktAccounts", [](C* c) { return c->getKktAccounts(Big, 4); }, "PATCH", "/api/kkt/9000000001/get_accounts",
         "", "{}"},
        {"getKktPermissionList", [](C* c) { return c->getKktPermissionList(); }, "GET", "/api/info/permissions_kkt", "",
         ""},
        {"grantKkt", [](C* c) { return c->grantKkt(Big, Payload); }, "PATCH", "/api/account/9000000001/grant_kkt", "",
         Payload},
        {"revokeKkt", [](C* c) { return c->revokeKkt(Big, Payload); }, "PATCH", "/api/account/9000000001/revoke_kkt",
         "", Payload},
        {"updateKktInfo", [](C* c) { return c->updateKktInfo(Big, Payload); }, "PATCH", "/api/kkt/9000000001/info", "",
         Payload},
        {"cancelAllTasks", [](C* c) { return c->cancelAllTasks(Big); }, "PATCH", "/api/kkt/9000000001/cancel_all_tasks",
         "", "{}"},
        {"getTaskResult", [](C* c) { return c->getTaskResult(42); }, "PATCH", "/api/task/42/get_result", "", "{}"},
        {"getTaskBody", [](C* c) { return c->getTaskBody(Big); }, "GET", "/api/task/9000000001/body", "", ""},
        {"getTask", [](C* c) { return c->getTask(42); }, "GET", "/api/task/42", "", ""},
        {"getTaskRequest", [](C* c) { return c->getTaskRequest(Big); }, "PATCH", "/api/task/9000000001/get_request", "",
         "{}"},
        {"cancelTask", [](C* c) { return c->cancelTask(Big); }, "PATCH", "/api/task/9000000001/cancel", "", "{}"},
    };
    return list;
}

// Builds the Authorization value the server must see: "Basic " followed by the Base64 of the UTF-8
// bytes of login, a colon and password. A colon inside the password is encoded as it stands, with
// no escaping.
QByteArray basic(const QString& login, const QString& password)
{
    return "Basic " + (login + ":" + password).toUtf8().toBase64();
}

} // namespace

class TestCloudController : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyFactory_data();
    void everyFactory();
    void expandQuery_data();
    void expandQuery();
    void emptyCredentials();
    void credentialsTakeEffectForLaterRequests();
    void creatingDoesNotSend();
    void creatingRequestsSayWhatTheyMake();
    void getAndDeleteSendNoBody();
    void serverSetting();
    void timeoutSetting_data();
    void timeoutSetting();
    void credentialsNeverLogged();

private:
    // Stays up for the whole test case; init() empties its record of requests and gives it a
    // default handler before each test.
    FakeCloudServer server;
};

void TestCloudController::initTestCase()
{
    // QSettings() with no arguments finds its store through these two names, so they must be set
    // before any test reads or writes the cloud settings.
    QCoreApplication::setOrganizationName("Velmora Engineering");
    QCoreApplication::setApplicationName("Velmora Service");
    // start() returns zero on failure, and nothing after it could reach the server.
    QVERIFY(server.start() != 0);
    // Pins the table to forty rows, so a row dropped from it or added to it shows up here.
    QCOMPARE(int(endpoints().size()), 40);
}

void TestCloudController::init()
{
    server.clear();
    // By default every request gets status 200 with the body "true", which everyFactory compares
    // against.
    server.setHandler([](const FakeCloudRequest&) { return FakeCloudAnswer::ok("true"); });
    CloudController::instance()->setServer("http", server.hostPort());
    // Non-ASCII login and a password containing a colon, so the encoding in basic() is exercised
    // on each factory.
    CloudController::instance()->setCredentials("Пользователь", "p@ss:word");
}

void TestCloudController::everyFactory_data()
{
    QTest::addColumn<int>("index");
    // One data row per table entry, named after the factory, carrying only its index into
    // endpoints().
    for (int i = 0; i < int(endpoints().size()); ++i)
        QTest::newRow(endpoints()[size_t(i)].name) << i;
}

void TestCloudController::everyFactory()
{
    QFETCH(int, index);
    const Endpoint& e = endpoints()[size_t(index)];
    CloudController* controller = CloudController::instance();
    CloudQueryInterface* request = e.make(controller);
    QVERIFY(request);
    // Before it runs, a request belongs to the controller.
    QCOMPARE(request->parent(), controller);
    // Whether the URL has a query at all is checked before sending, so an empty query string is
    // told apart from none.
    QCOMPARE(request->url().hasQuery(), !e.query.isEmpty());

    const CloudOutcome outcome = runCloudQuery(request);
    QVERIFY(outcome.ok);
    QCOMPARE(outcome.code, 200);
    QCOMPARE(outcome.response, QByteArray("true"));

    const QList<FakeCloudRequest> seen = server.requests();
    // Exactly one request reaches the server, so a factory that retried or sent twice fails here.
    QCOMPARE(seen.size(), 1);
    const FakeCloudRequest& r = seen.first();
    QCOMPARE(r.verb, e.verb);
    QCOMPARE(r.path, e.path);
    // The server records whether a "?" was present separately from the query text, so "path?" with
    // nothing after it fails.
    QCOMPARE(r.hasQuery, !e.query.isEmpty());
    QCOMPARE(r.query, e.query);
    QCOMPARE(r.body, e.body);
    QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(r.header("accept"), QByteArray("application/json"));
    // Besides the value, the name itself must appear spelled in lower case among the names the
    // server received.
    QVERIFY(r.headerNames().contains("accept"));
    // Account creation is the one request sent without credentials; every other factory carries
    // the header built from init()'s login and password.
    if (QByteArray(e.name) == "createAccount") {
        QVERIFY(!r.hasHeader("Authorization"));
    } else {
        QCOMPARE(r.header("Authorization"), basic("Пользователь", "p@ss:word"));
    }
}

void TestCloudController::expandQuery_data()
{
    // Rows 0 to 3 are the four known expand levels; 4 and -1 lie outside them and must give no
    // query, as 0 does.
    QTest::addColumn<int>("expand");
    QTest::addColumn<QString>("query");
    QTest::newRow("0") << 0 << "";
    QTest::newRow("1") << 1 << "expand=info";
    QTest::newRow("2") << 2 << "expand=object";
    QTest::newRow("3") << 3 << "expand=full";
    QTest::newRow("4") << 4 << "";
    QTest::newRow("-1") << -1 << "";
}

void TestCloudController::expandQuery()
{
    QFETCH(int, expand);
    QFETCH(QString, query);
    // The free function and the URL of a real request must agree, so a factory that builds its
    // query some other way fails here.
    QCOMPARE(cloudExpandQuery(expand), query);
    CloudQueryInterface* request = CloudController::instance()->getCurrentAccount(expand);
    const QString url = request->url().toString();
    QCOMPARE(
        url,
        QString("http://%1/api/account/current%2").arg(server.hostPort(), query.isEmpty() ? QString() : "?" + query));
    // The request is never run, so the test ends it itself.
    delete request;
}

void TestCloudController::emptyCredentials()
{
    // Even with both credentials empty the header is still sent with the Basic scheme, not left
    // out.
    CloudController::instance()->setCredentials(QString(), QString());
    QVERIFY(runCloudQuery(CloudController::instance()->getKktList()).ok);
    QCOMPARE(server.lastRequest().header("Authorization"), QByteArray("Basic Og=="));
}

void TestCloudController::credentialsTakeEffectForLaterRequests()
{
    CloudController* controller = CloudController::instance();
    controller->setCredentials("first", "one");
    // Each request takes the credentials the controller has when it is created; setting new ones
    // afterwards does not reach requests made before.
    CloudQueryInterface* before = controller->getTask(1);
    controller->setCredentials("second", "two");
    CloudQueryInterface* after = controller->getTask(2);
    QCOMPARE(before->authorization(), basic("first", "one"));
    QCOMPARE(after->authorization(), basic("second", "two"));

    // Running them in the reverse order of creation shows that the header follows the request, not
    // the order of sending.
    QVERIFY(runCloudQuery(after).ok);
    QVERIFY(runCloudQuery(before).ok);
    const QList<FakeCloudRequest> seen = server.requests();
    QCOMPARE(seen.size(), 2);
    QCOMPARE(seen[0].path, QString("/api/task/2"));
    QCOMPARE(seen[0].header("Authorization"), basic("second", "two"));
    QCOMPARE(seen[1].path, QString("/api/task/1"));
    QCOMPARE(seen[1].header("Authorization"), basic("first", "one"));
}

void TestCloudController::creatingDoesNotSend()
{
    // The QPointer turns null if the request is deleted, so the check below shows that creating it
    // neither sent it nor ended it.
    QPointer<CloudQueryInterface> idle = CloudController::instance()->cancelTask(7);
    // The server sees only this request, not the idle one made before it.
    QVERIFY(runCloudQuery(CloudController::instance()->getTask(8)).ok);
    const QList<FakeCloudRequest> seen = server.requests();
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].path, QString("/api/task/8"));
    // An unstarted request stays with the controller.
    QVERIFY(idle);
    QCOMPARE(idle->parent(), CloudController::instance());
    delete idle.data();
}

void TestCloudController::creatingRequestsSayWhatTheyMake()
{
    using Kind = CloudCreation::Kind;
    CloudController* c = CloudController::instance();
    // Hex SHA-256 of the payload, the detail expected for the three creating requests whose body
    // is hashed.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(Payload, QCryptographicHash::Sha256).toHex());
    // Only these five factories create something; CloudCreation for any name not in the map comes
    // from QMap::value as a default-constructed, null value.
    const QMap<QByteArray, CloudCreation> creating = {
        {"createKkt", {Kind::Device, QString(), digest}},
        {"addTask", {Kind::DeviceTask, "9000000001", QString()}},
        {"createAccount", {Kind::Account, QString(), QString()}},
        {"createOrganisation", {Kind::Organisation, QString(), digest}},
        {"inviteToOrganisation", {Kind::Invitation, "9000000001", digest}},
    };
    for (const Endpoint& e : endpoints()) {
        // unique_ptr ends each request, since none of them is run.
        std::unique_ptr<CloudQueryInterface> request(e.make(c));
        // For rows absent from the map this is the null CloudCreation, and creates() must then be
        // false.
        const CloudCreation expected = creating.value(e.name);
        QVERIFY2(request->creation() == expected, e.name);
        QCOMPARE(request->creates(), !expected.isNull());
    }

    // The task type and the login come from the bodies the endpoints take; an account's key
    // holds nothing of its password.
    std::unique_ptr<CloudQueryInterface> task(c->addTask(Big, R"({"body":"AAE=","task_type":"raw_registration"})"));
    // The key of a device task is the device id plus the task_type read from the body.
    QVERIFY(task->creation() == CloudCreation::deviceTask(Big, QString("raw_registration")));
    std::unique_ptr<CloudQueryInterface> account(
        c->createAccount(R"({"email":"i@example.ru","login":"Иван","password":"секрет"})"));
    // An account's key is the login taken from the body.
    QVERIFY(account->creation() == CloudCreation::account(QString("Иван")));
    // The detail stays empty, so nothing derived from the password is kept in the key.
    QCOMPARE(account->creation().detail, QString());
    // Bodies of another form give an empty type or login, never a crash.
    for (const QByteArray& odd : {QByteArray("not json"), QByteArray("[1]"), QByteArray(R"({"login":5})"),
                                  QByteArray(R"({"task_type":null})"), QByteArray()}) {
        std::unique_ptr<CloudQueryInterface> a(c->createAccount(odd));
        QVERIFY(a->creation() == CloudCreation::account(QString()));
        std::unique_ptr<CloudQueryInterface> t(c->addTask(1, odd));
        QVERIFY(t->creation() == CloudCreation::deviceTask(1, QString()));
    }
    // Two invitations to one organisation differ by what they carry; one device's tasks differ
    // from another's.
    std::unique_ptr<CloudQueryInterface> first(c->inviteToOrganisation(5, R"({"email":"a@example.ru"})"));
    std::unique_ptr<CloudQueryInterface> second(c->inviteToOrganisation(5, R"({"email":"b@example.ru"})"));
    // Same organisation, different e-mail: the digests of the two bodies differ, so the keys
    // differ.
    QVERIFY(!(first->creation() == second->creation()));
    QVERIFY(!(CloudCreation::deviceTask(1, QString("raw_registration"))
              == CloudCreation::deviceTask(2, QString("raw_registration"))));
}

void TestCloudController::getAndDeleteSendNoBody()
{
    CloudController* controller = CloudController::instance();
    // One GET and one DELETE, each given a body that must not be sent.
    for (CloudQueryInterface* request : {controller->getKktList(), controller->deleteKkt(3)}) {
        request->setBody("{\"ignored\":1}");
        QVERIFY(runCloudQuery(request).ok);
        QCOMPARE(server.lastRequest().body, QByteArray());
        // Either no Content-Length header or one of zero is accepted.
        QVERIFY(server.lastRequest().header("Content-Length").isEmpty()
                || server.lastRequest().header("Content-Length") == "0");
    }
}

void TestCloudController::serverSetting()
{
    CloudController* controller = CloudController::instance();
    // With no host in the settings store, the configured host falls back to the default.
    QCOMPARE(CloudController::configuredHost(), CloudController::defaultHost());
    QSettings().setValue("cloud-settings/host", server.hostPort());
    // The flag chooses the scheme: true gives "http", false gives "https", as the next checks
    // show.
    controller->setServerFromSettings(true);
    QCOMPARE(controller->scheme(), QString("http"));
    QCOMPARE(controller->host(), server.hostPort());
    // The controller now reaches the fake server through the host read from the settings.
    QVERIFY(runCloudQuery(controller->getKktList()).ok);
    controller->setServerFromSettings(false);
    QCOMPARE(controller->scheme(), QString("https"));
    // Removing the key brings configuredHost back to the default, so later tests start from an
    // unset host.
    QSettings().remove("cloud-settings/host");
    QCOMPARE(CloudController::configuredHost(), CloudController::defaultHost());

    // A server setting with user information never puts a password into a URL: the
    // request fails without reaching anyone.
    const int sent = server.requests().size();
    // A login and password placed before the host; the request must fail with code 0 instead of
    // sending them.
    controller->setServer("http", "user:secret@" + server.hostPort());
    const CloudOutcome outcome = runCloudQuery(controller->getKktList());
    QVERIFY(outcome.reported);
    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.code, 0);
    QCOMPARE(server.requests().size(), sent);
}

void TestCloudController::timeoutSetting_data()
{
    // Settings rows are strings, as the settings store holds them; an invalid QVariant stands for
    // the key being absent.
    QTest::addColumn<QVariant>("seconds");
    QTest::addColumn<int>("ms");
    const int standard = CloudController::DefaultTransferTimeout;
    // Accepted values run from 1 to 86400 seconds after surrounding blanks are trimmed, and are
    // multiplied by 1000: " 12 " gives 12000. Zero, negatives, values over a day, values beyond
    // int and text all fall back to the default.
    QTest::newRow("unset") << QVariant() << standard;
    QTest::newRow("5 s") << QVariant("5") << 5000;
    QTest::newRow("a day") << QVariant("86400") << 86400000;
    QTest::newRow("blanks") << QVariant(" 12 ") << 12000;
    QTest::newRow("zero") << QVariant("0") << standard;
    QTest::newRow("negative") << QVariant("-3") << standard;
    QTest::newRow("beyond a day") << QVariant("86401") << standard;
    QTest::newRow("beyond int") << QVariant("99999999999") << standard;
    QTest::newRow("not a number") << QVariant("soon") << standard;
}

void TestCloudController::timeoutSetting()
{
    QFETCH(QVariant, seconds);
    QFETCH(int, ms);
    // The key is removed for the unset row, so a value left by an earlier row cannot leak in.
    if (seconds.isValid())
        QSettings().setValue("cloud-settings/timeout", seconds);
    else
        QSettings().remove("cloud-settings/timeout");
    CloudController* controller = CloudController::instance();
    QCOMPARE(CloudController::configuredTransferTimeout(), ms);
    // Start-up takes it with the server, and every later request carries it.
    controller->setTransferTimeout(1);
    controller->setServerFromSettings(true);
    QCOMPARE(controller->transferTimeout(), ms);
    CloudQueryInterface* request = controller->getKktList();
    // Each request copies the controller's timeout when it is created.
    QCOMPARE(request->transferTimeout(), ms);
    delete request;
    QSettings().remove("cloud-settings/timeout");
    // setServerFromSettings(true) left the default host in place, so the fake server is restored
    // for the tests that follow.
    controller->setServer("http", server.hostPort());
}

void TestCloudController::credentialsNeverLogged()
{
    const QString path = testenv::root() + "/cloud.log";
    // Logs to a file under the test root so it can be read back once closed.
    QVERIFY(velmora::log::open(path, {1 << 20, 2, false}));
    // Verbose, so that anything the request path might log about the credentials would reach the
    // file.
    velmora::log::setMaxSeverity(velmora::log::Severity::Verbose);

    CloudController* controller = CloudController::instance();
    controller->setServer("http", server.hostPort());
    controller->setCredentials("login-name", "very-secret-password");
    // Only this one answer is a 400, with an "error" field the runner turns into the message
    // checked below.
    server.enqueue(FakeCloudAnswer::withStatus(400, R"({"error":"плохо"})"));
    const CloudOutcome outcome = runCloudQuery(controller->getCurrentAccount(1));
    QCOMPARE(outcome.code, 400);
    QCOMPARE(outcome.message, QString("плохо"));

    velmora::log::setMaxSeverity(velmora::log::Severity::None);
    // Closes the log before reading, so all of it is on disk.
    velmora::log::close();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray log = file.readAll();
    // The failure is logged; the warning about plain HTTP too; the credentials are not.
    QVERIFY2(log.contains("expand=info"), log.constData());
    QVERIFY2(log.contains("http code: 400"), log.constData());
    QVERIFY2(log.contains("unencrypted"), log.constData());
    QVERIFY(!log.contains("very-secret-password"));
    // mid(6) drops "Basic " and looks for the encoded credentials alone, which would appear if the
    // header value were logged.
    QVERIFY(!log.contains(basic("login-name", "very-secret-password").mid(6)));
    QVERIFY(!log.contains("Authorization"));
}

VELMORA_TEST_GUILESS_MAIN(TestCloudController)
#include "tst_cloudcontroller.moc"
