/*
 * Checks a byte run-length packer against exact packed output, against odd chunks the unpacker
 * must tolerate, and in seeded random round trips. As the rows below show, a control byte of 1 to
 * 127 repeats the next byte that many times. A control byte of 0x80 or more is followed by 256
 * minus its value literal bytes.
 */
#include "core/rle.h"
#include "testenv.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QByteArray encode(const QByteArray& in)
{
    return rleEncode(reinterpret_cast<const uchar*>(in.constData()), in.size());
}

// Bytes that each differ from their neighbours.
QByteArray alternating(int n)
{
    QByteArray out;
    // Adjacent bytes never match, so the packer finds no run and must emit only literal chunks.
    for (int i = 0; i < n; ++i)
        out.append(char(i % 2 ? 0x55 : 0xAA) + char(i % 7));
    return out;
}
} // namespace

class TestRle : public QObject
{
    Q_OBJECT
private slots:
    void encodes_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("packed");
        QTest::newRow("empty") << QByteArray() << QByteArray();
        QTest::newRow("one") << hex("41") << hex("01 41");
        QTest::newRow("two different") << hex("41 42") << hex("FE 41 42");
        QTest::newRow("two equal") << hex("41 41") << hex("02 41");
        QTest::newRow("run") << hex("41 41 41") << hex("03 41");
        QTest::newRow("literal") << hex("41 42 43") << hex("FD 41 42 43");
        // Even two equal bytes end a literal: FE covers 41 42, run 02 covers 43 43, and run 01
        // covers the lone 44.
        QTest::newRow("pair splits literal") << hex("41 42 43 43 44") << hex("FE 41 42 02 43 01 44");
        QTest::newRow("lone between runs") << hex("41 41 42 43 43") << hex("02 41 01 42 02 43");
        QTest::newRow("ends with singles") << hex("41 41 42 43") << hex("02 41 FE 42 43");
        // 200 = 127 + 73, so a full 0x7F run is followed by a 0x49 run.
        QTest::newRow("200 zeros") << QByteArray(200, 0) << hex("7F 00 49 00");
        QTest::newRow("run 127") << QByteArray(127, 'V') << hex("7F 56");
        QTest::newRow("run 128") << QByteArray(128, 'V') << hex("7F 56 01 56");
        QTest::newRow("run 254") << QByteArray(254, 'V') << hex("7F 56 7F 56");
        QTest::newRow("run 255") << QByteArray(255, 'V') << hex("7F 56 7F 56 01 56");
        const QByteArray l128 = alternating(128);
        QTest::newRow("literal 128") << l128 << hex("80") + l128;
        const QByteArray l129 = alternating(129);
        // Literals cap at 128 bytes (0x80), so the 129th byte goes alone under 0xFF = 256 - 1.
        QTest::newRow("literal 129") << l129 << hex("80") + l129.left(128) + hex("FF") + l129.right(1);
        const QByteArray l300 = alternating(300);
        // 300 = 128 + 128 + 44, and 0xD4 = 256 - 44.
        QTest::newRow("literal 300") << l300
                                     << hex("80") + l300.mid(0, 128) + hex("80") + l300.mid(128, 128) + hex("D4")
                                            + l300.mid(256);
    }
    void encodes()
    {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, packed);
        QCOMPARE(encode(input).toHex(' '), packed.toHex(' '));
        QCOMPARE(rleDecode(packed), input);
    }

    void decodeOddChunks_data()
    {
        QTest::addColumn<QByteArray>("packed");
        QTest::addColumn<QByteArray>("plain");
        // A zero count consumes its value byte yet emits nothing, so only 42 42 results.
        QTest::newRow("repeat of nothing") << hex("00 41 02 42") << hex("42 42");
        QTest::newRow("repeat without value") << hex("02 41 05") << hex("41 41");
        QTest::newRow("short literal") << hex("FC 41 42") << hex("41 42");
        QTest::newRow("literal control only") << hex("80") << QByteArray();
    }
    void decodeOddChunks()
    {
        QFETCH(QByteArray, packed);
        QFETCH(QByteArray, plain);
        QCOMPARE(rleDecode(packed), plain);
    }

    void roundTrips()
    {
        // The fixed seed keeps every round reproducible; runs of 1 to 199 copies of one of four
        // byte values mix long runs with short literals.
        QRandomGenerator rng(42);
        for (int round = 0; round < 200; ++round) {
            QByteArray in;
            const int size = int(rng.bounded(600));
            while (in.size() < size)
                in.append(int(rng.bounded(1, 200)), char(rng.bounded(4))); // mix of runs and singles
            in.truncate(size);
            QCOMPARE(rleDecode(encode(in)), in);
        }
    }
};

VELMORA_TEST_GUILESS_MAIN(TestRle)
#include "tst_rle.moc"
