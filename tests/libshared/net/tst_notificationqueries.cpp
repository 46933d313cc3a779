// The marking-notification exchange (counters 107 and 108, download 408/409, confirmation 410)
// and the registration report read (406/407), against the fake register's notification drive
// and scripted replies.
#include "fakemodelsnotifications.h"
#include "net/netqueryapiimportreg.h"
#include "net/netqueryconfirmationstate.h"
#include "net/netqueryconfirmnotification.h"
#include "net/netqueryimportnotification.h"
#include "net/netquerynotificationstate.h"
#include "querytest.h"
#include "testenv.h"

#include <functional>

// Lets FakeReply be the type of a QTest data column, so rows can carry whole scripted replies to
// QFETCH.
Q_DECLARE_METATYPE(FakeReply)

namespace {

using Make = std::function<NetQuery*()>;
using Pieces = QList<QPair<int, int>>; // (position, notify_size) of each 409 request

// Builds the expected response of a downloaded notification, with the Base64 data first and the
// number after it. For example, number 9 with "abc" gives {"data":"YWJj","number":9}. Any change
// to how the query writes these keys must be matched here.
QByteArray notificationJson(quint32 number, const QByteArray& bytes)
{
    return QByteArray(R"({"data":")") + bytes.toBase64() + R"(","number":)" + QByteArray::number(number) + "}";
}

} // namespace

// Rows carry a factory, not a query. The lambdas capture this and call make only inside the test
// body, after init has replaced fake for that row, so each query is set up against the register
// that row runs.
Q_DECLARE_METATYPE(Make)

class TestNotificationQueries : public QObject
{
    Q_OBJECT

private:
    // A fresh fake register for each row: made in init, dropped in cleanup, so replies queued by
    // one row never reach the next.
    std::unique_ptr<FakeRegister> fake;

    // Points a query at the fake register with the serial "00012345" and hands the same pointer
    // back, so it can be wrapped in a factory or passed straight to runQuery. requestBodies checks
    // that exact serial on the wire.
    template <typename Query>
    Query* make(Query* query)
    {
        return setUp(query, *fake, QStringLiteral("00012345"));
    }

private slots:
    // A zero from start fails the row here, before any query is built against a register that is
    // not listening.
    void init()
    {
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
    }
    // Dropping the register between rows also drops its recorded requests and installed handlers.
    void cleanup() { fake.reset(); }

    // ---- requests on the wire ----

    void requestBodies_data()
    {
        QTest::addColumn<Make>("query");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("body");
        // The width of each value is the one the main tag table gives its tag.
        QTest::newRow("107 action 1") << Make([this] { return make(new NetQueryNotificationState(1)); }) << 107
                                      << hex("9400010001");
        // Same command as the row above; only the last byte of the body follows the action
        // argument.
        QTest::newRow("107 action 0") << Make([this] { return make(new NetQueryNotificationState(0)); }) << 107
                                      << hex("9400010000");
        // An empty expected body here means the request must carry no body at all (hasBody false),
        // not an empty one.
        QTest::newRow("108") << Make([this] { return make(new NetQueryConfirmationState); }) << 108 << QByteArray();
        QTest::newRow("408") << Make([this] { return make(new NetQueryImportNotification(1)); }) << 408
                             << hex("9400010001");
        // Both arguments go out low byte first: 0x01020304 shows as 04030201 and 0xBEEF as efbe.
        QTest::newRow("410") << Make([this] { return make(new NetQueryConfirmNotification(0x01020304, 0xBEEF)); })
                             << 410 << hex("910004000403020197000200efbe");
        // The value 258 goes out as the single byte 02 under a one-byte length, so only its low
        // byte reaches the wire.
        QTest::newRow("406") << Make([this] { return make(new NetQueryApiImportReg(258)); }) << 406
                             << hex("5800010002");
    }
    void requestBodies()
    {
        QFETCH(Make, query);
        QFETCH(int, command);
        QFETCH(QByteArray, body);
        // Every request meets status 5, so each query ends after its first request, and only that
        // first request is checked.
        fake->setDefaultHandler([](const FakeRequest&) { return FakeReply::withStatus(5); });
        runQuery(query());
        const QList<FakeRequest> sent = fake->requests();
        QVERIFY(!sent.isEmpty());
        QCOMPARE(int(sent[0].command), command);
        QCOMPARE(sent[0].serial, QByteArray("00012345"));
        QCOMPARE(sent[0].hasBody, !body.isEmpty());
        QCOMPARE(sent[0].body, body);
    }

    // ---- counters ----

    void countersByTagName_data()
    {
        // Each row pairs a query factory with the exact JSON text it must produce from the same
        // notification drive.
        QTest::addColumn<Make>("query");
        QTest::addColumn<QByteArray>("response");
        const Make state = [this] { return make(new NetQueryNotificationState(1)); };
        const Make confirmation = [this] { return make(new NetQueryConfirmationState); };
        // Keys come out in alphabetical order. The values trace back to the drive set up in
        // countersByTagName.
        QTest::newRow("107") << state
                             << QByteArray(R"({"exported_notifications":2,"first_exported_notify":70,)"
                                           R"("first_unconf_notify":41,"unconf_notifications":3})");
        // The confirmation state query gets the same counters as 107 but reports only the two
        // unconfirmed ones.
        QTest::newRow("108 leaves the exported counters out")
            << confirmation << QByteArray(R"({"first_unconf_notify":41,"unconf_notifications":3})");
    }
    // The drive holds three unconfirmed records numbered 41 to 43, so first_unconf_notify is 41
    // and unconf_notifications is 3. The exported counters come straight from exportedCount 2 and
    // firstExported 70.
    void countersByTagName()
    {
        QFETCH(Make, query);
        QFETCH(QByteArray, response);
        FakeNotificationDrive drive;
        drive.exportedCount = 2;
        drive.firstExported = 70;
        for (quint32 n : {41u, 42u, 43u})
            drive.add(n, FakeNotificationDrive::record("x"));
        drive.install(*fake);
        const QueryRun run = runQuery(query());
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response, response);
    }

    // Both replies carry only tag 999, which neither query maps to a name. The query still
    // succeeds, but the response is empty rather than an empty JSON object.
    void countersAbsentGiveAnEmptyText()
    {
        for (quint16 command : {107, 108})
            fake->enqueue(command, FakeReply::ok(faketlv::u16(999, 1)));
        // The casts give the braced list one element type; without them the two query types could
        // not share an initializer list.
        for (NetQuery* query : {static_cast<NetQuery*>(make(new NetQueryNotificationState(0))),
                                static_cast<NetQuery*>(make(new NetQueryConfirmationState))}) {
            const QueryRun run = runQuery(query);
            QCOMPARE(run.result, 0);
            QVERIFY(run.response.isEmpty());
        }
    }

    // ---- status handling, shared by the one-request queries ----

    void statusHandling_data()
    {
        // Each of the three one-request queries gets the same five reply cases, plus one row that
        // applies only to 410.
        QTest::addColumn<Make>("query");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("requests");
        const QList<QPair<const char*, Make>> queries = {
            {"107", [this] { return make(new NetQueryNotificationState(1)); }},
            {"108", [this] { return make(new NetQueryConfirmationState); }},
            {"410", [this] { return make(new NetQueryConfirmNotification(7, 0x1234)); }},
        };
        // Five busy replies and then success mean 1 + 5 = 6 requests and result 0. Six busy
        // replies also mean 6 requests, but then the query gives up with 3 and sends no seventh.
        FakeReply busyFive = FakeReply::ok();
        busyFive.busy = 5;
        FakeReply busySix = FakeReply::ok();
        busySix.busy = 6;
        for (const auto& q : queries) {
            const QByteArray name(q.first);
            QTest::newRow(name + " busy five times, then done") << q.second << busyFive << 0 << 6;
            QTest::newRow(name + " busy a sixth time") << q.second << busySix << 3 << 6;
            // For these queries status 5 is a plain failure (3), unlike the 408 download, where it
            // means no data.
            QTest::newRow(name + " status 5") << q.second << FakeReply::withStatus(5) << 3 << 1;
            QTest::newRow(name + " status 2") << q.second << FakeReply::withStatus(2) << 3 << 1;
            // A broken frame is a protocol error (2) and is never resent.
            QTest::newRow(name + " bad CRC") << q.second << FakeReply::make(FakeReply::BadCrc) << 2 << 1;
        }
        // The 410 query succeeds on status alone; the body ffffffff01 is not read, so it cannot
        // fail the query.
        QTest::newRow("410 ignores the reply body") << queries[2].second << FakeReply::ok(hex("ffffffff01")) << 0 << 1;
    }
    void statusHandling()
    {
        QFETCH(Make, query);
        QFETCH(FakeReply, reply);
        QFETCH(int, result);
        QFETCH(int, requests);
        // The reply is captured by value, so the handler answers every request with this one
        // scripted reply.
        fake->setDefaultHandler([reply](const FakeRequest&) { return reply; });
        const QueryRun run = runQuery(query());
        QCOMPARE(run.result, result);
        QCOMPARE(run.finishedCount, 1);
        QCOMPARE(fake->requests().size(), requests);
        // None of these replies carries counter tags, so even a success leaves the response empty.
        QVERIFY(run.response.isEmpty());
        // A busy resend is the same frame again.
        for (const FakeRequest& r : fake->requests())
            QCOMPARE(r.frame, fake->requests().first().frame);
    }

    // ---- download ----

    void downloadInPieces_data()
    {
        // chunk is how many record bytes the drive puts in each reply. pieces lists the (position,
        // remaining size) pairs the 409 requests must name.
        QTest::addColumn<int>("chunk");
        QTest::addColumn<bool>("announceEveryPiece");
        QTest::addColumn<Pieces>("pieces");
        // With a chunk of 100 or exactly 35, the 35-byte record arrives whole in the 408 reply,
        // and no 409 request follows.
        QTest::newRow("whole in the first reply") << 100 << false << Pieces();
        QTest::newRow("exactly the first reply") << 35 << false << Pieces();
        // With a chunk of 10: the 408 reply brings bytes 0 to 9, then 409 asks from 10 for 25,
        // from 20 for 15 and from 30 for the last 5.
        QTest::newRow("pieces of 10") << 10 << false << Pieces{{10, 25}, {20, 15}, {30, 5}};
        // The drive names the size again in every piece: 35 - 16 = 19 remain after the first
        // reply, and 35 - 32 = 3 after the second.
        QTest::newRow("size named in every piece") << 16 << true << Pieces{{16, 19}, {32, 3}};
    }
    void downloadInPieces()
    {
        QFETCH(int, chunk);
        QFETCH(bool, announceEveryPiece);
        QFETCH(Pieces, pieces);
        FakeNotificationDrive drive;
        drive.chunk = chunk;
        drive.announceEveryPiece = announceEveryPiece;
        const QByteArray record = FakeNotificationDrive::record(QByteArray("0123456789abcdefghijklmnopqrstu"));
        // The rows' positions and sizes assume a 35-byte record; this check keeps them honest if
        // the record layout changes.
        QCOMPARE(record.size(), 35);
        drive.add(1001, record);
        drive.install(*fake);
        const QueryRun run = runQuery(make(new NetQueryImportNotification(1)));
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response, notificationJson(1001, record));
        // One 408 request with action 1 opened the download; the pieces that follow come from 409
        // alone.
        QCOMPARE(drive.openActions(), QList<int>{1});
        QCOMPARE(drive.pieceRequests(), pieces);
        // Every request of the download goes over the one connection.
        QCOMPARE(fake->connections(), 1);
    }

    // Action 1 gives the oldest notification (5), and action 0 moves on to the next (6). A third
    // call finds nothing and ends with result 4, the no-data code, with an empty response.
    void nextNotificationWithActionZero()
    {
        FakeNotificationDrive drive;
        drive.add(5, FakeNotificationDrive::record("first"));
        drive.add(6, FakeNotificationDrive::record("second"));
        drive.install(*fake);
        QCOMPARE(runQuery(make(new NetQueryImportNotification(1))).response,
                 notificationJson(5, FakeNotificationDrive::record("first")));
        QCOMPARE(runQuery(make(new NetQueryImportNotification(0))).response,
                 notificationJson(6, FakeNotificationDrive::record("second")));
        const QueryRun none = runQuery(make(new NetQueryImportNotification(0)));
        QCOMPARE(none.result, 4);
        QVERIFY(none.response.isEmpty());
        QCOMPARE(drive.openActions(), (QList<int>{1, 0, 0}));
    }

    // Replies are queued without a command, so the first one answers the 408 request and the rest
    // answer the 409 requests in order. n9 names notification 9 under tag 145.
    void downloadScripted_data()
    {
        QTest::addColumn<QList<FakeReply>>("replies");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<Pieces>("pieces");
        using Replies = QList<FakeReply>;
        const QByteArray n9 = faketlv::u32(145, 9);
        // Status 5 on the very first reply means no notification (4); its data item is ignored.
        QTest::newRow("status 5 at once")
            << Replies{FakeReply::withStatus(5, faketlv::item(150, "ignored"))} << 4 << QByteArray() << Pieces();
        // After 4 of 10 bytes, status 5 on the next piece ends the download as a success with only
        // "abcd", so a short result is kept, not dropped.
        QTest::newRow("status 5 after a piece")
            << Replies{FakeReply::ok(n9 + faketlv::u16(149, 10) + faketlv::item(150, "abcd")),
                       FakeReply::withStatus(5, faketlv::item(150, "ignored"))}
            << 0 << notificationJson(9, "abcd") << Pieces{{4, 6}};
        // Without a size tag the first reply is taken as the whole notification, and no 409 is
        // sent.
        QTest::newRow("no size: done after the first reply")
            << Replies{FakeReply::ok(n9 + faketlv::item(150, "abc"))} << 0 << notificationJson(9, "abc") << Pieces();
        // The first reply names 10 and brings 4, so 409 asks (4, 6). The next reply names 6 in all
        // and brings "e", so 409 asks (5, 1). Then "f" completes the six bytes.
        QTest::newRow("a later size replaces the first")
            << Replies{FakeReply::ok(n9 + faketlv::u16(149, 10) + faketlv::item(150, "abcd")),
                       FakeReply::ok(faketlv::u16(149, 6) + faketlv::item(150, "e")),
                       FakeReply::ok(faketlv::item(150, "f"))}
            << 0 << notificationJson(9, "abcdef") << Pieces{{4, 6}, {5, 1}};
        // An empty reply to (3, 3) moves nothing forward, so the same (3, 3) is asked again and
        // "def" then completes it.
        QTest::newRow("a piece without data asks again from the same position")
            << Replies{FakeReply::ok(n9 + faketlv::u16(149, 6) + faketlv::item(150, "abc")), FakeReply::ok(),
                       FakeReply::ok(faketlv::item(150, "def"))}
            << 0 << notificationJson(9, "abcdef") << Pieces{{3, 3}, {3, 3}};
        // A refused piece fails the whole query (3), and the three bytes already received are
        // dropped.
        QTest::newRow("a piece refused")
            << Replies{FakeReply::ok(n9 + faketlv::u16(149, 6) + faketlv::item(150, "abc")), FakeReply::withStatus(2)}
            << 3 << QByteArray() << Pieces{{3, 3}};
        // Five busy replies to the one piece request make six identical (3, 3) requests before
        // "def" arrives.
        FakeReply busyPiece = FakeReply::ok(faketlv::item(150, "def"));
        busyPiece.busy = 5;
        QTest::newRow("a piece after five busy replies")
            << Replies{FakeReply::ok(n9 + faketlv::u16(149, 6) + faketlv::item(150, "abc")), busyPiece} << 0
            << notificationJson(9, "abcdef") << QVector<QPair<int, int>>(6, qMakePair(3, 3)).toList();
    }
    // Every row downloads with action 0 and reads back, from each 409 request, the position under
    // tag 46 and the size under tag 149.
    void downloadScripted()
    {
        QFETCH(QList<FakeReply>, replies);
        QFETCH(int, result);
        QFETCH(QByteArray, response);
        QFETCH(Pieces, pieces);
        for (const FakeReply& r : replies)
            fake->enqueue(r);
        const QueryRun run = runQuery(make(new NetQueryImportNotification(0)));
        QCOMPARE(run.result, result);
        QCOMPARE(run.response, response);
        Pieces asked;
        for (const FakeRequest& r : fake->requests(409))
            asked << qMakePair(int(r.uintValue(46)), int(r.uintValue(149)));
        QCOMPARE(asked, pieces);
    }

    // Every 409 reply repeats the size of 6 but never brings data. The query gives up with a
    // protocol error after MaxEmptyReplies piece requests and drops the three bytes it had.
    void deviceThatNeverDeliversIsGivenUp()
    {
        fake->enqueue(408, FakeReply::ok(faketlv::u32(145, 9) + faketlv::u16(149, 6) + faketlv::item(150, "abc")));
        fake->setHandler(409, [](const FakeRequest&) { return FakeReply::ok(faketlv::u16(149, 6)); });
        const QueryRun run = runQuery(make(new NetQueryImportNotification(0)));
        QCOMPARE(run.result, 2);
        QVERIFY(run.response.isEmpty());
        QCOMPARE(fake->requests(409).size(), NotificationAssembly::MaxEmptyReplies);
    }

    // A 40-byte record in chunks of 10, with the drive cutting its reply to the second piece
    // request. The cut frame is a network error (1), no partial data is reported, and no third
    // piece is asked.
    void cutPieceEndsWithNetworkError()
    {
        FakeNotificationDrive drive;
        drive.chunk = 10;
        drive.cutPieceReply = 2;
        drive.add(3, FakeNotificationDrive::record(QByteArray(40, 'z')));
        drive.install(*fake);
        const QueryRun run = runQuery(make(new NetQueryImportNotification(1)));
        QCOMPARE(run.result, 1);
        QVERIFY(run.response.isEmpty());
        QCOMPARE(drive.pieceRequests().size(), 2);
    }

    // ---- confirmation ----

    void confirmationTakesTheOldestWithItsCrc()
    {
        // Confirmation needs both the oldest unconfirmed number and its record CRC; each of the
        // first two calls gets one of them wrong and is refused with 3.
        FakeNotificationDrive drive;
        const QByteArray first = FakeNotificationDrive::record("first");
        drive.add(20, first);
        drive.add(21, FakeNotificationDrive::record("second"));
        drive.install(*fake);
        // Number 21 is not the oldest, so it is refused even with a correct CRC.
        QCOMPARE(runQuery(make(new NetQueryConfirmNotification(21, FakeNotificationDrive::recordCrc(first)))).result,
                 3);
        // The right number with CRC 0 is refused as well.
        QCOMPARE(runQuery(make(new NetQueryConfirmNotification(20, 0))).result, 3);
        // Only the pair (20, CRC of first) confirms: notification 20 moves to confirmed, and 21
        // stays unconfirmed.
        const QueryRun run =
            runQuery(make(new NetQueryConfirmNotification(20, FakeNotificationDrive::recordCrc(first))));
        QCOMPARE(run.result, 0);
        QVERIFY(run.response.isEmpty());
        QCOMPARE(drive.confirmed(), QList<quint32>{20});
        QCOMPARE(drive.unconfirmed().size(), 1);
    }

    // ---- registration report ----

    void registrationReport_data()
    {
        // A 406 reply with status 0 means more parts follow by 407; a reply with status 5 carries
        // the last part. data is the joined report the response must hold in Base64.
        QTest::addColumn<QList<FakeReply>>("replies");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("requests");
        using Replies = QList<FakeReply>;
        // "AAA" from 406 and "BB" from the closing 407 are joined in order.
        QTest::newRow("406 then 407") << Replies{FakeReply::ok("AAA"), FakeReply::withStatus(5, "BB")} << 0
                                      << QByteArray("AAABB") << 2;
        QTest::newRow("all in the first reply")
            << Replies{FakeReply::withStatus(5, "AAA")} << 0 << QByteArray("AAA") << 1;
        // Status 5 with no bytes at all is the no-data code 4, whether it comes at once or after
        // empty parts.
        QTest::newRow("nothing at all") << Replies{FakeReply::withStatus(5)} << 4 << QByteArray() << 1;
        QTest::newRow("empty parts, then nothing")
            << Replies{FakeReply::ok(), FakeReply::withStatus(5)} << 4 << QByteArray() << 2;
        // Five busy replies to 406 make six identical requests, then "R" with status 5 ends with
        // success.
        FakeReply busyFive = FakeReply::withStatus(5, "R");
        busyFive.busy = 5;
        QTest::newRow("busy five times") << Replies{busyFive} << 0 << QByteArray("R") << 6;
        FakeReply busySix = FakeReply::withStatus(5, "R");
        busySix.busy = 6;
        QTest::newRow("busy a sixth time") << Replies{busySix} << 3 << QByteArray() << 6;
        // A failing status on the 407 part fails the query (3) and drops the "A" already received.
        QTest::newRow("status 3") << Replies{FakeReply::ok("A"), FakeReply::withStatus(3)} << 3 << QByteArray() << 2;
    }
    void registrationReport()
    {
        QFETCH(QList<FakeReply>, replies);
        QFETCH(int, result);
        QFETCH(QByteArray, data);
        QFETCH(int, requests);
        for (const FakeReply& r : replies)
            fake->enqueue(r);
        const QueryRun run = runQuery(make(new NetQueryApiImportReg(1)));
        QCOMPARE(run.result, result);
        // An empty expected report means an empty response, not {"data":""}.
        QCOMPARE(run.response, data.isEmpty() ? QByteArray() : QByteArray(R"({"data":")") + data.toBase64() + "\"}");
        const QList<FakeRequest> sent = fake->requests();
        QCOMPARE(sent.size(), requests);
        // The first request is always 406, and every 407 after it goes out without a body.
        QCOMPARE(sent[0].command, quint16(406));
        for (int i = 1; i < sent.size(); ++i) {
            if (sent[i].command == 407)
                QVERIFY(!sent[i].hasBody);
        }
    }
};

VELMORA_TEST_GUILESS_MAIN(TestNotificationQueries)
#include "tst_notificationqueries.moc"
