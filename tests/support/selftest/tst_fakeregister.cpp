/*
 * Exercises a fake register server over loopback TCP, together with the JSON script loader that
 * configures it. Requests are built with faketlv framing and sent through a small blocking Client,
 * which cuts replies into frames by their declared length. decode() then checks each reply's
 * magic, length and checksum and splits out its items. Each test gets a fresh fake from init() and
 * loses it in cleanup(), so queued replies, handlers, recorded requests and connection numbers
 * start anew. The fake's side is inspected through requests(), which holds each frame received
 * with its parsed fields; the last test runs the standalone program instead.
 */
#include "fakeregister.h"
#include "fakescript.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

using Items = QList<QPair<quint16, QByteArray>>;

// A request as a client would build it: serial (when given), client version, command, body.
QByteArray request(quint16 command, const QByteArray& serial = {}, const QByteArray& body = {})
{
    // Items are framed in the order appended, and splitRequests relies on it: serial (6) first,
    // then the version item (65), the command (7) and the body (9).
    Items env;
    if (!serial.isEmpty())
        env.append({6, serial});
    env.append({65, QByteArray::fromHex("3a000903")});
    // The command goes out as two little-endian bytes, so command 10 becomes 0a 00.
    env.append({7, QByteArray(1, char(command & 0xFF)) + char(command >> 8)});
    if (!body.isEmpty())
        env.append({9, body});
    return faketlv::frame(env);
}

// Result of decode(); when the frame is not whole, crcOk stays false and items stays empty.
struct Decoded {
    bool whole = false;
    bool magicOk = false;
    bool crcOk = false;
    Items items;
    // Returns the value of the last item with tag t, or an empty array when the tag is absent.
    QByteArray tag(quint16 t) const
    {
        QByteArray v;
        for (const auto& it : items)
            if (it.first == t)
                v = it.second;
        return v;
    }
    bool has(quint16 t) const
    {
        for (const auto& it : items)
            if (it.first == t)
                return true;
        return false;
    }
    // Reads the tag's value as little-endian, so bytes 04 03 02 01 give 0x01020304; a missing tag
    // gives 0.
    int u(quint16 t) const
    {
        const QByteArray v = tag(t);
        int r = 0;
        for (int i = v.size() - 1; i >= 0; --i)
            r = (r << 8) | quint8(v[i]);
        return r;
    }
};

// Bytes 2 and 3 hold a little-endian length that covers everything before the 4-byte CRC; -1 means
// the header has not fully arrived.
int declared(const QByteArray& b)
{
    return b.size() >= 4 ? quint8(b[2]) | (quint8(b[3]) << 8) : -1;
}

// Worked case, the known vector from knownVectors: bytes 2 and 3 are 12 00, so len is 18, the
// frame is 22 bytes, the CRC is bytes 18 to 21 and the items are bytes 4 to 17.
Decoded decode(const QByteArray& f)
{
    Decoded d;
    const int len = declared(f);
    // The magic is checked separately from wholeness, so a bad-magic frame can still count as
    // whole and be split.
    d.whole = len >= 4 && f.size() == len + 4;
    d.magicOk = f.startsWith(QByteArray::fromHex("efbe"));
    if (!d.whole)
        return d;
    const QByteArray crc = f.mid(len, 4);
    const quint32 want =
        quint8(crc[0]) | (quint8(crc[1]) << 8) | (quint8(crc[2]) << 16) | (quint32(quint8(crc[3])) << 24);
    // The CRC covers the magic, the length and the items, that is, everything before the CRC
    // itself.
    d.crcOk = faketlv::crc(f.left(len)) == want;
    d.items = faketlv::split(f.mid(4, len - 4));
    return d;
}

// Blocking test client with 3-second waits; bytes read past one frame stay in pending for the next
// readFrame call.
class Client
{
public:
    explicit Client(quint16 port)
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        // Tests assert this flag rather than relying on later writes to fail.
        connected = socket.waitForConnected(3000);
    }
    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        socket.waitForBytesWritten(3000);
    }
    // Reads one whole frame (by its declared length); whatever arrived on time-out.
    QByteArray readFrame(int timeoutMs = 3000)
    {
        QElapsedTimer t;
        t.start();
        // Stops once pending holds a whole frame, or once the peer has closed with nothing left to
        // read; otherwise it waits for the remaining time, at least 1 ms.
        while (t.elapsed() < timeoutMs) {
            const int len = declared(pending);
            if (len >= 0 && pending.size() >= len + 4)
                break;
            if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
                break;
            if (socket.bytesAvailable() == 0)
                socket.waitForReadyRead(int(qMax<qint64>(1, timeoutMs - t.elapsed())));
            pending += socket.readAll();
        }
        const int len = declared(pending);
        // Without a readable header (for example, 2 raw bytes) everything read is returned; with a
        // header, at most one frame is taken, or a partial frame on time-out.
        const int take = len >= 0 ? qMin(pending.size(), len + 4) : pending.size();
        const QByteArray out = pending.left(take);
        pending.remove(0, take);
        return out;
    }
    // Returns true at once if the socket is already unconnected, so a close that happened during
    // readFrame still counts.
    bool closedByPeer(int timeoutMs = 3000)
    {
        if (socket.state() == QAbstractSocket::UnconnectedState)
            return true;
        return socket.waitForDisconnected(timeoutMs);
    }
    QTcpSocket socket;
    QByteArray pending;
    bool connected = false;
};

} // namespace

class TestFakeRegister : public QObject
{
    Q_OBJECT

private slots:
    // The fake is rebuilt for every test, so connection numbers restart at 1 and no replies or
    // handlers carry over.
    void init()
    {
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
        QCOMPARE(fake->address(), QStringLiteral("127.0.0.1:%1").arg(fake->port()));
    }
    void cleanup() { fake.reset(); }

    // Pins the checksum on a fixed input and the exact bytes of request(1); with nothing queued,
    // the fake echoes the command in tag 7 and status 0 in tag 8, and sends no body (9) or
    // extended (30) item.
    void knownVectors()
    {
        QCOMPARE(faketlv::crc("abc"), quint32(891568578));
        // The information request of a client with version 3.9.58, no serial.
        const QByteArray wire = QByteArray::fromHex("efbe1200410004003a000903070002000100"
                                                    "3d31c85b");
        QCOMPARE(request(1), wire);
        Client c(fake->port());
        QVERIFY(c.connected);
        c.send(wire);
        const Decoded r = decode(c.readFrame());
        QVERIFY(r.whole && r.magicOk && r.crcOk);
        QCOMPARE(r.u(7), 1);
        QCOMPARE(r.u(8), 0);
        QVERIFY(!r.has(9));
        QVERIFY(!r.has(30));
        const FakeRequest q = fake->requests().value(0);
        QVERIFY(q.frameOk);
        QCOMPARE(q.command, quint16(1));
        QCOMPARE(q.clientVersion, quint32(0x0309003A));
        QVERIFY(!q.hasSerial);
        QVERIFY(!q.hasBody);
        QCOMPARE(q.connection, 1);
    }

    // Each row lists the sizes of the writes sent before the rest of the frame; an empty list
    // sends the whole frame at once.
    void splitRequests_data()
    {
        QTest::addColumn<QList<int>>("pieces");
        QTest::newRow("whole") << QList<int>{};
        QTest::newRow("byte by byte") << QList<int>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                                    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
        QTest::newRow("inside header") << QList<int>{3};
        QTest::newRow("inside crc") << QList<int>{30};
    }
    void splitRequests()
    {
        QFETCH(QList<int>, pieces);
        const QByteArray body = faketlv::u16(11, 3) + faketlv::text(41, "AB");
        const QByteArray wire = request(10, "0012345678", body);
        Client c(fake->port());
        int pos = 0;
        for (int n : pieces) {
            c.send(wire.mid(pos, n));
            // The pause lets each piece arrive separately, so the fake must reassemble a frame
            // across several reads.
            QTest::qWait(5);
            pos += n;
        }
        c.send(wire.mid(pos));
        const Decoded r = decode(c.readFrame());
        QVERIFY(r.whole && r.crcOk);
        QCOMPARE(r.u(7), 10);
        QCOMPARE(fake->requests().size(), 1);
        const FakeRequest q = fake->requests().first();
        // The recorded frame must be byte-identical to what was sent, however it was split.
        QCOMPARE(q.frame, wire);
        QVERIFY(q.frameOk);
        QVERIFY(q.hasSerial);
        QCOMPARE(q.serial, QByteArray("0012345678"));
        QCOMPARE(q.body, body);
        QCOMPARE(q.envelope.size(), 4);
        QCOMPARE(q.envelope.at(0).first, quint16(6));
        QCOMPARE(q.envelope.at(3).first, quint16(9));
    }

    // Replies queued without a command are used in order; both frames of a single write must be
    // answered in sequence on connection 1.
    void twoRequestsOnOneConnection()
    {
        fake->enqueue(FakeReply::ok(faketlv::u8(25, 1)));
        fake->enqueue(FakeReply::ok(faketlv::u8(25, 2)));
        Client c(fake->port());
        c.send(request(6, "1") + request(6, "2")); // one write, two frames
        QCOMPARE(decode(c.readFrame()).tag(9), faketlv::u8(25, 1));
        QCOMPARE(decode(c.readFrame()).tag(9), faketlv::u8(25, 2));
        const auto reqs = fake->requests(6);
        QCOMPARE(reqs.size(), 2);
        QCOMPARE(reqs[0].serial, QByteArray("1"));
        QCOMPARE(reqs[1].serial, QByteArray("2"));
        QCOMPARE(reqs[1].connection, 1);
        QCOMPARE(fake->connections(), 1);
    }

    // The handler runs off the test thread while the test keeps going, so the flag is atomic and
    // shared by pointer; the 5-second cap keeps a hung test bounded.
    void concurrentConnections()
    {
        // The first connection's answer is held back until the other two are answered: a
        // fake that served one connection at a time would never release it.
        auto released = std::make_shared<std::atomic<bool>>(false);
        fake->setHandler(1, [released](const FakeRequest& q) {
            if (q.serial == "slow") {
                QElapsedTimer t;
                t.start();
                while (!*released && t.elapsed() < 5000)
                    QThread::msleep(5);
            }
            return FakeReply::ok(faketlv::item(6, q.serial));
        });
        Client slow(fake->port());
        slow.send(request(1, "slow"));
        // Waiting until the slow request is recorded makes it connection 1 and keeps its handler
        // blocked before a and b connect.
        QVERIFY(fake->waitForRequests(1, 3000));
        Client a(fake->port());
        Client b(fake->port());
        a.send(request(1, "a"));
        b.send(request(1, "b"));
        QCOMPARE(decode(a.readFrame()).tag(9), faketlv::item(6, "a"));
        QCOMPARE(decode(b.readFrame()).tag(9), faketlv::item(6, "b"));
        // Still false here proves that a and b were answered while slow was held.
        QVERIFY(!*released);
        *released = true;
        QCOMPARE(decode(slow.readFrame()).tag(9), faketlv::item(6, "slow"));
        QCOMPARE(fake->connections(), 3);
        QSet<int> seen;
        for (const FakeRequest& q : fake->requests())
            seen.insert(q.connection);
        QCOMPARE(seen, (QSet<int>{1, 2, 3}));
    }

    // The reply is queued for command 1 and split into three 2-byte chunks with 20 ms pauses, so
    // readyRead should fire more than once.
    void eventLoopClient()
    {
        // A client driven by signals on this thread, the way the query classes work.
        FakeReply r = FakeReply::ok(faketlv::u16(1, 0x3040));
        r.chunks = {2, 2, 2};
        r.chunkPauseMs = 20;
        fake->enqueue(1, r);
        QTcpSocket socket;
        QByteArray got;
        int reads = 0;
        connect(&socket, &QTcpSocket::connected, this, [&] { socket.write(request(1)); });
        connect(&socket, &QTcpSocket::readyRead, this, [&] {
            ++reads;
            got += socket.readAll();
        });
        socket.connectToHost(QStringLiteral("127.0.0.1"), fake->port());
        // The expected size comes from encoding the same reply for command 1; the QTRY macro keeps
        // the event loop running meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(got.size(), FakeReply::ok(faketlv::u16(1, 0x3040)).encode(1).size(), 5000);
        QVERIFY(reads > 1);
        QCOMPARE(decode(got).tag(9), faketlv::u16(1, 0x3040));
    }

    // Body items are kept in order with repeats; value() gives the last of a tag, values() gives
    // all of them, and uintValue() reads little-endian with 0 for a missing tag.
    void bodyItems()
    {
        const QByteArray body = faketlv::u8(118, 0xA) + faketlv::u32(44, 0x01020304) + faketlv::u8(118, 0xB)
                                + faketlv::u64(37, Q_UINT64_C(0x1122334455667788)) + faketlv::item(12, {});
        Client c(fake->port());
        c.send(request(13, "77", body));
        c.readFrame();
        const FakeRequest q = fake->requests().value(0);
        QCOMPARE(q.items.size(), 5);
        QCOMPARE(q.items[0].first, quint16(118));
        QCOMPARE(q.items[2].first, quint16(118));
        QCOMPARE(q.value(118), QByteArray(1, 0xB)); // the last of a repeated tag
        QCOMPARE(q.values(118), (QList<QByteArray>{QByteArray(1, 0xA), QByteArray(1, 0xB)}));
        QCOMPARE(q.uintValue(44), quint64(0x01020304));
        QCOMPARE(q.uintValue(37), Q_UINT64_C(0x1122334455667788));
        // An item with an empty value still counts as present.
        QVERIFY(q.has(12));
        QVERIFY(q.value(12).isEmpty());
        QVERIFY(!q.has(99));
        QCOMPARE(q.uintValue(99), quint64(0));
    }

    // Three queued replies are used one per request: status 2 plus an extended value, then a
    // command override, then one with no status and no command.
    void answerFields()
    {
        FakeReply r = FakeReply::withStatus(2, faketlv::u16(1, 0x3040));
        r.extended = 0x01020304;
        fake->enqueue(r);
        FakeReply other = FakeReply::ok();
        other.command = 999;
        fake->enqueue(other);
        FakeReply bare = FakeReply::ok();
        bare.status.reset();
        bare.omitCommand = true;
        fake->enqueue(bare);

        Client c(fake->port());
        c.send(request(1));
        Decoded d = decode(c.readFrame());
        QCOMPARE(d.u(7), 1);
        QCOMPARE(d.u(8), 2);
        // The extended value is sent in tag 30 as four little-endian bytes.
        QCOMPARE(d.tag(30), QByteArray::fromHex("04030201"));
        QCOMPARE(d.tag(9), faketlv::u16(1, 0x3040));
        c.send(request(1));
        d = decode(c.readFrame());
        QCOMPARE(d.u(7), 999);
        c.send(request(1));
        d = decode(c.readFrame());
        QVERIFY(d.whole && d.crcOk);
        // With no status and the command left out, the frame is still well formed but carries no
        // items at all.
        QVERIFY(d.items.isEmpty());
    }

    void faultyReplies_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("bad magic") << int(FakeReply::BadMagic);
        QTest::newRow("bad crc") << int(FakeReply::BadCrc);
        QTest::newRow("raw") << int(FakeReply::Raw);
    }
    void faultyReplies()
    {
        QFETCH(int, kind);
        // raw is set for every kind, but only the Raw kind is expected to send it as is.
        FakeReply r = FakeReply::make(FakeReply::Kind(kind));
        r.raw = QByteArray::fromHex("4142");
        fake->enqueue(r);
        Client c(fake->port());
        c.send(request(6));
        // The raw bytes "AB" have no header, so readFrame can only return on time-out; the short
        // wait keeps that case fast.
        const QByteArray got = c.readFrame(kind == FakeReply::Raw ? 300 : 3000);
        const Decoded d = decode(got);
        switch (kind) {
        case FakeReply::BadMagic:
            QVERIFY(d.whole && !d.magicOk);
            // Everything after the first two bytes matches a normal reply to command 6, so only
            // the magic is spoiled.
            QCOMPARE(got.mid(2), FakeReply::ok().encode(6).mid(2));
            break;
        case FakeReply::BadCrc:
            QVERIFY(d.whole && d.magicOk && !d.crcOk);
            QCOMPARE(d.u(7), 6);
            break;
        default:
            QCOMPARE(got, QByteArray("AB"));
        }
        // The connection stays usable.
        c.pending.clear();
        c.send(request(6));
        QVERIFY(decode(c.readFrame()).crcOk);
    }

    // A Close reply ends the connection without sending anything; a Silent one sends nothing but
    // keeps the connection open.
    void closeAndSilent()
    {
        fake->enqueue(1, FakeReply::make(FakeReply::Close));
        fake->enqueue(6, FakeReply::make(FakeReply::Silent));
        Client closing(fake->port());
        closing.send(request(1));
        QVERIFY(closing.closedByPeer());
        QVERIFY(closing.pending.isEmpty() && closing.socket.readAll().isEmpty());

        Client silent(fake->port());
        silent.send(request(6));
        QVERIFY(silent.readFrame(400).isEmpty());
        QCOMPARE(silent.socket.state(), QAbstractSocket::ConnectedState);
        // Still served after the silence.
        silent.send(request(6));
        QCOMPARE(decode(silent.readFrame()).u(7), 6);
        // Only the silent client's connection is still open, because the closing client's
        // connection has ended.
        QCOMPARE(fake->openConnections(), 1);
        // Stopping the fake ends the held connection too.
        fake->stop();
        QVERIFY(silent.closedByPeer());
    }

    // closeAfter sends the reply first and closes afterwards, so the frame arrives intact before
    // the disconnect.
    void closeAfter()
    {
        FakeReply r = FakeReply::ok();
        r.closeAfter = true;
        fake->enqueue(r);
        Client c(fake->port());
        c.send(request(1));
        QVERIFY(decode(c.readFrame()).crcOk);
        QVERIFY(c.closedByPeer());
    }

    // busy = 2 answers two requests with status 1 and no body, then sends the real reply; the
    // fourth command-6 request falls back to the default.
    void busy()
    {
        FakeReply r = FakeReply::ok(faketlv::u8(27, 1));
        r.busy = 2;
        fake->enqueue(6, r);
        fake->setHandler(1, [](const FakeRequest&) {
            FakeReply h = FakeReply::ok(faketlv::u16(1, 5));
            h.busy = 1;
            return h;
        });
        Client c(fake->port());
        const QList<int> want6 = {1, 1, 0, 0};
        for (int status : want6) {
            c.send(request(6));
            const Decoded d = decode(c.readFrame());
            QCOMPARE(d.u(7), 6);
            QCOMPARE(d.u(8), status);
            // Only the third request carries the queued body: at that point the fake has recorded
            // three command-6 requests and the status is 0.
            QCOMPARE(d.has(9), status == 0 && fake->requests(6).size() == 3);
        }
        // The handler's busy = 1 applies to each reply it builds, so busy and real answers
        // alternate.
        const QList<int> want1 = {1, 0, 1, 0};
        for (int status : want1) {
            c.send(request(1));
            QCOMPARE(decode(c.readFrame()).u(8), status);
        }
    }

    // Order of choice: the command's queue (10), then the general queue (20), then the command's
    // handler (30), then the default handler (40) for other commands.
    void scriptOrder()
    {
        fake->setDefaultHandler([](const FakeRequest&) { return FakeReply::withStatus(40); });
        fake->setHandler(7, [](const FakeRequest&) { return FakeReply::withStatus(30); });
        fake->enqueue(FakeReply::withStatus(20));
        fake->enqueue(7, FakeReply::withStatus(10));
        Client c(fake->port());
        const QList<QPair<quint16, int>> steps = {{7, 10}, {7, 20}, {7, 30}, {8, 40}};
        for (const auto& s : steps) {
            c.send(request(s.first));
            QCOMPARE(decode(c.readFrame()).u(8), s.second);
        }
        // clear() drops recorded requests, queues and handlers; afterwards the reply is status 0
        // with no body.
        fake->clear();
        QVERIFY(fake->requests().isEmpty());
        c.send(request(8));
        const Decoded d = decode(c.readFrame());
        QCOMPARE(d.u(8), 0);
        QVERIFY(!d.has(9));
    }

    // Sent 100 ms late, as a 1-byte piece, then 5 bytes, then the rest, with 150 ms between
    // pieces; that totals at least 400 ms, checked against 380 to allow for slack.
    void chunksAndDelay()
    {
        FakeReply r = FakeReply::ok(faketlv::text(41, QByteArray(40, 'x')));
        r.chunks = {1, 5};
        r.chunkPauseMs = 150;
        r.delayMs = 100;
        fake->enqueue(r);
        Client c(fake->port());
        QElapsedTimer t;
        t.start();
        c.send(request(1));
        QVERIFY(c.socket.waitForReadyRead(3000));
        // 90 rather than 100 leaves room for timer imprecision.
        QVERIFY(t.elapsed() >= 90);
        QVERIFY(c.socket.bytesAvailable() < r.encode(1).size()); // the first piece alone
        const QByteArray whole = c.readFrame();
        QCOMPARE(whole, r.encode(1));
        QVERIFY(t.elapsed() >= 380);
    }

    void badRequests()
    {
        Client crc(fake->port());
        QByteArray spoiled = request(6, "5");
        // Flipping the top bit of the last CRC byte leaves the length intact, so the frame can
        // still be delimited.
        spoiled[spoiled.size() - 1] = char(spoiled[spoiled.size() - 1] ^ 0x80);
        crc.send(spoiled);
        // A frame with a wrong CRC is still delimited by its length: recorded and answered.
        QCOMPARE(decode(crc.readFrame()).u(7), 6);
        FakeRequest q = fake->requests().value(0);
        QVERIFY(!q.frameOk);
        QCOMPARE(q.command, quint16(6));

        Client junk(fake->port());
        // Text without the magic makes the fake close the connection, but it is still recorded
        // with frameOk false.
        junk.send("GET / HTTP/1.0\r\n\r\n");
        QVERIFY(junk.closedByPeer());
        // The record may appear only after the close, so the test waits for it.
        QVERIFY(fake->waitForRequests(2, 3000));
        q = fake->requests().value(1);
        QVERIFY(!q.frameOk);
        QVERIFY(q.frame.startsWith("GE"));
        QCOMPARE(q.connection, 2);
    }

    // For command 6: the first entry is used once, the repeated entry answers every later
    // command-6 request, and the third entry is never reached. Command 1 gets the commandless
    // status 11 once, then the repeated close.
    void script()
    {
        // Entries of a command in order, a repeated one for good; commandless ones for the rest.
        const auto doc = fakescript::Json::parse(R"({"replies": [
            {"command": 6, "status": 5},
            {"command": 6, "repeat": true, "extended": 7,
             "body": [{"tag": 27, "u8": 1}, {"tag": 24, "text": "Ф", "codec": "Windows-1251"},
                      {"tag": 53, "i32": -1}, {"tag": 12, "hex": "a1 b2"},
                      {"tag": 130, "items": [{"tag": 129, "u16": 2}, {"tag": 41, "text": "Ф"}]}]},
            {"command": 6, "status": 9},
            {"status": 11},
            {"kind": "close", "repeat": true}
        ]})");
        QString error;
        QVERIFY2(fakescript::install(doc, *fake, &error), qPrintable(error));
        // The codec turns "Ф" into the single byte d4; nested text without a codec stays UTF-8 (d0
        // a4); i32 -1 is sent as four 0xff bytes; spaces in hex are ignored.
        const QByteArray wantBody = faketlv::u8(27, 1) + faketlv::text(24, "\xd4") + faketlv::u32(53, 0xFFFFFFFF)
                                    + faketlv::item(12, QByteArray::fromHex("a1b2"))
                                    + faketlv::item(130, faketlv::u16(129, 2) + faketlv::text(41, "\xd0\xa4"));
        Client c(fake->port());
        c.send(request(6));
        QCOMPARE(decode(c.readFrame()).u(8), 5);
        // Two passes show that the repeated entry is not used up.
        for (int i = 0; i < 2; ++i) {
            c.send(request(6));
            const Decoded d = decode(c.readFrame());
            QCOMPARE(d.u(8), 0);
            QCOMPARE(d.u(30), 7);
            QCOMPARE(d.tag(9), wantBody);
        }
        c.send(request(1));
        QCOMPARE(decode(c.readFrame()).u(8), 11);
        c.send(request(1));
        QVERIFY(c.closedByPeer());
    }

    void badScripts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not an object") << QByteArray("[]");
        QTest::newRow("unknown reply key") << QByteArray(R"({"replies":[{"comand":1}]})");
        QTest::newRow("unknown model") << QByteArray(R"({"goods":{}})");
        QTest::newRow("u8 too big") << QByteArray(R"({"replies":[{"body":[{"tag":1,"u8":256}]}]})");
        QTest::newRow("two values") << QByteArray(R"({"replies":[{"body":[{"tag":1,"u8":1,"hex":"00"}]}]})");
        QTest::newRow("odd hex") << QByteArray(R"({"replies":[{"body":[{"tag":1,"hex":"abc"}]}]})");
        QTest::newRow("bad kind") << QByteArray(R"({"replies":[{"kind":"maybe"}]})");
        QTest::newRow("negative busy") << QByteArray(R"({"replies":[{"busy":-1}]})");
        QTest::newRow("tag too big") << QByteArray(R"({"replies":[{"body":[{"tag":70000,"u8":1}]}]})");
    }
    // Each malformed script must be refused, and the refusal must come with an error message.
    void badScripts()
    {
        QFETCH(QByteArray, json);
        QString error;
        QVERIFY(!fakescript::install(fakescript::Json::parse(json.toStdString()), *fake, &error));
        QVERIFY(!error.isEmpty());
    }

    void standaloneProgram()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString scriptPath = dir.filePath("script.json");
        const QString portPath = dir.filePath("port");
        const QString logPath = dir.filePath("requests.jsonl");
        QFile script(scriptPath);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(R"({"replies":[{"command":6,"busy":1,"body":[{"tag":28,"text":"42"}]}]})");
        script.close();

        QProcess proc;
        // FAKEREGISTER_APP is a build-time path to the program; with --port 0 the port actually
        // used is read from the port file.
        proc.start(QStringLiteral(FAKEREGISTER_APP),
                   {"--script", scriptPath, "--port", "0", "--port-file", portPath, "--log", logPath});
        QVERIFY(proc.waitForStarted(5000));
        // Polls until the program has written its port file, for up to 10 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(portPath), 10000);
        QFile pf(portPath);
        QVERIFY(pf.open(QIODevice::ReadOnly));
        bool ok = false;
        const quint16 port = quint16(pf.readAll().trimmed().toUInt(&ok));
        QVERIFY(ok && port != 0);

        Client c(port);
        QVERIFY(c.connected);
        c.send(request(6, "0001", faketlv::u16(13, 3)));
        // busy 1 in the script gives one status-1 answer before the body is sent.
        QCOMPARE(decode(c.readFrame()).u(8), 1);
        c.send(request(6, "0001", faketlv::u16(13, 3)));
        const Decoded d = decode(c.readFrame());
        QCOMPARE(d.u(8), 0);
        QCOMPARE(d.tag(9), faketlv::text(28, "42"));

        QFile log(logPath);
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        // One JSON line per request; the trailing newline leaves an empty last element.
        QCOMPARE(lines.size(), 3); // two lines and the empty rest
        const auto first = fakescript::Json::parse(lines[0].toStdString(), nullptr, false);
        QVERIFY(!first.is_discarded());
        QCOMPARE(first.value("command", 0), 6);
        QCOMPARE(first.value("hasSerial", false), true);
        QCOMPARE(first.value("serial", std::string()), std::string("0001"));
        // Items are logged as hex of the raw value, so u16 3 appears as little-endian 0300.
        QCOMPARE(first["items"].dump(), std::string(R"([{"hex":"0300","tag":13}])"));

        proc.terminate();
        QVERIFY(proc.waitForFinished(5000));
        QCOMPARE(proc.exitStatus(), QProcess::NormalExit);
        QCOMPARE(proc.exitCode(), 0);
        // On normal exit, the program's standard output holds the port it served.
        QCOMPARE(proc.readAllStandardOutput().trimmed(), QByteArray::number(port));
    }

private:
    // Replaced by init() before each test and destroyed by cleanup() after it.
    std::unique_ptr<FakeRegister> fake;
};

VELMORA_TEST_GUILESS_MAIN(TestFakeRegister)
#include "tst_fakeregister.moc"
