/*
 * Tests the provider that loads a device's record, task list and task results from the cloud and
 * stores configuration and state in the device profile. serve() answers the device GET, the
 * get_tasks PATCH and per-task get_result and get_request paths from fixed bodies; initTestCase
 * builds a temporary store with one org and devices 3 and 4, and init empties the profile table so
 * each test starts from an unsaved profile. queryState asks for the device record and then the
 * task list; queryConfig asks only for the task list, picks configuration and state candidates and
 * fetches their data. Tests check the signals, the exact requests the server saw, and the profile
 * rows read back from the store.
 */
#include "cloud/cloudqueryrunner.h"
#include "cloud/ui/cloudtasklist.h"
#include "cloud/ui/devicedataprovider.h"
#include "cloudtasktest.h"
#include "shiftfixtures.h"
#include "store/bommanager.h"
#include "store/bomprofile.h"
#include "storetest.h"
#include "testenv.h"

#include <QNetworkReply>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace cloudtest;

using shiftfixtures::tlv;

namespace {

// A device-context blob with every field, the three the stored state leaves out included.
QByteArray fullContext()
{
    // contextToJson of this blob must give FullState exactly.
    return tlv(20, QByteArray::fromHex("0201")) + tlv(21, "9999078900001234") + tlv(22, QByteArray::fromHex("01"))
           + tlv(23, QByteArray::fromHex("03")) + tlv(24, QByteArray::fromHex("05")) + tlv(25, "0000000001012345")
           + tlv(26, QByteArray::fromHex("1000")) + tlv(27, QByteArray::fromHex("e8030000"))
           + tlv(28, QByteArray::fromHex("07"));
}

// Expected JSON for fullContext(): keys come out in sorted order, the two numbers that are
// identifiers stay text, and the rest are numbers.
const QByteArray FullState =
    R"({"agents":1,"dev_context":258,"fd_mode":3,"fd_number":"9999078900001234","regnum":"0000000001012345","taxcode":5})";
// The body every get_tasks PATCH must carry: the states the task list is asked for.
const QByteArray TaskListBody = R"({"task_state":["completed","ready","started","created"]})";

} // namespace

class TestDeviceDataProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void contextToJson_data();
    void contextToJson();
    void taskData_data();
    void taskData();
    void candidates_data();
    void candidates();
    void deviceRecord_data();
    void deviceRecord();
    void fullRefresh();
    void failedDeviceRequestStops_data();
    void failedDeviceRequestStops();
    void knownResultsAreNotFetchedAgain();
    void localUpdatesInsertTheProfile();
    void answersForAnotherDeviceAreDropped();
    void badTaskDataIsNotStored_data();
    void badTaskDataIsNotStored();

private:
    // Answers the device record, the task list and the task data by path.
    void serve(const QByteArray& device, const QByteArray& tasks, const QMap<QString, QByteArray>& data = {},
               int tasksDelayMs = 0);
    // Calls queryConfig by name through the meta-object system; the QVERIFY fails if no such
    // invokable exists.
    void queryConfig(DeviceDataProvider& provider) { QVERIFY(QMetaObject::invokeMethod(&provider, "queryConfig")); }
    // Reads the row back through a fresh profile object, so checks see what was saved, not the
    // provider's in-memory copy.
    std::unique_ptr<BomProfile> stored(qint64 devId);

    FakeCloudServer server;
    // Held for the whole case and released in cleanupTestCase.
    std::unique_ptr<TempStore> store;
};

void TestDeviceDataProvider::initTestCase()
{
    QVERIFY(useServer(server));
    // Classes are registered before the store is built.
    BomManager::instance()->registerClasses();
    store = std::make_unique<TempStore>();
    QCOMPARE(store->initResult, 0);
    QVERIFY(execSql(velmora::db::database(), "insert into org(id, name, inn) values (1, 'o', '7700000001')"));
    // Devices 3 and 4 both exist under org 1; device 99, used later, is absent on purpose.
    QVERIFY(execSql(velmora::db::database(),
                    "insert into device(id, serial, version, org_id) values (3, '001', '3.64.1', 1)"));
    QVERIFY(execSql(velmora::db::database(),
                    "insert into device(id, serial, version, org_id) values (4, '002', '3.64.1', 1)"));
}

void TestDeviceDataProvider::init()
{
    server.clear();
    CloudController::instance()->setTransferTimeout(CloudController::DefaultTransferTimeout);
    // With no profile rows, every device's profile starts as New.
    QVERIFY(execSql(velmora::db::database(), "delete from profile"));
}

void TestDeviceDataProvider::cleanupTestCase()
{
    store.reset();
}

void TestDeviceDataProvider::serve(const QByteArray& device, const QByteArray& tasks,
                                   const QMap<QString, QByteArray>& data, int tasksDelayMs)
{
    // Captures by value so the bodies outlive this call. The order matters: only GETs under
    // /api/kkt/ get the device record, so the get_tasks PATCH on the same prefix falls through to
    // the next branch.
    server.setHandler([=](const FakeCloudRequest& r) {
        if (r.verb == "GET" && r.path.startsWith("/api/kkt/"))
            return FakeCloudAnswer::ok(device);
        if (r.path.endsWith("/get_tasks")) {
            // The optional delay holds the task list answer to let a test act while it is in
            // flight.
            FakeCloudAnswer answer = FakeCloudAnswer::ok(tasks);
            answer.delayMs = tasksDelayMs;
            return answer;
        }
        if (data.contains(r.path)) {
            FakeCloudAnswer answer = FakeCloudAnswer::ok(data.value(r.path));
            // Task data is served as plain text, not JSON, to show the provider reads it either
            // way.
            answer.contentType = "text/plain";
            return answer;
        }
        // Any unscripted path, such as a fetch a test does not expect, gets a 404.
        return FakeCloudAnswer::withStatus(404, R"({"error":"unscripted"})");
    });
}

std::unique_ptr<BomProfile> TestDeviceDataProvider::stored(qint64 devId)
{
    auto profile = std::make_unique<BomProfile>(velmora::db::connectionName());
    profile->setDevId(devId);
    profile->select();
    return profile;
}

void TestDeviceDataProvider::contextToJson_data()
{
    QTest::addColumn<QByteArray>("blob");
    QTest::addColumn<QByteArray>("json");
    QTest::newRow("every field") << fullContext() << FullState;
    // A blob whose tags are all among those left out gives null rather than an empty object, and
    // so does an empty blob.
    QTest::newRow("none of the six") << tlv(26, "\x10\x00") + tlv(28, "\x01") << QByteArray("null");
    QTest::newRow("empty") << QByteArray() << QByteArray("null");
    // A repeated tag is read again, and the last value wins.
    QTest::newRow("last item counts") << tlv(23, "\x01") + tlv(23, "\x02") << QByteArray(R"({"fd_mode":2})");
    // Of a value wider than one byte, only the first byte is used.
    QTest::newRow("wide value, first byte") << tlv(22, QByteArray::fromHex("0709")) << QByteArray(R"({"agents":7})");
    // An item whose declared length overruns the blob, or whose header is cut short, ends reading,
    // keeping the items read before it.
    QTest::newRow("length past the end") << tlv(24, "\x01") + QByteArray::fromHex("19003200414243")
                                         << QByteArray(R"({"taxcode":1})");
    QTest::newRow("short header") << tlv(24, "\x01") + QByteArray::fromHex("1900") << QByteArray(R"({"taxcode":1})");
}

void TestDeviceDataProvider::contextToJson()
{
    QFETCH(QByteArray, blob);
    QFETCH(QByteArray, json);
    QCOMPARE(DeviceDataProvider::contextToJson(blob), json);
}

void TestDeviceDataProvider::taskData_data()
{
    QTest::addColumn<QByteArray>("response");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("data");
    // Base64 is accepted bare, with a trailing newline, or inside a JSON string.
    QTest::newRow("bare") << QByteArray("AQID") << true << QByteArray("\x01\x02\x03");
    QTest::newRow("line break") << QByteArray("AQID\n") << true << QByteArray("\x01\x02\x03");
    QTest::newRow("JSON string") << QByteArray("\"AQID\"") << true << QByteArray("\x01\x02\x03");
    // Empty and null bodies decode successfully to empty data.
    QTest::newRow("empty") << QByteArray() << true << QByteArray();
    QTest::newRow("null") << QByteArray("null") << true << QByteArray();
    // Invalid Base64, a JSON object and an unterminated string all fail.
    QTest::newRow("not Base64") << QByteArray("AQ@D") << false << QByteArray();
    QTest::newRow("object") << QByteArray(R"({"data":"AQID"})") << false << QByteArray();
    QTest::newRow("broken string") << QByteArray("\"AQID") << false << QByteArray();
}

void TestDeviceDataProvider::taskData()
{
    QFETCH(QByteArray, response);
    QFETCH(bool, ok);
    QFETCH(QByteArray, data);
    // Seeded with junk to show the output is always overwritten, emptied on failure.
    QByteArray decoded = "junk";
    QCOMPARE(decodeCloudTaskData(response, decoded), ok);
    QCOMPARE(decoded, data);
}

void TestDeviceDataProvider::candidates_data()
{
    QTest::addColumn<QByteArray>("tasks");
    // An empty config fetch means the list yields no candidate and configUpToDate is expected
    // instead of configUpdated.
    QTest::addColumn<QString>("configFetch"); // empty: configUpToDate
    QTest::addColumn<QString>("stateFetch");  // empty: none

    const QByteArray read1 = task(1, "raw_config_read", "completed", {}, ts("2026-12-01", 10));
    const QByteArray read2late = task(2, "raw_config_read", "completed", {}, ts("2026-12-01", 11));
    const QByteArray read2same = task(2, "raw_config_read", "completed", {}, ts("2026-12-01", 10));
    const QByteArray write3ready = task(3, "raw_config_write", "ready", {}, ts("2026-12-01", 12));
    const QByteArray write4ready = task(4, "raw_config_write", "ready", {}, ts("2026-12-01", 13));
    const QByteArray write5done = task(5, "raw_config_write", "completed", {}, ts("2026-12-01", 14));
    const QByteArray state6 = task(6, "raw_get_state", "completed", {}, ts("2026-12-01", 9));
    const QByteArray state7 = task(7, "raw_get_state", "completed", {}, ts("2026-12-01", 8));

    // Read 2 at 11:00 beats read 1 at 10:00 and is fetched by get_result.
    QTest::newRow("later completed read wins") << list({read1, read2late}) << "PATCH /api/task/2/get_result"
                                               << "";
    // With equal modification times, the earlier item in the reply is kept.
    QTest::newRow("equal times keep the first") << list({read1, read2same}) << "PATCH /api/task/1/get_result"
                                                << "";
    // A ready write at 12:00 beats the 10:00 read; writes are fetched by get_request, not
    // get_result.
    QTest::newRow("newer ready write over a read") << list({read1, write3ready}) << "PATCH /api/task/3/get_request"
                                                   << "";
    // A ready write from 09:00 is older than the 10:00 read, so the read is fetched.
    QTest::newRow("older ready write loses")
        << list({task(3, "raw_config_write", "ready", {}, ts("2026-12-01", 9)), read1})
        << "PATCH /api/task/1/get_result"
        << "";
    // Write 4 is newer, but a ready write never replaces a ready write, so 3 is kept.
    QTest::newRow("ready write never displaces a ready write")
        << list({write3ready, write4ready}) << "PATCH /api/task/3/get_request"
        << "";
    // A completed write at 14:00 does replace the ready write from 12:00.
    QTest::newRow("newer completed write displaces a ready write")
        << list({write3ready, write5done}) << "PATCH /api/task/5/get_request"
        << "";
    // Started and created writes, a ready read and a completed registration are no candidates, so
    // nothing is fetched.
    QTest::newRow("waiting and running tasks are ignored")
        << list({task(8, "raw_config_write", "started"), task(9, "raw_config_write", "created"),
                 task(10, "raw_config_read", "ready"), task(11, "raw_registration", "completed")})
        << ""
        << "";
    // State task 6 at 09:00 beats 7 at 08:00, whatever their order.
    QTest::newRow("state only") << list({state7, state6}) << ""
                                << "PATCH /api/task/6/get_result";
    // Completed with a capital letter is not a completed state.
    QTest::newRow("letter case counts") << list({task(12, "raw_config_read", "Completed")}) << ""
                                        << "";
    // A JSON object whose values are tasks is read like an array.
    QTest::newRow("object of tasks") << QByteArray("{\"b\":" + read1 + ",\"a\":" + read2late + "}")
                                     << "PATCH /api/task/2/get_result"
                                     << "";
    QTest::newRow("null") << QByteArray("null") << ""
                          << "";
}

void TestDeviceDataProvider::candidates()
{
    QFETCH(QByteArray, tasks);
    QFETCH(QString, configFetch);
    QFETCH(QString, stateFetch);
    QMap<QString, QByteArray> data;
    // Scripts data for every id the rows use, so whichever task is picked can be fetched.
    for (int id = 1; id <= 12; ++id) {
        data.insert(QString("/api/task/%1/get_result").arg(id), fullContext().toBase64());
        data.insert(QString("/api/task/%1/get_request").arg(id), QByteArray("config").toBase64());
    }
    // The device body is empty because queryConfig never requests the device record.
    serve(QByteArray(), tasks, data);
    DeviceDataProvider provider;
    provider.setDeviceId(3);
    QSignalSpy upToDate(&provider, &DeviceDataProvider::configUpToDate);
    QSignalSpy configUpdated(&provider, &DeviceDataProvider::configUpdated);
    QSignalSpy stateUpdated(&provider, &DeviceDataProvider::stateUpdated);
    QSignalSpy errors(&provider, &DeviceDataProvider::showError);
    queryConfig(provider);
    if (configFetch.isEmpty())
        QTRY_COMPARE(upToDate.count(), 1);
    else
        QTRY_COMPARE(configUpdated.count(), 1);
    if (!stateFetch.isEmpty())
        QTRY_COMPARE(stateUpdated.count(), 1);
    QCOMPARE(errors.count(), 0);

    // The task list comes first; the state and config fetches may follow in either order, so the
    // rest is compared sorted.
    QStringList expected = {"PATCH /api/kkt/3/get_tasks"};
    if (!stateFetch.isEmpty())
        expected.append(stateFetch);
    if (!configFetch.isEmpty())
        expected.append(configFetch);
    QStringList got = seen(server);
    QCOMPARE(got.size(), expected.size());
    QCOMPARE(got.first(), expected.first());
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
    QCOMPARE(server.requests().first().body, TaskListBody);
    // In rows with a config fetch it is the last request, sent with an empty JSON object as body.
    if (!configFetch.isEmpty())
        QCOMPARE(server.requests().last().body, QByteArray("{}"));
}

void TestDeviceDataProvider::deviceRecord_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QVariant>("lastVisited");
    QTest::addColumn<QVariant>("state"); // invalid: nothing stored
    QTest::addColumn<QVariant>("stateDate");
    QTest::addColumn<int>("errors");

    const QDateTime seen(QDate(2026, 12, 1), QTime(8, 0, 0, 123), Qt::UTC);
    const QDateTime powerOn(QDate(2026, 12, 1), QTime(7, 30, 0, 123), Qt::UTC);
    const QByteArray lastSeen = "\"lastSeen\":\"" + ts("2026-12-01", 8).toUtf8() + "\"";
    // The local ts shadows the helper, so the helper is named through its namespace.
    const QByteArray ts = "\"ts\":{\"last_power_on\":\"" + cloudtest::ts("2026-12-01", 7, 30).toUtf8() + "\"}";
    const QByteArray state = R"("state":{"regnum":"Рег","fd_mode":1})";
    // The stored state is reserialized with sorted keys, unlike the order sent.
    const QByteArray stored = R"({"fd_mode":1,"regnum":"Рег"})";

    // lastSeen becomes the last-visited time; the state date is the power-on time when present,
    // otherwise lastSeen.
    QTest::newRow("state with power-on time") << "{" + lastSeen + ",\"info\":{" + state + "," + ts + "}}"
                                              << QVariant(seen) << QVariant(stored) << QVariant(powerOn) << 0;
    QTest::newRow("state without ts keeps lastSeen")
        << "{" + lastSeen + ",\"info\":{" + state + "}}" << QVariant(seen) << QVariant(stored) << QVariant(seen) << 0;
    QTest::newRow("null power-on keeps lastSeen")
        << "{" + lastSeen + ",\"info\":{" + state + ",\"ts\":{\"last_power_on\":null}}}" << QVariant(seen)
        << QVariant(stored) << QVariant(seen) << 0;
    // Without lastSeen no last-visited signal fires and the state date is invalid, yet the state
    // is still stored.
    QTest::newRow("no lastSeen") << "{\"info\":{" + state + "}}" << QVariant(QDateTime()) << QVariant(stored)
                                 << QVariant(QDateTime()) << 0;
    // Without info or its state nothing is stored.
    QTest::newRow("no info") << "{" + lastSeen + "}" << QVariant(seen) << QVariant() << QVariant() << 0;
    QTest::newRow("info without state") << "{" + lastSeen + ",\"info\":{" + ts + "}}" << QVariant(seen) << QVariant()
                                        << QVariant() << 0;
    // An empty body is no error; non-JSON, or a lastSeen that is not text, raises one error and
    // stores nothing, even with a state present.
    QTest::newRow("empty body") << QByteArray() << QVariant() << QVariant() << QVariant() << 0;
    QTest::newRow("not JSON") << QByteArray("<html>") << QVariant() << QVariant() << QVariant() << 1;
    QTest::newRow("lastSeen not text") << QByteArray(R"({"lastSeen":5,"info":{"state":{}}})") << QVariant()
                                       << QVariant() << QVariant() << 1;
}

void TestDeviceDataProvider::deviceRecord()
{
    QFETCH(QByteArray, reply);
    QFETCH(QVariant, lastVisited);
    QFETCH(QVariant, state);
    QFETCH(QVariant, stateDate);
    QFETCH(int, errors);
    serve(reply, "[]");
    DeviceDataProvider provider;
    provider.setDeviceId(3);
    QSignalSpy visited(&provider, &DeviceDataProvider::lastVisitedChanged);
    QSignalSpy upToDate(&provider, &DeviceDataProvider::configUpToDate);
    QSignalSpy stateUpdated(&provider, &DeviceDataProvider::stateUpdated);
    QSignalSpy errorSpy(&provider, &DeviceDataProvider::showError);
    QSignalSpy messages(&provider, &DeviceDataProvider::showMessage);
    provider.queryState();
    // The first message is emitted synchronously, before any answer.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QString("Запрос состояния ККТ"));
    // The task list is asked for in every case.
    QTRY_COMPARE(upToDate.count(), 1);
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.at(1).at(0).toString(), QString("Запрос настроек ККТ"));
    QCOMPARE(errorSpy.count(), errors);
    if (errors)
        QCOMPARE(errorSpy.at(0).at(0).toString(), cloudBadReplyText());

    const FakeCloudRequest first = server.requests().first();
    QCOMPARE(first.verb, QByteArray("GET"));
    QCOMPARE(first.path, QString("/api/kkt/3"));
    // The device record is requested with its info section expanded.
    QCOMPARE(first.query, QString("expand=info"));

    QCOMPARE(visited.count(), lastVisited.isValid() ? 1 : 0);
    if (lastVisited.isValid())
        QCOMPARE(visited.at(0).at(0).toDateTime(), lastVisited.toDateTime());
    QCOMPARE(stateUpdated.count(), state.isValid() ? 1 : 0);
    const auto row = stored(3);
    if (state.isValid()) {
        QCOMPARE(row->state, int(PerObject::Synced));
        QCOMPARE(row->devState().toByteArray(), state.toByteArray());
        // The provider's own profile and the stored row must agree on the state date.
        QCOMPARE(provider.profile()->stateDate().toDateTime(), stateDate.toDateTime());
        QCOMPARE(row->stateDate().toDateTime(), stateDate.toDateTime());
    } else {
        // Nothing stored leaves the profile unsaved.
        QCOMPARE(row->state, int(PerObject::New));
    }
}

void TestDeviceDataProvider::fullRefresh()
{
    const QByteArray device = R"({"lastSeen":")" + ts("2026-12-01", 8).toUtf8()
                              + R"(","info":{"state":{"fd_mode":1},"ts":{"last_power_on":")"
                              + ts("2026-12-01", 7).toUtf8() + "\"}}}";
    // Configuration task 21 at 09:00 and state task 22 at 09:30.
    const QByteArray tasks = list({task(21, "raw_config_read", "completed", {}, ts("2026-12-01", 9)),
                                   task(22, "raw_get_state", "completed", {}, ts("2026-12-01", 9, 30))});
    // A binary image, to show configuration bytes survive the Base64 round trip unchanged.
    const QByteArray image = QByteArray::fromHex("00ff7f80") + QByteArray(500, '\x42');
    serve(device, tasks,
          {{"/api/task/21/get_result", image.toBase64()}, {"/api/task/22/get_result", fullContext().toBase64()}});
    DeviceDataProvider provider;
    provider.setDeviceId(3);
    QSignalSpy configUpdated(&provider, &DeviceDataProvider::configUpdated);
    QSignalSpy stateUpdated(&provider, &DeviceDataProvider::stateUpdated);
    QSignalSpy cleared(&provider, &DeviceDataProvider::clearMessage);
    provider.queryState();
    QTRY_COMPARE(configUpdated.count(), 1);
    // State is updated twice: from the device record and then from task 22's context.
    QTRY_COMPARE(stateUpdated.count(), 2);
    QCOMPARE(configUpdated.at(0).at(0).toDateTime(), cloudDateTime(ts("2026-12-01", 9)));
    // Device record, task list, state result and configuration: one clear per answer.
    QCOMPARE(cleared.count(), 4);

    const auto row = stored(3);
    QCOMPARE(row->config().toByteArray(), image);
    QCOMPARE(row->configTask().toLongLong(), 21LL);
    QCOMPARE(row->configDate().toDateTime(), cloudDateTime(ts("2026-12-01", 9)));
    // The task's context replaces the record's smaller state, and the state date becomes task 22's
    // modification time, not the power-on time.
    QCOMPARE(row->devState().toByteArray(), FullState);
    QCOMPARE(row->stateDate().toDateTime(), cloudDateTime(ts("2026-12-01", 9, 30)));
}

void TestDeviceDataProvider::failedDeviceRequestStops_data()
{
    QTest::addColumn<bool>("stalled");
    QTest::addColumn<QString>("message");
    QTest::newRow("server error") << false << "Ошибка сервера. Повторите попытку через 10 сек";
    // A server that takes the request and never answers: the time-out ends it.
    QTest::newRow("stalled server")
        << true << QString("Ошибка сетевого подключения (%1)").arg(int(QNetworkReply::TimeoutError));
}

void TestDeviceDataProvider::failedDeviceRequestStops()
{
    QFETCH(bool, stalled);
    QFETCH(QString, message);
    FakeCloudAnswer answer = FakeCloudAnswer::withStatus(500, R"({"error":"down"})");
    // Either a 500 answer or silence, ended by the 300 ms time-out.
    answer.silent = stalled;
    server.enqueue(answer);
    CloudController::instance()->setTransferTimeout(300);
    DeviceDataProvider provider;
    provider.setDeviceId(3);
    QSignalSpy errors(&provider, &DeviceDataProvider::showError);
    QSignalSpy cleared(&provider, &DeviceDataProvider::clearMessage);
    provider.queryState();
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 3000);
    QCOMPARE(errors.at(0).at(0).toString(), message);
    // A failed request clears no message.
    QCOMPARE(cleared.count(), 0);
    QTest::qWait(100);
    // After the failure the task list is never requested.
    QCOMPARE(seen(server), QStringList{"GET /api/kkt/3"});
}

void TestDeviceDataProvider::knownResultsAreNotFetchedAgain()
{
    // Write 31 is ready and state 32 completed; the write's data is fetched by get_request.
    const QByteArray tasks = list({task(31, "raw_config_write", "ready", {}, ts("2026-12-02")),
                                   task(32, "raw_get_state", "completed", {}, ts("2026-12-02"))});
    serve(QByteArray(), tasks,
          {{"/api/task/31/get_request", QByteArray("AQID")}, {"/api/task/32/get_result", fullContext().toBase64()}});
    {
        DeviceDataProvider provider;
        provider.setDeviceId(3);
        QSignalSpy configUpdated(&provider, &DeviceDataProvider::configUpdated);
        QSignalSpy stateUpdated(&provider, &DeviceDataProvider::stateUpdated);
        queryConfig(provider);
        QTRY_COMPARE(configUpdated.count(), 1);
        QTRY_COMPARE(stateUpdated.count(), 1);
        // Task list, write request and state result: three requests.
        QCOMPARE(server.requests().size(), 3);
    }
    // A provider for the same device starts from what the profile holds.
    server.clear();
    // Served without data, so any repeated fetch would hit a 404.
    serve(QByteArray(), tasks);
    DeviceDataProvider provider;
    provider.setDeviceId(3);
    // The stored write request is loaded in decoded form.
    QCOMPARE(provider.profile()->config().toByteArray(), QByteArray("\x01\x02\x03"));
    QSignalSpy upToDate(&provider, &DeviceDataProvider::configUpToDate);
    queryConfig(provider);
    QTRY_COMPARE(upToDate.count(), 1);
    QTest::qWait(100);
    // Both results are already known from the profile, so only the task list is requested and
    // configUpToDate follows.
    QCOMPARE(seen(server), QStringList{"PATCH /api/kkt/3/get_tasks"});
}

void TestDeviceDataProvider::localUpdatesInsertTheProfile()
{
    DeviceDataProvider provider;
    provider.setDeviceId(4);
    QCOMPARE(provider.profile()->state, int(PerObject::New));
    QSignalSpy configUpdated(&provider, &DeviceDataProvider::configUpdated);
    const QDateTime when(QDate(2026, 12, 3), QTime(12, 0), Qt::UTC);
    // A local update inserts the missing profile row; with no task id given, the stored task is 0.
    provider.updateConfig(QByteArray("\x00\x01", 2), when);
    QCOMPARE(configUpdated.count(), 1);
    QCOMPARE(configUpdated.at(0).at(0).toDateTime(), when);
    auto row = stored(4);
    QCOMPARE(row->state, int(PerObject::Synced));
    QCOMPARE(row->config().toByteArray(), QByteArray("\x00\x01", 2));
    QCOMPARE(row->configTask().toLongLong(), 0LL);

    QSignalSpy stateUpdated(&provider, &DeviceDataProvider::stateUpdated);
    // A state update keeps the stored configuration.
    provider.updateState("{\"fd_mode\":2}", when);
    QCOMPARE(stateUpdated.count(), 1);
    row = stored(4);
    QCOMPARE(row->devState().toByteArray(), QByteArray("{\"fd_mode\":2}"));
    QCOMPARE(row->config().toByteArray(), QByteArray("\x00\x01", 2));

    // A device that is not in the store: the save fails and nothing is announced.
    provider.setDeviceId(99);
    // Device 99 has no row in the device table, so the save fails and no configUpdated is emitted.
    provider.updateConfig("x", when, 5);
    QCOMPARE(configUpdated.count(), 1);
    QVERIFY(provider.profile()->state != int(PerObject::Synced));
}

void TestDeviceDataProvider::answersForAnotherDeviceAreDropped()
{
    // The task list answer is delayed 300 ms so the device can be switched while it is in flight.
    serve(QByteArray(), list({task(41, "raw_config_read", "completed", {}, ts("2026-12-04"))}),
          {{"/api/task/41/get_result", QByteArray("AQID")}}, 300);
    DeviceDataProvider provider;
    provider.setDeviceId(3);
    QSignalSpy configUpdated(&provider, &DeviceDataProvider::configUpdated);
    QSignalSpy upToDate(&provider, &DeviceDataProvider::configUpToDate);
    QSignalSpy cleared(&provider, &DeviceDataProvider::clearMessage);
    queryConfig(provider);
    QTRY_COMPARE(server.requests().size(), 1);
    provider.setDeviceId(4);
    // Switching the device clears the pending message once.
    QCOMPARE(cleared.count(), 1);
    QTest::qWait(600);
    // The late answer for device 3 is dropped: no signal, no fetch of task 41, and neither profile
    // is saved.
    QCOMPARE(configUpdated.count(), 0);
    QCOMPARE(upToDate.count(), 0);
    QCOMPARE(seen(server), QStringList{"PATCH /api/kkt/3/get_tasks"});
    QCOMPARE(stored(3)->state, int(PerObject::New));
    QCOMPARE(stored(4)->state, int(PerObject::New));
}

void TestDeviceDataProvider::badTaskDataIsNotStored_data()
{
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QByteArray>("data");
    // The configuration result is not Base64 at all; the state result is malformed Base64.
    QTest::newRow("configuration") << QByteArray("raw_config_read") << QByteArray("<html>");
    QTest::newRow("state") << QByteArray("raw_get_state") << QByteArray("A===B");
}

void TestDeviceDataProvider::badTaskDataIsNotStored()
{
    QFETCH(QByteArray, type);
    QFETCH(QByteArray, data);
    serve(QByteArray(), list({task(51, type.constData(), "completed", {}, ts("2026-12-05"))}),
          {{"/api/task/51/get_result", data}});
    DeviceDataProvider provider;
    provider.setDeviceId(3);
    QSignalSpy errors(&provider, &DeviceDataProvider::showError);
    queryConfig(provider);
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), cloudBadReplyText());
    // One bad-reply error is shown and the profile stays unsaved.
    QCOMPARE(stored(3)->state, int(PerObject::New));
}

VELMORA_TEST_GUILESS_MAIN(TestDeviceDataProvider)
#include "tst_devicedataprovider.moc"
