// The one-request queries (information, state, fiscal-drive state, registration, restart,
// registration edit, close shift and archive, clock) and the query factory.
#include "net/netcontroller.h"
#include "net/netqueryclosearchive.h"
#include "net/netquerycloseshift.h"
#include "net/netqueryeditregistration.h"
#include "net/netquerygetfdstate.h"
#include "net/netquerygetinfo.h"
#include "net/netquerygetstate.h"
#include "net/netqueryregistration.h"
#include "net/netqueryreset.h"
#include "net/netquerysetdatetime.h"
#include "querytest.h"
#include "testenv.h"

#include <QPointer>
#include <QTimeZone>

#include <functional>

using QueryMaker = std::function<NetQuery*()>;
// Q_DECLARE_METATYPE lets QueryMaker and FakeReply go into QTest data columns and be read back
// with QFETCH.
Q_DECLARE_METATYPE(QueryMaker)
Q_DECLARE_METATYPE(FakeReply)

class TestQueries : public QObject
{
    Q_OBJECT

private:
    // Rebuilt in init() for each test function and data row, so nothing queued or recorded in one
    // row reaches the next.
    std::unique_ptr<FakeRegister> fake;
    // Reset in cleanup() before the fake, so the controller and its queries are destroyed while
    // the fake register is still there.
    std::unique_ptr<NetController> controller;

    // Runs a query made by the controller for the fake register.
    QueryRun runOne(NetQuery* query) { return runQuery(query); }

private slots:
    void init()
    {
        // The test cannot go on unless the fake starts listening. The controller is then pointed
        // at the fake's port with serial "00012345", which the later tests expect to find on
        // requests.
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
        controller = std::make_unique<NetController>();
        controller->setDevice(QStringLiteral("127.0.0.1:%1").arg(fake->port()), QStringLiteral("00012345"));
    }
    void cleanup()
    {
        controller.reset();
        fake.reset();
    }

    // The query is set up by hand with serial "999" instead of through the controller. The request
    // is then checked to carry no serial, so the information query drops any serial it is given.
    void informationRequestNeverCarriesTheSerial()
    {
        // Each tag in the reply body shows up as one JSON key. The expected text lists its keys in
        // alphabetical order, so the comparison is byte-exact against that order.
        const QByteArray body = faketlv::u16(1, 0x4030) + faketlv::u16(2, 123) + faketlv::u16(3, 4) + faketlv::u8(54, 1)
                                + faketlv::u16(4, 512) + faketlv::u16(5, 1000) + faketlv::u16(135, 10)
                                + faketlv::u16(22, 256) + faketlv::u32(57, 7) + faketlv::text(6, "00012345");
        fake->enqueue(1, FakeReply::ok(body));
        auto* query = new NetQueryGetInfo();
        query->setup(QStringLiteral("127.0.0.1"), fake->port(), QStringLiteral("999"), QByteArray());
        const QueryRun run = runOne(query);
        QCOMPARE(run.result, 0);
        QCOMPARE(
            run.response,
            QByteArray(R"({"active_goods":10,"boot_version":7,"build":123,"flags":4,"flash_bank":1,)"
                       R"("flash_size":512,"goods_count":1000,"page_size":256,"serial":"00012345","version":16432})"));
        // value(0) takes the first recorded request for command 1, or a default FakeRequest if
        // none was recorded.
        const FakeRequest request = fake->requests(1).value(0);
        QVERIFY(!request.hasSerial);
        QVERIFY(!request.hasBody);
    }

    // faketlv::u16(1, 0x4030) gives "version":16432 above. The raw bytes hex("4030") give 12352
    // (0x3040), so a two-byte value is read with its low byte first.
    void informationResults_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("response");
        QTest::newRow("version only") << FakeReply::ok(faketlv::item(1, hex("4030"))) << 0
                                      << QByteArray(R"({"version":12352})");
        // A success with no tags yields an empty response, not an empty JSON object.
        QTest::newRow("no tags") << FakeReply::ok() << 0 << QByteArray();
        // A non-zero status from the register maps to result 3 and leaves the response empty.
        QTest::newRow("status 2") << FakeReply::withStatus(2, faketlv::u16(1, 1)) << 3 << QByteArray();
    }
    void informationResults()
    {
        QFETCH(FakeReply, reply);
        QFETCH(int, result);
        QFETCH(QByteArray, response);
        fake->enqueue(1, reply);
        // The query is made through the controller's factory, unlike the hand-built one in the
        // test above.
        NetQuery* query = controller->getInfo();
        // The controller holds a serial, yet the information query is handed none.
        QVERIFY(query->deviceSerial().isEmpty());
        const QueryRun run = runOne(query);
        QCOMPARE(run.result, result);
        QCOMPARE(run.response, response);
        QVERIFY(!fake->requests(1).value(0).hasSerial);
    }

    // The "full" row covers every tag the state query maps. The two smaller rows show that missing
    // tags are simply left out of the JSON.
    void stateResults_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("response");
        QTest::newRow("full") << faketlv::u16(23, 0x0102) + faketlv::u8(25, 3) + faketlv::u8(26, 4) + faketlv::u8(49, 5)
                                     + faketlv::u8(27, 6) + faketlv::text(24, "9999078900001234")
                                     + faketlv::text(28, "0000000001012345") + faketlv::u32(139, 1609459200)
                                     + faketlv::u8(124, 4)
                              << QByteArray(R"({"agents":3,"date_time":1609459200,"dev_context":258,"fd_ext_mode":5,)"
                                            R"("fd_mode":4,"fd_serial":"9999078900001234","regnum":"0000000001012345",)"
                                            R"("taxcode":6})");
        QTest::newRow("two tags") << faketlv::text(24, "123") + faketlv::u8(27, 1)
                                  << QByteArray(R"({"fd_serial":"123","taxcode":1})");
        QTest::newRow("no tags") << QByteArray() << QByteArray();
    }
    void stateResults()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, response);
        fake->enqueue(6, FakeReply::ok(body));
        const QueryRun run = runOne(controller->getState());
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response, response);
        // Unlike the information query, the state query sends the controller's serial with its
        // request.
        QCOMPARE(fake->requests(6).value(0).serial, QByteArray("00012345"));
    }

    // With busy = 3 the fake answers busy three times before the real reply. The state query
    // retries through them and records four requests in all, ending in success.
    void stateAfterThreeBusyReplies()
    {
        FakeReply reply = FakeReply::ok(faketlv::u8(27, 1));
        reply.busy = 3;
        fake->enqueue(6, reply);
        QCOMPARE(runOne(controller->getState()).result, 0);
        QCOMPARE(fake->requests(6).size(), 4);
    }

    // Tag 200 is in the "full" body but has no key in the expected JSON, so tags the query does
    // not know are dropped.
    void fiscalDriveState_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("response");
        QTest::newRow("full") << faketlv::text(24, "9999") + faketlv::u32(18, 1) + faketlv::u32(16, 2)
                                     + faketlv::u8(78, 3) + faketlv::u8(79, 4) + faketlv::u16(43, 5)
                                     + faketlv::u16(86, 6) + faketlv::u8(82, 7) + faketlv::u16(83, 8)
                                     + faketlv::u32(84, 9) + faketlv::u32(85, 10) + faketlv::u32(80, 11)
                                     + faketlv::u8(81, 12) + faketlv::u8(88, 13) + faketlv::u32(89, 14)
                                     + faketlv::u32(90, 15) + faketlv::u8(124, 16) + faketlv::u8(125, 17)
                                     + faketlv::u8(200, 1)
                              << QByteArray(R"({"fd_expired":11,"fd_flags":3,"fd_last_date":1,"fd_last_doc":2,)"
                                            R"("fd_phase":4,"fd_reg_count":13,"fd_reg_date":15,"fd_reg_document":14,)"
                                            R"("fd_reg_left":12,"fd_serial":"9999","fd_shift_state":7,"fd_waiting":8,)"
                                            R"("fd_waiting_date":10,"fd_waiting_document":9,"ffd_version":16,)"
                                            R"("kkt_ffd_version":17,"shift_doc_number":6,"shift_id":5})");
        QTest::newRow("serial alone") << faketlv::text(24, "77") << QByteArray(R"({"fd_serial":"77"})");
        // A two-byte value is still accepted for the last-document field, which gets four bytes in
        // the "full" row. Bytes 34 12 read as 0x1234 = 4660.
        QTest::newRow("short last document") << faketlv::item(16, hex("3412")) << QByteArray(R"({"fd_last_doc":4660})");
        QTest::newRow("no tags") << QByteArray() << QByteArray();
    }
    void fiscalDriveState()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, response);
        fake->enqueue(104, FakeReply::ok(body));
        const QueryRun run = runOne(controller->getFdState());
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response, response);
        // The fiscal-drive state request carries the serial but no body.
        const FakeRequest request = fake->requests(104).value(0);
        QVERIFY(request.hasSerial);
        QVERIFY(!request.hasBody);
    }

    // The lambdas call controller.get() only when invoked during the test function. They therefore
    // use the controller that init() built for that row, not one that existed when the rows were
    // made.
    void busyIsFinalWithoutTheBusyRule_data()
    {
        QTest::addColumn<quint16>("command");
        QTest::addColumn<QueryMaker>("make");
        auto ctl = [this]() { return controller.get(); };
        // The casts make each lambda return NetQuery*, matching QueryMaker, whatever query type
        // the controller hands back.
        QTest::newRow("registration") << quint16(
            103) << QueryMaker([=]() { return (NetQuery*)ctl()->registration(hex("01000100ff")); });
        QTest::newRow("restart") << quint16(15) << QueryMaker([=]() { return (NetQuery*)ctl()->reset(); });
        QTest::newRow("clock") << quint16(
            18) << QueryMaker([=]() { return (NetQuery*)ctl()->setDateTime(QDateTime::currentDateTimeUtc()); });
        QTest::newRow("close shift") << quint16(106)
                                     << QueryMaker([=]() { return (NetQuery*)ctl()->closeShift(1, false); });
        QTest::newRow("close archive") << quint16(109)
                                       << QueryMaker([=]() { return (NetQuery*)ctl()->closeArchive(1, true); });
    }
    // The first run gets status 1 and must stop there with result 3, after one request. The ok
    // reply queued behind it is never asked for.
    void busyIsFinalWithoutTheBusyRule()
    {
        QFETCH(quint16, command);
        QFETCH(QueryMaker, make);
        fake->enqueue(command, FakeReply::withStatus(1));
        fake->enqueue(command, FakeReply::ok());
        const QueryRun run = runOne(make());
        QCOMPARE(run.result, 3);
        QCOMPARE(fake->requests(command).size(), 1);

        // clear() drops the leftover queued reply and the recorded requests. In the second run the
        // fake's default answer is taken as plain success with an empty response.
        fake->clear();
        const QueryRun ok = runOne(make());
        QCOMPARE(ok.result, 0);
        QVERIFY(ok.response.isEmpty());
    }

    // Each row pairs a command with the exact body the fake should receive. An empty expected body
    // also means the request must carry no body at all.
    void requestBodies_data()
    {
        QTest::addColumn<quint16>("command");
        QTest::addColumn<QueryMaker>("make");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("close shift") << quint16(106)
                                     << QueryMaker([this]() { return (NetQuery*)controller->closeShift(1, false); })
                                     << hex("0d0002000100");
        // The forced flag appends bytes after the user field; without it the body stops there.
        QTest::newRow("close shift, forced")
            << quint16(106) << QueryMaker([this]() { return (NetQuery*)controller->closeShift(1, true); })
            << hex("0d0002000100ae00010001");
        QTest::newRow("close archive") << quint16(109)
                                       << QueryMaker([this]() { return (NetQuery*)controller->closeArchive(1, false); })
                                       << hex("0d0002000100");
        // User 0x1234 shows up as bytes 34 12 in the body, low byte first.
        QTest::newRow("close archive, user 0x1234")
            << quint16(109) << QueryMaker([this]() { return (NetQuery*)controller->closeArchive(0x1234, true); })
            << hex("0d0002003412ae00010001");
        // All three clock rows describe the same instant in different zones and expect the same
        // body bytes. So only the moment is sent, not the zone or offset.
        const QDateTime utc(QDate(2021, 1, 1), QTime(0, 0), Qt::UTC);
        QTest::newRow("clock, UTC") << quint16(18)
                                    << QueryMaker([=]() { return (NetQuery*)controller->setDateTime(utc); })
                                    << hex("8b00040000 66ee5f");
        const QDateTime moscow = utc.toTimeZone(QTimeZone(3 * 3600));
        QTest::newRow("clock, another zone")
            << quint16(18) << QueryMaker([=]() { return (NetQuery*)controller->setDateTime(moscow); })
            << hex("8b0004000066ee5f");
        const QDateTime offset = utc.toOffsetFromUtc(-5 * 3600);
        QTest::newRow("clock, fixed offset")
            << quint16(18) << QueryMaker([=]() { return (NetQuery*)controller->setDateTime(offset); })
            << hex("8b0004000066ee5f");
        const QByteArray registration = faketlv::text(28, "0000000001012345") + faketlv::u8(27, 1);
        QTest::newRow("registration") << quint16(103)
                                      << QueryMaker([=]() { return (NetQuery*)controller->registration(registration); })
                                      << registration;
        // An empty registration body is passed through as a request without a body, not rejected.
        QTest::newRow("registration, empty body")
            << quint16(103) << QueryMaker([this]() { return (NetQuery*)controller->registration(QByteArray()); })
            << QByteArray();
        QTest::newRow("registration edit")
            << quint16(11) << QueryMaker([=]() { return (NetQuery*)controller->editRegistration(registration); })
            << registration;
        QTest::newRow("restart") << quint16(15) << QueryMaker([this]() { return (NetQuery*)controller->reset(); })
                                 << QByteArray();
    }
    void requestBodies()
    {
        QFETCH(quint16, command);
        QFETCH(QueryMaker, make);
        QFETCH(QByteArray, body);
        // No reply is queued here, so the fake's default answer must count as success for each
        // command.
        QCOMPARE(runOne(make()).result, 0);
        const FakeRequest request = fake->requests(command).value(0);
        QCOMPARE(request.body, body);
        QCOMPARE(request.hasBody, !body.isEmpty());
        QCOMPARE(request.serial, QByteArray("00012345"));
    }

    // Registration edit retries on busy. Five busy replies then success give result 0 after six
    // requests. Six busy replies end with result 3, also after six requests, so six attempts is
    // the limit.
    void registrationEditFollowsTheBusyRule_data()
    {
        QTest::addColumn<int>("busy");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("requests");
        QTest::newRow("five busy") << 5 << 0 << 6;
        QTest::newRow("six busy") << 6 << 3 << 6;
    }
    void registrationEditFollowsTheBusyRule()
    {
        QFETCH(int, busy);
        QFETCH(int, result);
        QFETCH(int, requests);
        FakeReply reply = FakeReply::ok(faketlv::u8(1, 1));
        reply.busy = busy;
        fake->enqueue(11, reply);
        const QueryRun run = runOne(controller->editRegistration(hex("1c00020031 32")));
        QCOMPARE(run.result, result);
        // Even the successful run leaves the response empty, although the final reply carries a
        // tag.
        QVERIFY(run.response.isEmpty());
        QCOMPARE(fake->requests(11).size(), requests);
    }

    // The port defaults to 8080 when the address gives none. An empty address leaves the host
    // empty too. An out-of-range port such as 99999 clears the host and keeps 8080. A bracketed
    // IPv6 host is returned without its brackets.
    void setDeviceParsesTheAddress_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host alone") << "192.168.1.20"
                                    << "192.168.1.20" << 8080;
        QTest::newRow("host and port") << "192.168.1.20:9100"
                                       << "192.168.1.20" << 9100;
        QTest::newRow("name") << "kassa.local:81"
                              << "kassa.local" << 81;
        QTest::newRow("empty") << ""
                               << "" << 8080;
        QTest::newRow("bad port") << "10.0.0.1:99999"
                                  << "" << 8080;
        QTest::newRow("ipv6") << "[::1]:9000"
                              << "::1" << 9000;
    }
    void setDeviceParsesTheAddress()
    {
        QFETCH(QString, address);
        QFETCH(QString, host);
        QFETCH(int, port);
        // A fresh controller with its own defaults is used, not the one from init().
        NetController c;
        QCOMPARE(c.host(), QString());
        QCOMPARE(c.serial(), QString());
        QCOMPARE(c.port(), quint16(8080));
        c.setDevice(address, QStringLiteral("42"));
        QCOMPARE(c.host(), host);
        QCOMPARE(int(c.port()), port);
        QCOMPARE(c.serial(), QStringLiteral("42"));
    }

    // Each query takes the address and serial the controller holds when the query is made. A later
    // setDevice() leaves earlier queries untouched.
    void factoryHandsOverTheAddressAndSerialOfTheMoment()
    {
        NetQuery* before = controller->getState();
        controller->setDevice(QStringLiteral("127.0.0.1:1"), QStringLiteral("777"));
        NetQuery* after = controller->getState();
        QCOMPARE(before->port(), fake->port());
        QCOMPARE(before->deviceSerial(), QStringLiteral("00012345"));
        QCOMPARE(after->port(), quint16(1));
        QCOMPARE(after->deviceSerial(), QStringLiteral("777"));
        // Only `before` is run; a run query removes itself once it ends. `after` never runs, so it
        // is deleted here by hand.
        QCOMPARE(runOne(before).result, 0);
        delete after;
    }

    // Two state queries run in turn, one answered with a tag and one with status 3. The controller
    // must relay each ending as finished(QByteArray) and finished(), and emit connected once per
    // query. Each query must be gone afterwards.
    void controllerRelaysEveryEndThenTheQueryGoes()
    {
        QSignalSpy relayed(controller.get(), SIGNAL(finished(QByteArray)));
        QSignalSpy relayedPlain(controller.get(), SIGNAL(finished()));
        QSignalSpy connectedSpy(controller.get(), &NetController::connected);
        fake->enqueue(6, FakeReply::ok(faketlv::u8(27, 1)));
        fake->enqueue(6, FakeReply::withStatus(3));

        // The second pass expects an empty relayed text, because status 3 gives result 3 with no
        // JSON.
        for (const QByteArray& expected : {QByteArray(R"({"taxcode":1})"), QByteArray()}) {
            QPointer<NetQueryGetState> query = controller->getState();
            int resultSeen = -1;
            int relayedAtSlot = -1;
            // The caller's own slot comes after the relay and can still read the query.
            connect(query, &NetQuery::finished, this, [&]() {
                // Reading the relay count inside the caller's slot shows the controller's relay
                // already happened. Reading result() shows the query still exists at that point.
                relayedAtSlot = relayed.count();
                resultSeen = query->result();
            });
            const int before = relayed.count();
            query->run();
            QTRY_COMPARE(relayed.count(), before + 1);
            QCOMPARE(relayed.last().at(0).toByteArray(), expected);
            QCOMPARE(resultSeen, expected.isEmpty() ? 3 : 0);
            QCOMPARE(relayedAtSlot, before + 1);
            // QPointer turns null once the query is deleted, so this waits for the query to remove
            // itself after finishing.
            QTRY_VERIFY(query.isNull());
        }
        // Each of the two queries produced exactly one plain finished() and one connected().
        QCOMPARE(relayedPlain.count(), 2);
        QCOMPARE(connectedSpy.count(), 2);
    }

    // A stopped query ends with cancelled() and no finished(); it must go all the same, before
    // its connection is up, while a reply is awaited, or once it is connected.
    void cancelledQueryGoesToo_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("before connecting") << QStringLiteral("run");
        QTest::newRow("on connecting") << QStringLiteral("connected");
        QTest::newRow("awaiting the reply") << QStringLiteral("request");
    }
    void cancelledQueryGoesToo()
    {
        QFETCH(QString, when);
        QSignalSpy relayed(controller.get(), SIGNAL(finished(QByteArray)));
        // The Silent handler makes the fake never answer command 6, so the query can only end by
        // being stopped.
        fake->setHandler(6, [](const FakeRequest&) { return FakeReply::make(FakeReply::Silent); });
        QPointer<NetQuery> query = controller->getState();
        QSignalSpy cancelled(query.data(), &NetQuery::cancelled);
        // For this row stop() is wired to the query's own connected signal, so the stop happens
        // right as the connection comes up.
        if (when == QLatin1String("connected"))
            connect(query, &NetQuery::connected, query, &NetQuery::stop);
        query->run();
        if (when == QLatin1String("run"))
            query->stop();
        else if (when == QLatin1String("request")) {
            // Waiting until the fake has recorded the request makes sure the stop lands while the
            // reply is awaited.
            QTRY_COMPARE(fake->requests(6).size(), 1);
            query->stop();
        }
        // Whatever the timing, the query must delete itself, signal cancelled() exactly once and
        // cause no relayed finished(QByteArray).
        QTRY_VERIFY(query.isNull());
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(relayed.count(), 0);
    }

    // A close shift with the default successful answer has no JSON to return. The controller still
    // relays the ending, with an empty text.
    void successWithoutJsonRelaysAnEmptyText()
    {
        QSignalSpy relayed(controller.get(), SIGNAL(finished(QByteArray)));
        QPointer<NetQuery> query = controller->closeShift(1, false);
        query->run();
        QTRY_COMPARE(relayed.count(), 1);
        QCOMPARE(relayed.first().at(0).toByteArray(), QByteArray());
        QTRY_VERIFY(query.isNull());
    }
};

// VELMORA_TEST_GUILESS_MAIN builds the test's main(), and the moc include supplies the meta-object
// code for this class, which is declared in the .cpp file itself.
VELMORA_TEST_GUILESS_MAIN(TestQueries)
#include "tst_queries.moc"
