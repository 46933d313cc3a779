// The library's request engine and information command as the caller sees them: reply
// JSON texts, request frames, reply framing and time-outs, and the exported symbols.

#include "fakeregister.h"
#include "testenv.h"
#include "velmora3.h"

#include <QHostInfo>
#include <QProcess>
#include <QtTest>

namespace {

QByteArray infoBody(const QByteArray& serial = "0001234567")
{
    return faketlv::text(6, serial) + faketlv::u16(1, 0x3040) + faketlv::u16(2, 120) + faketlv::u16(3, 2);
}

} // namespace

// Registering FakeReply as a metatype lets it serve as a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(FakeReply)

class TestLibraryEngine : public QObject
{
    Q_OBJECT

private:
    // One fake device serves every test in this class; it starts once in initTestCase, and
    // openFake clears its queues and handlers before each connection.
    FakeRegister fake;

    // Opening a connection itself sends command 1, which this handler answers with body. That is
    // why later checks expect two command-1 requests: one from the open and one from the call
    // under test. The reply text from the open is not kept.
    int openFake(const QByteArray& body = infoBody())
    {
        fake.clear();
        fake.setHandler(1, [body](const FakeRequest&) { return FakeReply::ok(body); });
        const char* reply = nullptr;
        return velmora3_open(fake.address().toUtf8().constData(), 2000, &reply);
    }

private slots:
    // If the fake cannot start, every test in the class fails here instead of timing out against a
    // dead port.
    void initTestCase() { QVERIFY(fake.start() != 0); }
    void cleanupTestCase() { fake.stop(); }

    void infoReply_data()
    {
        QTest::addColumn<FakeReply>("answer");
        QTest::addColumn<QByteArray>("expected");

        // The expected text below shows how tags map to keys. Tag 57 = 0x01020304 becomes
        // boot_version 16909060, tag 4 becomes flash_size and tag 135 becomes active_goods. Tag 7
        // gets no key. For the version, 0x3040 splits into 3 from the top four bits and 64 from
        // the low twelve, giving "3.64.120" with tag 2 = 120.
        FakeReply full = FakeReply::ok(faketlv::text(6, "77") + faketlv::u16(1, 0x3040) + faketlv::u16(2, 120)
                                       + faketlv::u16(3, 5) + faketlv::u16(4, 512) + faketlv::u16(5, 3000)
                                       + faketlv::u8(54, 1) + faketlv::u32(57, 0x01020304) + faketlv::u8(115, 48)
                                       + faketlv::u8(124, 4) + faketlv::u16(135, 12) + faketlv::u16(7, 99));
        QTest::newRow("every tag")
            << full
            << QByteArray("{\"data\":{\"active_goods\":12,\"boot_version\":16909060,\"ffd_version\":4,"
                          "\"flash_bank\":1,\"flash_size\":512,\"goods_count\":3000,\"line_length\":48,"
                          "\"serial\":\"77\",\"version\":\"3.64.120d lan kz\"},\"extended\":0,\"response\":0}");
        // Without tags 1 and 2 the version still appears, built from zeros.
        QTest::newRow("no version tags")
            << FakeReply::ok(faketlv::text(6, "5"))
            << QByteArray("{\"data\":{\"serial\":\"5\",\"version\":\"0.0.0 lan\"},\"extended\":0,\"response\":0}");
        // Any non-empty body yields a data object carrying a version. An empty body in the next
        // row yields no data key at all.
        QTest::newRow("only an unknown tag")
            << FakeReply::ok(faketlv::u8(999, 1))
            << QByteArray("{\"data\":{\"version\":\"0.0.0 lan\"},\"extended\":0,\"response\":0}");
        QTest::newRow("empty body") << FakeReply::ok() << QByteArray("{\"extended\":0,\"response\":0}");
        // A non-zero status is passed through as response, with extended copied as is and no data
        // object.
        FakeReply busy = FakeReply::withStatus(1);
        busy.extended = 77;
        QTest::newRow("busy passes through") << busy << QByteArray("{\"extended\":77,\"response\":1}");
        // With the status items removed, the reply still reports response 0 and extended 0.
        FakeReply noStatus = FakeReply::ok(faketlv::u16(1, 0x2036));
        noStatus.status.reset();
        QTest::newRow("no status tags") << noStatus
                                        << QByteArray(
                                               "{\"data\":{\"version\":\"2.54.0 lan\"},\"extended\":0,\"response\":0}");
        // The second serial replaces the first. A one-byte flash size 0x05 reads as 5, so numbers
        // shorter than their usual width are accepted.
        QTest::newRow("repeated tag, last wins, short number")
            << FakeReply::ok(faketlv::text(6, "1") + faketlv::text(6, "2") + faketlv::item(4, "\x05"))
            << QByteArray("{\"data\":{\"flash_size\":5,\"serial\":\"2\",\"version\":\"0.0.0 lan\"},"
                          "\"extended\":0,\"response\":0}");
        // The invalid byte 0xff comes back as U+FFFD, which is the bytes ef bf bd.
        QTest::newRow("serial not UTF-8")
            << FakeReply::ok(faketlv::text(6, "12\xff"))
            << QByteArray("{\"data\":{\"serial\":\"12\xef\xbf\xbd\",\"version\":\"0.0.0 lan\"},"
                          "\"extended\":0,\"response\":0}");
        // The trailing bytes form an item header for tag 4 that promises 0x00ff bytes, but none
        // follow. The item is dropped, and no flash_size key appears.
        QTest::newRow("body runs past its items")
            << FakeReply::ok(faketlv::text(6, "9") + QByteArray::fromHex("0400ff00"))
            << QByteArray("{\"data\":{\"serial\":\"9\",\"version\":\"0.0.0 lan\"},\"extended\":0,\"response\":0}");
    }

    void infoReply()
    {
        QFETCH(FakeReply, answer);
        QFETCH(QByteArray, expected);
        const int handle = openFake();
        QVERIFY(handle > 0);
        // The queued answer is used for the get_info request, while the handler already answered
        // the open.
        fake.enqueue(1, answer);
        const char* reply = nullptr;
        QCOMPARE(velmora3_get_info(handle, 2000, &reply), 0);
        QVERIFY(reply);
        QCOMPARE(QByteArray(reply), expected);
        // Nothing is resent, whatever the status.
        QCOMPARE(fake.requests(1).size(), 2);
        QCOMPARE(velmora3_close(handle), 0);
    }

    // The serial parsed from the open's reply is sent back in the next request. The open request
    // itself carries none.
    void serialLearntAtOpen_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("hasSerial");
        QTest::addColumn<QByteArray>("serial");
        QTest::newRow("digits") << infoBody("0001234567") << true << QByteArray("0001234567");
        // An empty open reply leaves later requests without a serial field.
        QTest::newRow("none in the reply") << QByteArray() << false << QByteArray();
        // Bytes that are not UTF-8 come back replaced; the request carries the UTF-8 bytes
        // and counts them, not the characters.
        QTest::newRow("not UTF-8") << infoBody("12\xff") << true << QByteArray("12\xef\xbf\xbd");
        // Two Cyrillic letters arrive as four UTF-8 bytes and are carried unchanged.
        QTest::newRow("Cyrillic") << infoBody("\xd0\x90\xd0\x91") << true << QByteArray("\xd0\x90\xd0\x91");
    }

    void serialLearntAtOpen()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, hasSerial);
        QFETCH(QByteArray, serial);
        const int handle = openFake(body);
        QVERIFY(handle > 0);
        const char* reply = nullptr;
        QCOMPARE(velmora3_get_info(handle, 2000, &reply), 0);
        const QList<FakeRequest> requests = fake.requests(1);
        QCOMPARE(requests.size(), 2);
        QVERIFY(!requests.at(0).hasSerial);
        QCOMPARE(requests.at(1).hasSerial, hasSerial);
        QCOMPARE(requests.at(1).serial, serial);
        // frameOk is the fake's own verdict that the request frame was well formed once the serial
        // was added.
        QVERIFY(requests.at(1).frameOk);
        QCOMPARE(velmora3_close(handle), 0);
    }

    // Result codes as these rows expect them: 0 success, -4 time-out or unanswered close, -6 CRC
    // mismatch, -7 malformed frame. Each row names the time-out passed to get_info.
    void replyFraming_data()
    {
        QTest::addColumn<FakeReply>("answer");
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("result");

        FakeReply pieces = FakeReply::ok(infoBody());
        // The reply is split into reads of 1, 2, 5 and 3 bytes, then the rest, with 60 ms between
        // reads, well inside 1000 ms.
        pieces.chunks = {1, 2, 5, 3};
        pieces.chunkPauseMs = 60;
        QTest::newRow("pieces with short gaps") << pieces << 1000 << 0;
        FakeReply stalls = pieces;
        stalls.chunkPauseMs = 700;
        QTest::newRow("a gap longer than the time-out") << stalls << 200 << -4;
        FakeReply late = FakeReply::ok(infoBody());
        late.delayMs = 600;
        QTest::newRow("first byte after the time-out") << late << 200 << -4;
        QTest::newRow("late but in time") << late << 3000 << 0;
        // A peer that closes without answering is reported like a time-out, -4.
        QTest::newRow("connection closed unanswered") << FakeReply::make(FakeReply::Close) << 3000 << -4;

        // A whole frame followed by bytes that are not part of it.
        FakeReply trailing = FakeReply::make(FakeReply::Raw);
        // The bytes after the complete frame are ignored, and the call still succeeds.
        trailing.raw =
            faketlv::frame({{7, QByteArray::fromHex("0100")}, {8, QByteArray::fromHex("0000")}}) + QByteArray("junk");
        QTest::newRow("bytes beyond the frame") << trailing << 1000 << 0;

        // The largest body a frame can carry arrives in many reads.
        QTest::newRow("largest frame") << FakeReply::ok(QByteArray(0xFFFF - 4 - 22, '\0')) << 2000 << 0;

        FakeReply zeroLength = FakeReply::make(FakeReply::Raw);
        // A header whose length field is zero is refused at once as malformed (-7), without
        // waiting for the time-out.
        zeroLength.raw = QByteArray::fromHex("efbe0000");
        QTest::newRow("length field 0") << zeroLength << 1000 << -7;
        FakeReply firstByte = FakeReply::make(FakeReply::Raw);
        // A single byte that cannot begin a frame is refused as malformed instead of waiting for
        // more.
        firstByte.raw = QByteArray("H");
        QTest::newRow("one byte that cannot start a frame") << firstByte << 1000 << -7;
        FakeReply half = FakeReply::make(FakeReply::Raw);
        // The header promises 0x0010 bytes, but only two arrive, so the read waits and ends in -4.
        half.raw = QByteArray::fromHex("efbe1000aabb");
        QTest::newRow("frame stops halfway") << half << 200 << -4;
        FakeReply crc = FakeReply::make(FakeReply::BadCrc);
        QTest::newRow("CRC mismatch") << crc << 1000 << -6;
    }

    void replyFraming()
    {
        QFETCH(FakeReply, answer);
        QFETCH(int, timeout);
        QFETCH(int, result);
        const int handle = openFake();
        QVERIFY(handle > 0);
        fake.enqueue(1, answer);
        // A non-null start value proves that every failure resets the out pointer to null.
        const char* reply = "untouched";
        // get_info takes a 16-bit time-out, hence the cast of the int column.
        QCOMPARE(velmora3_get_info(handle, quint16(timeout), &reply), result);
        if (result == 0)
            QVERIFY(reply && QByteArray(reply).startsWith('{'));
        else
            QVERIFY(!reply);
        QCOMPARE(velmora3_close(handle), 0);
    }

    void openByHostName()
    {
        // Resolution is checked first, so a machine without localhost skips the test instead of
        // failing it.
        if (QHostInfo::fromName(QStringLiteral("localhost")).addresses().isEmpty())
            QSKIP("this machine does not resolve localhost");
        fake.clear();
        fake.setHandler(1, [](const FakeRequest&) { return FakeReply::ok(infoBody()); });
        const char* reply = nullptr;
        const QByteArray address = "localhost:" + QByteArray::number(fake.port());
        const int handle = velmora3_open(address.constData(), 2000, &reply);
        QVERIFY(handle > 0);
        QCOMPARE(velmora3_close(handle), 0);
    }

    void nullOutParameters()
    {
        const int handle = openFake();
        // A second connection is opened while the first is still open, with a null reply pointer,
        // so two handles must coexist.
        const int second = velmora3_open(fake.address().toUtf8().constData(), 2000, nullptr);
        QVERIFY(second > 0);
        QCOMPARE(velmora3_get_info(handle, 2000, nullptr), 0);
        QCOMPARE(velmora3_close(handle), 0);
        QCOMPARE(velmora3_close(second), 0);
        // Null out-pointers for the version query must simply be ignored.
        velmora3_version(nullptr, nullptr, nullptr, nullptr);
        // A null address is refused with a negative result, not a handle.
        QVERIFY(velmora3_open(nullptr, 2000, nullptr) < 0);
    }

    void onlyTheExportsAreVisible()
    {
        // nm -D --defined-only lists the dynamic symbols the library defines. Lines with an
        // address, a type and a name must all carry the velmora3_ prefix.
        QProcess nm;
        nm.start(QStringLiteral("nm"),
                 {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(VELMORA3_LIBRARY_PATH)});
        if (!nm.waitForStarted())
            QSKIP("nm is not available");
        QVERIFY(nm.waitForFinished());
        QCOMPARE(nm.exitCode(), 0);
        const QList<QByteArray> lines = nm.readAllStandardOutput().split('\n');
        int exports = 0;
        for (const QByteArray& line : lines) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            // Blank lines and undefined-symbol lines lack a third field and are skipped.
            if (fields.size() < 3)
                continue;
            QVERIFY2(fields.at(2).startsWith("velmora3_"), line.constData());
            ++exports;
        }
        // At least four exports must be found, so an empty listing cannot pass the prefix check
        // vacuously.
        QVERIFY(exports >= 4);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLibraryEngine)
#include "tst_libraryengine.moc"
