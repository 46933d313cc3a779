/*
 * Checks how BomShiftLegacy (512-byte) and BomShift56 (2048-byte) shift records map their
 * little-endian fields onto the accessors. Each test builds a zero-filled record, writes counts
 * and 64-bit money fields at fixed offsets and reads it through readAll, which makes a fresh
 * object per record from a prototype's create(). Money is stored in units of 1/10000 and reported
 * cut to hundredths, so the raw k * 10000 values read back as k. Records cut short read their
 * missing fields as 0, and the check-word flags report damage without stopping the read.
 */
#include "core/appidentity.h"
#include "core/le.h"
#include "model/bomshift.h"
#include "testenv.h"

#include <QBuffer>
#include <QtTest>

namespace {

// Reads records one after another until the buffer is consumed, each into a new object from
// prototype.create(); records whose number() is -1 are left out. The loop ends only as the reads
// advance to the end of the data.
QList<QSharedPointer<BomShift>> readAll(const BomShift& prototype, QByteArray data)
{
    QList<QSharedPointer<BomShift>> out;
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    while (!buf.atEnd()) {
        auto s = prototype.create();
        s->read(&buf);
        if (s->number() != -1)
            out.append(s);
    }
    return out;
}

void put64(QByteArray& b, int off, quint64 v)
{
    le::put64(b, off, v);
}

// Packed date-time of 2024-03-15 10:30.
constexpr quint32 kWhen = quint32((24 << 9) | (3 << 5) | 15) << 16 | (10 << 6) | 30;

} // namespace

class TestShift : public QObject
{
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void money_data();
    void money();
    void legacyLayout();
    void layout56();
    void discountsAndMarkups56();
    void records56InOneBuffer();
    void checkWords();
};

void TestShift::header_data()
{
    QTest::addColumn<bool>("is56");
    QTest::newRow("legacy") << false;
    QTest::newRow("56") << true;
}

// Both layouts share this header: last document address at 0, first at 8, number at 12, open and
// close times at 20 and 24, document count at 28 and cash in drawer at 30.
void TestShift::header()
{
    QFETCH(bool, is56);
    const QSharedPointer<BomShift> proto =
        is56 ? QSharedPointer<BomShift>(new BomShift56) : QSharedPointer<BomShift>(new BomShiftLegacy);
    QByteArray rec(is56 ? 2048 : 512, '\0');
    le::put32(rec, 0, 0x1000);
    le::put32(rec, 8, 0x0800);
    le::put32(rec, 12, 7);
    le::put32(rec, 20, kWhen);
    le::put32(rec, 24, kWhen + 1);
    le::put16(rec, 28, 42);
    put64(rec, 30, 1234567);
    QByteArray erased = rec;
    // 0xFFFFFFFF in the number field marks an erased record; readAll drops it, so three records
    // give two.
    le::put32(erased, 12, 0xFFFFFFFF);

    const auto list = readAll(*proto, rec + erased + rec);
    QCOMPARE(list.size(), 2);
    const BomShift& s = *list.first();
    QCOMPARE(s.number(), 7);
    QCOMPARE(s.lastDocAddress(), 0x1000u);
    QCOMPARE(s.firstDocAddress(), 0x0800u);
    QCOMPARE(s.openDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    QCOMPARE(s.closeDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 31)));
    QCOMPARE(int(s.documentCount()), 42);
    // 1234567 units: 1234567 / 100 = 12345 hundredths, read as 123.45.
    QCOMPARE(s.cashInDrawer(), 123.45);
    QCOMPARE(proto->create()->number(), 0);
}

// Offset 108 of the legacy record holds the sales total. Values are cut, not rounded: 99 units is
// under a hundredth and reads 0, and the top bit counts as magnitude so the total stays positive.
void TestShift::money_data()
{
    QTest::addColumn<quint64>("raw");
    QTest::addColumn<double>("value");
    QTest::newRow("cut to hundredths") << quint64(1234567) << 123.45;
    QTest::newRow("below a hundredth") << quint64(99) << 0.0;
    QTest::newRow("top bit is unsigned") << quint64(0x8000000000000000ull)
                                         << double(0x8000000000000000ull / 100) / 100.0;
}

void TestShift::money()
{
    QFETCH(quint64, raw);
    QFETCH(double, value);
    QByteArray rec(512, '\0');
    put64(rec, 108, raw);
    const auto list = readAll(BomShiftLegacy(), rec);
    QCOMPARE(list.first()->salesTotal(), value);
    QVERIFY(list.first()->salesTotal() >= 0);
}

void TestShift::legacyLayout()
{
    QByteArray rec(512, '\0');
    // Count at c, sum at c + 2 for withdrawals, deposits, discounts, markups.
    le::put16(rec, 66, 1);
    put64(rec, 68, 10000);
    le::put16(rec, 76, 2);
    put64(rec, 78, 20000);
    le::put16(rec, 86, 3);
    put64(rec, 88, 30000);
    le::put16(rec, 96, 4);
    put64(rec, 98, 40000);
    // Operation counts and sums; each payment kind its own raw value k * 10000.
    const int ops[4] = {106, 156, 206, 256};
    // Operation blocks for sales, sales returns, purchases and purchase returns are 50 bytes
    // apart: count, total at +2, then five payment sums at +10 ordered cash, electronic, postpay,
    // prepay, other. For example purchasesPaymentPostpay is o = 2, k = 2, so (20 + 3) * 10000,
    // read as 23.
    for (int o = 0; o < 4; ++o) {
        le::put16(rec, ops[o], quint16(10 + o));
        put64(rec, ops[o] + 2, quint64(100 + o) * 10000);
        for (int k = 0; k < 5; ++k)
            put64(rec, ops[o] + 10 + 8 * k, quint64(o * 10 + k + 1) * 10000);
    }
    // Postpay (third) of the sales: offset 132.
    QCOMPARE(le::u64(rec, 132), quint64(30000));
    // The two correction blocks are 52 bytes each: count, by-order count at +2, total at +4 and
    // five payment sums at +12 in the operation blocks' order.
    for (int c = 0; c < 2; ++c) {
        const int at = c == 0 ? 306 : 358;
        le::put16(rec, at, quint16(50 + c));
        le::put16(rec, at + 2, quint16(60 + c));
        put64(rec, at + 4, quint64(70 + c) * 10000);
        for (int k = 0; k < 5; ++k)
            put64(rec, at + 12 + 8 * k, quint64(80 + c * 10 + k) * 10000);
    }
    const auto s = readAll(BomShiftLegacy(), rec).first();
    QCOMPARE(int(s->withdrawCount()), 1);
    QCOMPARE(s->withdrawTotal(), 1.0);
    QCOMPARE(int(s->depositCount()), 2);
    QCOMPARE(s->depositTotal(), 2.0);
    QCOMPARE(int(s->discountCount()), 3);
    QCOMPARE(s->discountTotal(), 3.0);
    QCOMPARE(int(s->markupCount()), 4);
    QCOMPARE(s->markupTotal(), 4.0);

    QCOMPARE(int(s->salesCount()), 10);
    QCOMPARE(s->salesTotal(), 100.0);
    QCOMPARE(int(s->salesReturnCount()), 11);
    QCOMPARE(s->salesReturnTotal(), 101.0);
    QCOMPARE(int(s->purchasesCount()), 12);
    QCOMPARE(s->purchasesTotal(), 102.0);
    QCOMPARE(int(s->purchasesReturnCount()), 13);
    QCOMPARE(s->purchasesReturnTotal(), 103.0);

    QCOMPARE(s->salesPaymentCash(), 1.0);
    QCOMPARE(s->salesPaymentElectronic(), 2.0);
    QCOMPARE(s->salesPaymentPostpay(), 3.0);
    QCOMPARE(s->salesPaymentPrepay(), 4.0);
    QCOMPARE(s->salesPaymentOther(), 5.0);
    QCOMPARE(s->salesReturnPaymentCash(), 11.0);
    QCOMPARE(s->purchasesPaymentPostpay(), 23.0);
    QCOMPARE(s->purchasesReturnPaymentOther(), 35.0);

    QCOMPARE(int(s->salesCorrectionCount()), 50);
    QCOMPARE(int(s->salesCorrectionByOrderCount()), 60);
    QCOMPARE(s->salesCorrectionTotal(), 70.0);
    QCOMPARE(s->salesCorrectionPaymentCash(), 80.0);
    QCOMPARE(s->salesCorrectionPaymentPostpay(), 82.0);
    QCOMPARE(s->salesCorrectionPaymentPrepay(), 83.0);
    QCOMPARE(int(s->purchasesCorrectionCount()), 51);
    QCOMPARE(int(s->purchasesCorrectionByOrderCount()), 61);
    QCOMPARE(s->purchasesCorrectionTotal(), 71.0);
    QCOMPARE(s->purchasesCorrectionPaymentOther(), 94.0);
}

// Withdrawals and deposits keep a 2-byte count with the sum 4 bytes on; the four operation blocks
// are 358 bytes apart with the total at +4, and payments sit as 10-byte pairs from +298 with the
// sum 2 bytes into each pair.
void TestShift::layout56()
{
    QByteArray rec(2048, '\0');
    le::put16(rec, 128, 1);
    put64(rec, 132, 10000);
    le::put16(rec, 140, 2);
    put64(rec, 144, 20000);
    const int blocks[4] = {152, 510, 868, 1226};
    for (int o = 0; o < 4; ++o) {
        le::put16(rec, blocks[o], quint16(10 + o));
        put64(rec, blocks[o] + 4, quint64(100 + o) * 10000);
        // Pairs at 298: cash, electronic, prepay, postpay, other; sums 2 bytes after.
        for (int k = 0; k < 5; ++k)
            put64(rec, blocks[o] + 298 + 10 * k + 2, quint64(o * 10 + k + 1) * 10000);
        put64(rec, blocks[o] + 348 + 2, 999999999); // sixth pair: not a payment kind
    }
    // Correction blocks at 1584 and 1742 keep the legacy field order but store payments as 10-byte
    // pairs with the sum 2 bytes in, prepay third as in the operation blocks.
    for (int c = 0; c < 2; ++c) {
        const int at = c == 0 ? 1584 : 1742;
        le::put16(rec, at, quint16(50 + c));
        le::put16(rec, at + 2, quint16(60 + c));
        put64(rec, at + 4, quint64(70 + c) * 10000);
        for (int k = 0; k < 5; ++k)
            put64(rec, at + 12 + 10 * k + 2, quint64(80 + c * 10 + k) * 10000);
    }
    const auto s = readAll(BomShift56(), rec).first();
    QCOMPARE(int(s->withdrawCount()), 1);
    QCOMPARE(s->withdrawTotal(), 1.0);
    QCOMPARE(int(s->depositCount()), 2);
    QCOMPARE(s->depositTotal(), 2.0);
    QCOMPARE(int(s->salesReturnCount()), 11);
    QCOMPARE(s->purchasesTotal(), 102.0);
    QCOMPARE(int(s->purchasesReturnCount()), 13);

    // Prepay is the third pair here, postpay the fourth.
    QCOMPARE(s->salesPaymentCash(), 1.0);
    QCOMPARE(s->salesPaymentElectronic(), 2.0);
    QCOMPARE(s->salesPaymentPrepay(), 3.0);
    QCOMPARE(s->salesPaymentPostpay(), 4.0);
    QCOMPARE(s->salesPaymentOther(), 5.0);
    QCOMPARE(s->salesReturnPaymentPrepay(), 13.0);
    QCOMPARE(s->purchasesPaymentPostpay(), 24.0);
    QCOMPARE(s->purchasesReturnPaymentOther(), 35.0);

    QCOMPARE(int(s->salesCorrectionCount()), 50);
    QCOMPARE(int(s->salesCorrectionByOrderCount()), 60);
    QCOMPARE(s->salesCorrectionTotal(), 70.0);
    QCOMPARE(s->salesCorrectionPaymentElectronic(), 81.0);
    QCOMPARE(s->salesCorrectionPaymentPrepay(), 82.0);
    QCOMPARE(s->salesCorrectionPaymentPostpay(), 83.0);
    QCOMPARE(int(s->purchasesCorrectionByOrderCount()), 61);
    QCOMPARE(s->purchasesCorrectionPaymentOther(), 94.0);
}

// Each operation block carries its own discount count and sum at +182 and +184 and markup at +192
// and +194, and the shift values add up the four blocks. Each sum is cut to hundredths before
// adding: 199, 299, 399 and 499 units give 0.01 + 0.02 + 0.03 + 0.04 = 0.10, whereas cutting the
// raw total 1396 would give 0.13.
void TestShift::discountsAndMarkups56()
{
    QByteArray rec(2048, '\0');
    const int blocks[4] = {152, 510, 868, 1226};
    for (int o = 0; o < 4; ++o) {
        le::put16(rec, blocks[o] + 182, quint16(o + 1));
        put64(rec, blocks[o] + 184, quint64(o + 1) * 100 + 99); // 0.01 .. 0.04 after the cut
        le::put16(rec, blocks[o] + 192, quint16(10 * (o + 1)));
        put64(rec, blocks[o] + 194, 10000);
    }
    const auto s = readAll(BomShift56(), rec).first();
    QCOMPARE(s->discountTotal(), 0.01 + 0.02 + 0.03 + 0.04);
    QCOMPARE(int(s->discountCount()), 10);
    QCOMPARE(s->markupTotal(), 4.0);
    QCOMPARE(int(s->markupCount()), 100);
}

// Two 2048-byte records back to back; the second's cash in drawer at 2048 + 30 is 50000 units,
// read as 5.0.
void TestShift::records56InOneBuffer()
{
    QByteArray two(4096, '\0');
    le::put32(two, 12, 1);
    le::put32(two, 2048 + 12, 2);
    put64(two, 2048 + 30, 50000);
    auto list = readAll(BomShift56(), two);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1)->number(), 2);
    QCOMPARE(list.at(1)->cashInDrawer(), 5.0);

    // 3000 bytes: one whole record and one cut short whose missing fields read as 0.
    QByteArray cut = two.left(3000);
    // The second record gets 952 of its 2048 bytes; its sales total at 152 + 4 lies inside them,
    // its purchases correction block at 1742 does not.
    put64(cut, 2048 + 152 + 4, 10000);
    list = readAll(BomShift56(), cut);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1)->salesTotal(), 1.0);
    QCOMPARE(list.at(1)->purchasesTotal(), 0.0);
    QCOMPARE(list.at(1)->purchasesCorrectionTotal(), 0.0);

    // A few stray bytes still make a record, with zeros: a number the data cuts through is
    // not a number at all.
    list = readAll(BomShiftLegacy(), QByteArray("\x01\x02\x03", 3));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first()->lastDocAddress(), 0u);
    QCOMPARE(list.first()->number(), 0);
    // Here 14 bytes reach only two bytes into the second record's number at 12, which then reads
    // 0.
    cut = two.left(2048 + 14);
    list = readAll(BomShift56(), cut);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1)->firstDocAddress(), 0u);
    QCOMPARE(list.at(1)->number(), 0);
}

// The header area 0 to 112 and the counters area 128 to 1904 each end in a 4-byte check word:
// crc32Words from 0xFFFFFFFF over the area without its last word, 108 and 1772 bytes, with the
// result stored in that word.
void TestShift::checkWords()
{
    QByteArray rec(2048, '\0');
    le::put32(rec, 12, 9);
    put64(rec, 152 + 4, 10000);
    // Seal both areas the way the device does: the check word makes the CRC come out 0.
    auto seal = [&](int begin, int end) {
        const quint32 crc = crc32Words(0xFFFFFFFF, rec.constData() + begin, quint32(end - 4 - begin));
        // Feeding the register's own value as the next word clears it (no final complement).
        le::put32(rec, end - 4, crc);
    };
    seal(0, 112);
    seal(128, 1904);
    BomShift56 ok;
    {
        QBuffer buf(&rec);
        buf.open(QIODevice::ReadOnly);
        ok.read(&buf);
    }
    QVERIFY(ok.headerIntact());
    QVERIFY(ok.countersIntact());

    // Flipping a bit in byte 109, inside the header check word, fails only headerIntact; the read
    // still fills number and sales total.
    rec[109] = char(rec.at(109) ^ 1);
    BomShift56 bad;
    QBuffer buf(&rec);
    buf.open(QIODevice::ReadOnly);
    bad.read(&buf);
    QVERIFY(!bad.headerIntact());
    QVERIFY(bad.countersIntact());
    QCOMPARE(bad.number(), 9);
    QCOMPARE(bad.salesTotal(), 1.0);
}

VELMORA_TEST_GUILESS_MAIN(TestShift)
#include "tst_shift.moc"
