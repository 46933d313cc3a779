/*
 * Checks frame building, frame checking and reply parsing against frames written out byte by byte.
 * A frame is the magic bytes EF BE, a 16-bit length stored low byte first, a run of items, and a
 * 32-bit CRC stored low byte first. Each item is a 16-bit tag, a 16-bit length and then the value.
 * Packet::make builds such frames, Packet::check and PacketReply::parse return the same code for a
 * given buffer, and parse fills the reply's fields from the items.
 */
#include "core/crc16.h"
#include "core/packet.h"
#include "core/packetreply.h"
#include "testenv.h"

#include <QtTest>

namespace {
QByteArray hex(const char* text)
{
    // Lets byte strings be written with spaces between the bytes.
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A reply frame built by hand from envelope items, with the CRC of header and items.
QByteArray frameOf(const QByteArray& items)
{
    QByteArray f = hex("EF BE");
    // The length counts the items and the four CRC bytes but not the four-byte header, so a frame
    // is length + 4 bytes long.
    f.append(char((items.size() + 4) & 0xFF)).append(char((items.size() + 4) >> 8)).append(items);
    const quint32 crc = crc32(f.constData(), f.size());
    for (int i = 0; i < 4; ++i)
        f.append(char((crc >> (8 * i)) & 0xFF));
    return f;
}
} // namespace

class TestPacket : public QObject
{
    Q_OBJECT
private slots:
    void crcOfKnownInputs()
    {
        QCOMPARE(crc32("abc", 3), 891568578u);
        QCOMPARE(crc32("", 0), 0u);
        // A null pointer gives 0, like an empty input, whatever length is passed.
        QCOMPARE(crc32(nullptr, 5), 0u);
    }

    void crc16OfKnownInputs()
    {
        const QByteArray digits("123456789");
        const auto* bytes = reinterpret_cast<const uchar*>(digits.constData());
        QCOMPARE(crc16Ccitt(bytes, 9), quint16(0x29B1));
        // Zero bytes or a null pointer return 0xFFFF, the starting value.
        QCOMPARE(crc16Ccitt(bytes, 0), quint16(0xFFFF));
        QCOMPARE(crc16Ccitt(nullptr, 4), quint16(0xFFFF));
        // Continued over pieces, the same as over the whole.
        QCOMPARE(crc16CcittUpdate(crc16Ccitt(bytes, 4), bytes + 4, 5), quint16(0x29B1));
    }

    void makeRequests_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("bare") << 1 << QString() << QByteArray()
                              << hex("EF BE 12 00 41 00 04 00 3A 00 09 03 07 00 02 00 01 00 3D 31 C8 5B");
        // The serial comes first, as an item tagged 6, and this frame's CRC is worked out here
        // rather than written by hand.
        QByteArray withSerial = hex("EF BE 1A 00 06 00 04 00 31 32 33 34 41 00 04 00 3A 00 09 03 07 00 02 00 01 00");
        const quint32 crc = crc32(withSerial.constData(), withSerial.size());
        for (int i = 0; i < 4; ++i)
            withSerial.append(char((crc >> (8 * i)) & 0xFF));
        QTest::newRow("serial") << 1 << QString("1234") << QByteArray() << withSerial;
        // The body follows the command item as an item tagged 9, and the command 0x0102 is stored
        // as 02 01.
        QTest::newRow("body") << 0x0102 << QString() << hex("AA BB")
                              << frameOf(hex("41 00 04 00 3A 00 09 03 07 00 02 00 02 01 09 00 02 00 AA BB"));
    }
    void makeRequests()
    {
        QFETCH(int, command);
        QFETCH(QString, serial);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, expected);
        const QByteArray frame = Packet::make(quint16(command), serial, body);
        QCOMPARE(frame.toHex(' '), expected.toHex(' '));
        QCOMPARE(Packet::check(frame), 0);
    }

    void makeRefusesWhatDoesNotFit()
    {
        QVERIFY(Packet::make(9, QString(), QByteArray(65536, 'x')).isEmpty());
        // The body fits its item but the frame length would overflow with the envelope.
        QVERIFY(Packet::make(9, QString(), QByteArray(65535, 'x')).isEmpty());
        // For the largest body, 65513 bytes plus its 4-byte item header plus the 14 bytes of the
        // two fixed items make 65531. Adding the 4 CRC bytes gives 65535, the most the length
        // field holds, so one byte more is refused.
        QVERIFY(Packet::make(9, QString(), QByteArray(65531 - 17, 'x')).isEmpty());
        const QByteArray largest = Packet::make(9, QString(), QByteArray(65531 - 18, 'x'));
        QCOMPARE(largest.size(), 0xFFFF + 4);
        QCOMPARE(Packet::check(largest), 0);
    }

    void serialLengthCountsBytes()
    {
        const QByteArray frame = Packet::make(1,
                                              QString::fromUtf8("\u2116"
                                                                "1"),
                                              QByteArray());
        // After the magic and the length comes tag 6 with length 4, the UTF-8 byte count of a
        // two-character serial, so the length counts bytes, not characters.
        QCOMPARE(frame.mid(4, 8).toHex(' '), QByteArray("06 00 04 00 e2 84 96 31"));
        QCOMPARE(Packet::check(frame), 0);
    }

    void checkBuffers_data()
    {
        QTest::addColumn<QByteArray>("buffer");
        QTest::addColumn<int>("result");
        const QByteArray whole = Packet::make(1, QString(), QByteArray());
        QByteArray badCrc = whole;
        badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x01);
        // Code 1 marks a buffer too short to judge yet, even when the magic seen so far is right.
        QTest::newRow("empty") << QByteArray() << 1;
        QTest::newRow("one byte") << hex("EF") << 1;
        QTest::newRow("header part") << hex("EF BE 12") << 1;
        // Code 2 comes from wrong magic, whichever of the two bytes differs, before the length is
        // read.
        QTest::newRow("bad magic") << hex("41 42") << 2;
        QTest::newRow("bad first byte only") << hex("EF 00 12 00") << 2;
        QTest::newRow("short frame") << whole.left(whole.size() - 1) << 1;
        // Code 3 covers a full frame that is wrong: a flipped CRC bit, a byte past the declared
        // length, or a length below the 4 CRC bytes.
        QTest::newRow("crc bit") << badCrc << 3;
        QTest::newRow("trailing byte") << whole + hex("00") << 3;
        QTest::newRow("length below 4") << hex("EF BE 02 00 00 00 00 00") << 3;
        QTest::newRow("whole") << whole << 0;
    }
    void checkBuffers()
    {
        QFETCH(QByteArray, buffer);
        QFETCH(int, result);
        QCOMPARE(Packet::check(buffer), result);
        PacketReply reply;
        // parse must return the same code as check for every buffer.
        QCOMPARE(reply.parse(buffer), result);
    }

    void parseReplies_data()
    {
        QTest::addColumn<QByteArray>("items");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("response");
        QTest::addColumn<quint32>("extended");
        QTest::addColumn<QByteArray>("body");
        // Tag 8 holds the response, tag 0x1E holds the extended value read low byte first, and tag
        // 9 holds the body.
        QTest::newRow("all") << hex("07 00 02 00 06 00 08 00 02 00 02 00 1E 00 04 00 78 56 34 12 09 00 01 00 55") << 6
                             << 2 << 0x12345678u << hex("55");
        // Missing items leave their fields at zero or empty, and parsing still succeeds.
        QTest::newRow("no status") << hex("07 00 02 00 06 00") << 6 << 0 << 0u << QByteArray();
        QTest::newRow("one byte status") << hex("08 00 01 00 01") << 0 << 1 << 0u << QByteArray();
        // When a tag repeats, the later item wins.
        QTest::newRow("repeated command") << hex("07 00 02 00 01 00 07 00 02 00 02 00") << 2 << 0 << 0u << QByteArray();
        // A four-byte status keeps only its low two bytes, so 05 00 FF FF reads as 5.
        QTest::newRow("wide status keeps low bytes") << hex("08 00 04 00 05 00 FF FF") << 0 << 5 << 0u << QByteArray();
        // An item claiming more bytes than remain gives no body, yet parse still returns 0 and
        // keeps the command read before it.
        QTest::newRow("item past end") << hex("07 00 02 00 03 00 09 00 10 00 AA") << 3 << 0 << 0u << QByteArray();
    }
    void parseReplies()
    {
        QFETCH(QByteArray, items);
        QFETCH(int, command);
        QFETCH(int, response);
        QFETCH(quint32, extended);
        QFETCH(QByteArray, body);
        PacketReply reply;
        QCOMPARE(reply.parse(frameOf(items)), 0);
        QCOMPARE(int(reply.command), command);
        QCOMPARE(int(reply.response), response);
        QCOMPARE(reply.extended, extended);
        QCOMPARE(reply.body, body);
    }

    void failedParseKeepsFields()
    {
        PacketReply reply;
        QCOMPARE(reply.parse(frameOf(hex("07 00 02 00 06 00 08 00 02 00 01 00"))), 0);
        // A failed parse leaves the fields from the earlier parse in place, so callers must check
        // the return code before reading them.
        QCOMPARE(reply.parse(hex("41 42 43")), 2);
        QCOMPARE(int(reply.command), 6);
        QCOMPARE(int(reply.response), 1);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPacket)
#include "tst_packet.moc"
