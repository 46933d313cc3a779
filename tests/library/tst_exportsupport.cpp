// The plumbing every export shares, seen through a command of the test's own: task
// numbers, the two reply rules and what a handle that is not open leaves alone.

#include "exports/exportsupport.h"
#include "fakeregister.h"
#include "testenv.h"
#include "transport/requestjson.h"

#include <QTcpServer>
#include <QtTest>

#include <core/le.h>

using namespace velmora::lib;

using namespace exportsupport;

namespace {

// Sends its task number in tag 53, or refuses a request that asks for it.
class TaskCommand : public Command
{
public:
    using Command::Command;

protected:
    // Calls the base preparation first, then parses the request, and any nonzero parse result is
    // returned as it is; the test expects -9 for a null request. A "refuse" key makes reject name
    // that key. Otherwise the body is one TLV (tag 53, length 4, holding the task number) and goes
    // out as command 203.
    int prepare() override
    {
        Command::prepare();
        Json json;
        if (const int result = requestjson::parseRequest(request, json))
            return result;
        if (json.is_object() && json.contains("refuse"))
            return reject(Json::array({"refuse"}));
        QByteArray body;
        le::append16(body, 53);
        le::append16(body, 4);
        le::append32(body, task);
        return setPacket(203, body);
    }
};

// What one call through runExport left behind: its result, the task number written through
// taskOut, and the reply pointer.
struct Call {
    int result;
    quint32 task;
    const char* reply;
};

} // namespace

class TestExportSupport : public QObject
{
    Q_OBJECT

private:
    FakeRegister fake;
    // A loopback port that was free when probed; it closes once the probe server goes away, so
    // connecting to it fails.
    quint16 closedPort = 0;

    Call run(int handle, const char* json, ReplyRule rule, TaskMode mode = TaskMode::New)
    {
        // Sentinel values: a call that must not touch its outputs leaves 12345, 777 and
        // "untouched" in place.
        Call out{12345, 777, "untouched"};
        ExportCall call;
        call.handle = handle;
        call.timeout = 2000;
        call.takesRequest = true;
        call.json = json;
        call.reply = &out.reply;
        call.rule = rule;
        call.taskMode = mode;
        call.taskOut = &out.task;
        out.result = runExport<TaskCommand>(call);
        return out;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(fake.start() != 0);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }

    void taskNumbersAreUsedUpEvenOnFailure()
    {
        auto reachable = std::make_shared<ConnectionInfo>(QStringLiteral("127.0.0.1"), fake.port());
        auto unreachable = std::make_shared<ConnectionInfo>(QStringLiteral("127.0.0.1"), closedPort);
        const int handle = addConnection(reachable);
        const int dead = addConnection(unreachable);
        // Handles are handed out one after another, so the second connection gets the next number.
        QCOMPARE(dead, handle + 1);

        Call first = run(handle, "{}", ReplyRule::OnSuccess);
        QCOMPARE(first.result, 0);
        QCOMPARE(first.task, 1u);
        // The refused call reports task 0, yet it still uses up number 2 without sending it: the
        // next call gets 3, and the fake saw only 1 and 3.
        Call refused = run(handle, "{\"refuse\":1}", ReplyRule::Kept);
        QCOMPARE(refused.result, -8);
        QCOMPARE(refused.task, 0u); // nothing went out
        QCOMPARE(QByteArray(refused.reply), QByteArray("[\"refuse\"]"));
        Call third = run(handle, "{}", ReplyRule::Kept);
        QCOMPARE(third.task, 3u);
        const QList<FakeRequest> sent = fake.requests(203);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).uintValue(53), quint64(1));
        QCOMPARE(sent.at(1).uintValue(53), quint64(3));

        // A connect failure returns -2 with task 0 and a null reply, but it still uses up a
        // number. After two such failures on the unreachable connection, its next task is 3.
        Call lost = run(dead, "{}", ReplyRule::Kept);
        QCOMPARE(lost.result, -2);
        QCOMPARE(lost.task, 0u);
        QVERIFY(!lost.reply);
        QCOMPARE(run(dead, "{}", ReplyRule::Kept).task, 0u);
        QCOMPARE(unreachable->takeTask(), 3u);

        // Under the success-only rule a refusal hands out nothing; a null request is -9.
        Call quiet = run(handle, "{\"refuse\":1}", ReplyRule::OnSuccess);
        QCOMPARE(quiet.result, -8);
        QVERIFY(!quiet.reply);
        Call null = run(handle, nullptr, ReplyRule::Kept);
        QCOMPARE(null.result, -9);
        QVERIFY(!null.reply);

        QVERIFY(removeConnection(handle));
        QVERIFY(removeConnection(dead));
        // Removing a handle a second time returns false.
        QVERIFY(!removeConnection(handle));
    }

    void handleNotOpenWritesNothing()
    {
        // 987654 was never added, so the result is -1, and the sentinels show that neither the
        // task nor the reply was written.
        const Call out = run(987654, "{}", ReplyRule::Kept);
        QCOMPARE(out.result, -1);
        QCOMPARE(out.task, 777u);
        QCOMPARE(QByteArray(out.reply), QByteArray("untouched"));
    }

    void givenTaskIsSentUnchanged()
    {
        const int handle = addConnection(std::make_shared<ConnectionInfo>(QStringLiteral("127.0.0.1"), fake.port()));
        fake.clear();
        ExportCall call;
        call.handle = handle;
        call.timeout = 2000;
        // In the given mode the number is sent exactly as supplied, and the connection's own
        // counter is not used.
        call.taskMode = TaskMode::Given;
        call.givenTask = 41;
        QCOMPARE(runExport<TaskCommand>(call), 0);
        QCOMPARE(fake.requests(203).first().uintValue(53), quint64(41));
        QVERIFY(removeConnection(handle));
    }

    void cleanupTestCase() { fake.stop(); }
};

VELMORA_TEST_GUILESS_MAIN(TestExportSupport)
#include "tst_exportsupport.moc"
