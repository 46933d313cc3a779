// The query base: framing of the byte stream, frame errors, the busy rule with its
// class-wide counter, socket errors, cancel and the reply time-out. Driven through the state
// query (busy rule, serial) against the fake register.
#include "net/netquerygetstate.h"
#include "net/netqueryupdate.h"
#include "querytest.h"
#include "stucklistener.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QThread>

Q_DECLARE_METATYPE(FakeReply)

class TestNetQuery : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeRegister> fake;

    NetQueryGetState* stateQuery() { return setUp(new NetQueryGetState(), *fake); }

private slots:
    void init()
    {
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
    }
    void cleanup() { fake.reset(); }

    // The Base64 result text, written without the JSON writer, is its text byte for byte, also
    // across the slices it is encoded in.
    void dataTextIsTheJsonWritersText_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {0, 1, 2, 3, 49151, 49152, 49153, 150001})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }
    void dataTextIsTheJsonWritersText()
    {
        QFETCH(int, size);
        QByteArray bytes(size, '\0');
        for (int i = 0; i < size; ++i)
            bytes[i] = char(i * 7 + i / 251);
        QCOMPARE(NetQuery::dataText(bytes), velmora::dumpJsonBytes(Json{{"data", bytes.toBase64().toStdString()}}));
    }

    void splitReplyIsProcessedOnce_data()
    {
        QTest::addColumn<QList<int>>("chunks");
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("whole") << QList<int>() << 0;
        QTest::newRow("byte at a time") << ones(64) << 2;
        QTest::newRow("header apart") << QList<int>{2, 2, 5} << 10;
        QTest::newRow("crc apart") << QList<int>{20} << 10;
    }
    void splitReplyIsProcessedOnce()
    {
        QFETCH(QList<int>, chunks);
        QFETCH(int, pauseMs);
        FakeReply reply = FakeReply::ok(faketlv::text(24, "123") + faketlv::u8(27, 1));
        reply.chunks = chunks;
        reply.chunkPauseMs = pauseMs;
        fake->enqueue(6, reply);
        const QueryRun run = runQuery(stateQuery());
        QCOMPARE(run.finishedCount, 1);
        QCOMPARE(run.result, 0);
        QCOMPARE(run.response, QByteArray(R"({"fd_serial":"123","taxcode":1})"));
        QCOMPARE(fake->requests(6).size(), 1);
    }

    // A modal progress dialog spins the event loop inside every progress report. The reply to
    // the request just sent may arrive then: the socket keeps it without a readyRead of its
    // own, and the query must still take it instead of waiting for its time-out.
    void replyArrivingWhileAStepSpinsTheLoopIsTaken()
    {
        const QByteArray image(4 * NetQueryUpdate::BlockSize, 'x');
        auto* query = setUp(new NetQueryUpdate(), *fake, QStringLiteral("0001"), image);
        query->setReplyTimeout(3000);
        const FakeRegister* device = fake.get();
        QObject::connect(query, &NetQuery::updated, query, [device](int block, int) {
            // The request for this block is on its way: let its reply come in right here.
            QElapsedTimer waited;
            waited.start();
            while (device->requests(NetQueryUpdate::BlockCommand).size() < block && waited.elapsed() < 2000)
                QThread::msleep(1);
            QThread::msleep(20);
            QCoreApplication::processEvents();
        });
        QElapsedTimer clock;
        clock.start();
        const QueryRun run = runQuery(query);
        QCOMPARE(run.result, int(NetQuery::Done));
        QCOMPARE(fake->requests(NetQueryUpdate::BlockCommand).size(), 4);
        QVERIFY2(clock.elapsed() < 2500, "a reply was left waiting in the socket");
    }

    void badFramesEndWithProtocolError_data()
    {
        QTest::addColumn<FakeReply>("reply");
        QTest::newRow("bad magic") << FakeReply::make(FakeReply::BadMagic);
        QTest::newRow("bad crc") << FakeReply::make(FakeReply::BadCrc);
        FakeReply shortLength = FakeReply::make(FakeReply::Raw);
        shortLength.raw = hex("efbe0200aabbccdd");
        QTest::newRow("length below 4") << shortLength;
        FakeReply magicOnly = FakeReply::make(FakeReply::Raw);
        magicOnly.raw = hex("4142");
        QTest::newRow("garbage") << magicOnly;
        // A stream that announces the largest frame and then never stops.
        FakeReply endless = FakeReply::make(FakeReply::Raw);
        endless.raw = hex("efbeffff") + QByteArray(200000, 'z');
        QTest::newRow("beyond the largest frame") << endless;
    }
    void badFramesEndWithProtocolError()
    {
        QFETCH(FakeReply, reply);
        fake->enqueue(6, reply);
        const QueryRun run = runQuery(stateQuery());
        QCOMPARE(run.finishedCount, 1);
        QCOMPARE(run.result, 2);
        QVERIFY(run.response.isEmpty());
        QCOMPARE(fake->requests(6).size(), 1);
    }

    void busyRepliesResendTheSameFrame_data()
    {
        QTest::addColumn<int>("busy");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("requests");
        QTest::newRow("five busy, then done") << 5 << 0 << 6;
        QTest::newRow("six busy") << 6 << 3 << 6;
    }
    void busyRepliesResendTheSameFrame()
    {
        QFETCH(int, busy);
        QFETCH(int, result);
        QFETCH(int, requests);
        FakeReply reply = FakeReply::ok(faketlv::u8(27, 2));
        reply.busy = busy;
        fake->enqueue(6, reply);
        const QueryRun run = runQuery(stateQuery());
        QCOMPARE(run.result, result);
        const QList<FakeRequest> sent = fake->requests(6);
        QCOMPARE(sent.size(), requests);
        for (const FakeRequest& r : sent)
            QCOMPARE(r.frame, sent.first().frame);
        QCOMPARE(fake->connections(), 1);
    }

    void busyCountCarriesOverAfterSocketError()
    {
        fake->enqueue(6, FakeReply::withStatus(1));
        fake->enqueue(6, FakeReply::withStatus(1));
        fake->enqueue(6, FakeReply::make(FakeReply::Close));
        QCOMPARE(runQuery(stateQuery()).result, 1);

        // The class's counter stands at 2: the next query gives up after three resends.
        fake->clear();
        FakeReply reply = FakeReply::ok();
        reply.busy = 10;
        fake->enqueue(6, reply);
        QCOMPARE(runQuery(stateQuery()).result, 3);
        QCOMPARE(fake->requests(6).size(), 4);

        // Giving up set it back to 0.
        fake->clear();
        reply.busy = 5;
        fake->enqueue(6, reply);
        QCOMPARE(runQuery(stateQuery()).result, 0);
        QCOMPARE(fake->requests(6).size(), 6);
    }

    void otherStatusEndsAtOnce()
    {
        fake->enqueue(6, FakeReply::withStatus(2, faketlv::u8(27, 1)));
        const QueryRun run = runQuery(stateQuery());
        QCOMPARE(run.result, 3);
        QVERIFY(run.response.isEmpty());
        QCOMPARE(fake->requests(6).size(), 1);
    }

    void refusedConnectionIsNetworkError()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 port = probe.serverPort();
        probe.close();
        auto* query = new NetQueryGetState();
        query->setup(QStringLiteral("127.0.0.1"), port, QStringLiteral("1"), QByteArray());
        const QueryRun run = runQuery(query);
        QCOMPARE(run.finishedCount, 1);
        QCOMPARE(run.result, 1);
        QCOMPARE(run.connectedCount, 0);
    }

    void closeWithoutReplyIsNetworkError()
    {
        fake->enqueue(6, FakeReply::make(FakeReply::Close));
        const QueryRun run = runQuery(stateQuery());
        QCOMPARE(run.connectedCount, 1);
        QCOMPARE(run.result, 1);
    }

    void stopEndsAtOnceWhileTheDeviceIsSilent()
    {
        fake->enqueue(6, FakeReply::make(FakeReply::Silent));
        NetQueryGetState* query = stateQuery();
        QSignalSpy cancelled(query, &NetQuery::cancelled);
        QSignalSpy finished(query, &NetQuery::finished);
        query->run();
        QTRY_COMPARE(fake->requests(6).size(), 1);
        QTest::qWait(50);
        query->stop();
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(query->result(), 0);
        QTest::qWait(100);
        query->stop();
        QCOMPARE(cancelled.count(), 1);
        QCOMPARE(finished.count(), 0);
        delete query;
    }

    void silenceEndsWithNetworkError()
    {
        fake->enqueue(6, FakeReply::make(FakeReply::Silent));
        NetQueryGetState* query = stateQuery();
        QCOMPARE(query->replyTimeoutMs(), 60000);
        query->setReplyTimeout(300);
        QElapsedTimer clock;
        clock.start();
        const QueryRun run = runQuery(query);
        QCOMPARE(run.finishedCount, 1);
        QCOMPARE(run.result, 1);
        QVERIFY(clock.elapsed() >= 290);
    }

    void hangingConnectEnds_data()
    {
        QTest::addColumn<bool>("stop");
        QTest::newRow("by the time-out") << false;
        QTest::newRow("by stop, before the time-out") << true;
    }

    void hangingConnectEnds()
    {
        // A connection that is never answered (the packets are swallowed) ends by the same
        // time-out as a silent reply, not by the system's after minutes; a stop before then
        // ends it at once, and the time-out reports nothing after it.
        QFETCH(bool, stop);
        StuckListener stuck;
        // Without a hanging listener the row would test nothing: that is a failure here.
        QVERIFY2(stuck.start(), "no loopback listener could be made to hang");
        auto* query = new NetQueryGetState();
        query->setup(QStringLiteral("127.0.0.1"), stuck.port(), QStringLiteral("1"), QByteArray());
        query->setReplyTimeout(300);
        if (stop) {
            QSignalSpy cancelled(query, &NetQuery::cancelled);
            QSignalSpy finished(query, &NetQuery::finished);
            query->run();
            QTest::qWait(100);
            query->stop();
            QCOMPARE(cancelled.count(), 1);
            QTest::qWait(400);
            QCOMPARE(finished.count(), 0);
            QCOMPARE(cancelled.count(), 1);
            delete query;
            return;
        }
        QElapsedTimer clock;
        clock.start();
        // The row's own limit: a connection the time-out does not end fails it after 5 s.
        const QueryRun run = runQuery(query, 5000);
        QCOMPARE(run.connectedCount, 0);
        QCOMPARE(run.finishedCount, 1);
        QCOMPARE(run.result, 1);
        QVERIFY(clock.elapsed() >= 290);
        QVERIFY(clock.elapsed() < 4000);
    }

    void slowButSteadyReplyIsNotCutOff()
    {
        // The time-out measures silence, not the whole reply.
        FakeReply reply = FakeReply::ok(faketlv::u8(27, 1));
        reply.chunks = ones(40);
        reply.chunkPauseMs = 20;
        fake->enqueue(6, reply);
        NetQueryGetState* query = stateQuery();
        query->setReplyTimeout(300);
        QCOMPARE(runQuery(query).result, 0);
    }

    void errorTexts()
    {
        QCOMPARE(NetQuery::errorText(0), QString());
        QCOMPARE(NetQuery::errorText(1), QStringLiteral("Ошибка сети"));
        QCOMPARE(NetQuery::errorText(2), QStringLiteral("Ошибка протокола передачи данных"));
        QCOMPARE(NetQuery::errorText(3), QStringLiteral("Ошибка выполнения операции"));
        QCOMPARE(NetQuery::errorText(4), QStringLiteral("Нет данных"));
        QCOMPARE(NetQuery::errorText(5), QStringLiteral("Неизвестная ошибка (5)"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestNetQuery)
#include "tst_netquery.moc"
