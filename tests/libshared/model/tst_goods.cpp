/*
 * Checks the fixed 128-byte goods records of each DevGoods class: barcode packing, price and
 * amount scaling, the trailing XOR check byte, field offsets per class, reading of cut-short data
 * and the 32-bit excise of DevGoods64. Records are built through make, written to memory with
 * writeOne and read back from a QBuffer, so each layout test covers both writing and reading the
 * same class. Rows from each _data slot reach the matching test slot through QFETCH.
 */
#include "model/devgoods.h"
#include "testenv.h"

#include <QBuffer>
#include <QtTest>

#include <memory>

namespace {

// Builds the record for a class string; any string other than the five listed, "64" included,
// yields DevGoods64. All records share one static converter, so it outlives every record built
// here and text written by one record can be read by another.
std::unique_ptr<DevGoods> make(const QByteArray& cls, int number)
{
    static BomTextConvRu conv;
    if (cls == "54")
        return std::make_unique<DevGoods54>(&conv, number);
    if (cls == "55")
        return std::make_unique<DevGoods55>(&conv, number);
    if (cls == "57")
        return std::make_unique<DevGoods57>(&conv, number);
    if (cls == "59")
        return std::make_unique<DevGoods59>(&conv, number);
    if (cls == "5977")
        return std::make_unique<DevGoods5977>(&conv, number);
    return std::make_unique<DevGoods64>(&conv, number);
}

// Serialises one record into memory and returns its bytes, 128 per record as the tests expect.
QByteArray writeOne(DevGoods& g)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    g.write(&buf);
    return out;
}

} // namespace

class TestGoods : public QObject
{
    Q_OBJECT

private slots:
    void barcode_data();
    void barcode();
    void price_data();
    void price();
    void checkByte();
    void layouts_data();
    void layouts();
    void shortRecord();
    void excise64();
};

// Packed barcodes are 7 bytes of BCD, 14 digit nibbles, right-aligned with F nibbles ahead: 8
// digits get six F nibbles and an empty code is all F. Past 14 digits the tail is dropped, so 16
// digits keep only their first 14.
void TestGoods::barcode_data()
{
    QTest::addColumn<QByteArray>("digits");
    QTest::addColumn<QByteArray>("packed");
    QTest::addColumn<QByteArray>("unpacked");
    QTest::newRow("ean13") << QByteArray("4601234567890") << QByteArray::fromHex("f4601234567890")
                           << QByteArray("4601234567890");
    QTest::newRow("ean8") << QByteArray("12345678") << QByteArray::fromHex("ffffff12345678") << QByteArray("12345678");
    QTest::newRow("empty") << QByteArray() << QByteArray::fromHex("ffffffffffffff") << QByteArray();
    QTest::newRow("16 digits") << QByteArray("1234567890123456") << QByteArray::fromHex("12345678901234")
                               << QByteArray("12345678901234");
    QTest::newRow("one digit") << QByteArray("7") << QByteArray::fromHex("fffffffffffff7") << QByteArray("7");
}

// Barcode packing needs no converter, so null is passed, and barcodeBcd is compared as its raw 7
// bytes.
void TestGoods::barcode()
{
    QFETCH(QByteArray, digits);
    QFETCH(QByteArray, packed);
    QFETCH(QByteArray, unpacked);
    DevGoods57 g(nullptr, 1);
    g.setBarcode(digits);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.barcodeBcd), 7), packed);
    QCOMPARE(g.barcode(), unpacked);
}

// Stored values are in units of 1/10000: 12.34 becomes 123400 and 50000 becomes 500000000, while
// 0.005 drops to 0. Rejected inputs leave the field at the 7 it held; at this scale 1e15 would
// need 1e19 units, beyond the about 9.22e18 a qint64 holds.
void TestGoods::price_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<qint64>("stored");
    QTest::newRow("12.34") << 12.34 << true << qint64(123400);
    QTest::newRow("-1.5") << -1.5 << true << qint64(-14900);
    QTest::newRow("0.005") << 0.005 << true << qint64(0);
    QTest::newRow("max goods price") << 50000.0 << true << qint64(500000000);
    QTest::newRow("nan") << qQNaN() << false << qint64(7);
    QTest::newRow("inf") << qInf() << false << qint64(7);
    QTest::newRow("too large") << 1e300 << false << qint64(7);
    QTest::newRow("just too large") << 1e15 << false << qint64(7);
    QTest::newRow("too small") << -1e17 << false << qint64(7);
}

// setPrice fills price and setAmount fills excise at the same scale; both fields start at 7 so a
// rejected call shows as an unchanged value.
void TestGoods::price()
{
    QFETCH(double, value);
    QFETCH(bool, accepted);
    QFETCH(qint64, stored);
    DevGoods55 g(nullptr, 1);
    g.price = 7;
    g.excise = 7;
    QCOMPARE(g.setPrice(value), accepted);
    QCOMPARE(g.price, stored);
    QCOMPARE(g.setAmount(value), accepted);
    QCOMPARE(g.excise, stored);
    // amount() cuts to hundredths before scaling back: 123400 / 100 = 1234 in integer division,
    // then 12.34.
    if (accepted)
        QCOMPARE(g.amount(), double(stored / 100) / 100.0);
}

// Byte 127 of a written record is the XOR of bytes 0 to 126, and write also stores it in checksum.
// With this record's bytes XORing to 0 it is 0; setting attribute to 0x5A makes it 0x5A, as the
// other bytes still XOR to 0.
void TestGoods::checkByte()
{
    QCOMPARE(xorChecksum(nullptr, 0), char(0));
    DevGoods54 g(nullptr, 0);
    g.dept = 0;
    g.attribute = 0;
    QByteArray rec = writeOne(g);
    QCOMPARE(rec.size(), 128);
    QCOMPARE(int(rec.at(127)), 0);
    QCOMPARE(int(g.checksum), 0);
    g.attribute = 0x5A;
    rec = writeOne(g);
    QCOMPARE(quint8(rec.at(127)), quint8(0x5A));

    // A record with a wrong check byte is read as it is.
    rec[127] = 0x11;
    QBuffer in(&rec);
    in.open(QIODevice::ReadOnly);
    DevGoods54 r(nullptr, 9);
    // read does not reject a wrong check byte: checksum takes the stored 0x11 and the other fields
    // still load.
    r.read(&in);
    QCOMPARE(int(r.checksum), 0x11);
    QCOMPARE(int(r.attribute), 0x5A);
}

void TestGoods::layouts_data()
{
    // Offsets of number, dept, code, barcode, name, price, attribute, attributeExt, unit,
    // excise, unitCode, extraWord, excise64 (-1: not carried).
    QTest::addColumn<QByteArray>("cls");
    QTest::addColumn<QVector<int>>("at");
    QTest::newRow("54") << QByteArray("54") << QVector<int>{0, 2, 3, 9, 16, 101, 109, -1, -1, -1, -1, -1, -1};
    QTest::newRow("55") << QByteArray("55") << QVector<int>{0, 2, 3, 9, 16, 101, 109, 110, -1, -1, -1, -1, -1};
    QTest::newRow("57") << QByteArray("57") << QVector<int>{0, 2, 3, 9, 16, 101, 109, 110, 111, -1, -1, -1, -1};
    // Classes 59, 5977 and 64 carry no number, so their fields start two bytes earlier; 64 puts
    // unitCode at 99 ahead of price and adds extraWord and excise64 after attributeExt.
    QTest::newRow("59") << QByteArray("59") << QVector<int>{-1, 0, 1, 7, 14, 99, 107, 108, 109, -1, -1, -1, -1};
    QTest::newRow("5977") << QByteArray("5977") << QVector<int>{-1, 0, 1, 7, 14, 99, 107, 108, 109, 113, -1, -1, -1};
    QTest::newRow("64") << QByteArray("64") << QVector<int>{-1, 0, 1, 7, 14, 100, 108, 109, -1, -1, 99, 110, 112};
}

// Every field gets a distinct non-zero pattern so a misplaced or overlapping field shows in the
// byte comparison; numbers are little-endian, so 0x1234 is written 34 12 and the price
// 0x0102030405060708 as 08 down to 01.
void TestGoods::layouts()
{
    QFETCH(QByteArray, cls);
    QFETCH(QVector<int>, at);
    auto g = make(cls, 0x1234);
    g->dept = 0xD1;
    toDeviceText(g->conv, QStringLiteral("C0123"), g->code, 5);
    g->setBarcode("4601234567890");
    toDeviceText(g->conv, QString::fromUtf8("Молоко"), g->goodsName, 84);
    g->price = 0x0102030405060708;
    g->attribute = 0xA1;
    g->attributeExt = 0xA2;
    toDeviceText(g->conv, QStringLiteral("kg"), g->unit, 3);
    g->excise = 0x1112131415161718;
    g->unitCode = 0xC1;
    g->extraWord = 0xE1E2;
    g->excise64 = 0x21222324;
    const QByteArray rec = writeOne(*g);
    QCOMPARE(rec.size(), 128);

    QVector<char> owned(127, 0);
    // Compares a field's bytes at its offset and marks them owned; fields the class does not carry
    // (offset -1) are skipped.
    auto check = [&](int idx, const QByteArray& bytes) {
        if (at[idx] < 0)
            return;
        QCOMPARE(rec.mid(at[idx], bytes.size()), bytes);
        for (int i = 0; i < bytes.size(); ++i)
            owned[at[idx] + i] = 1;
    };
    check(0, QByteArray::fromHex("3412"));
    check(1, QByteArray::fromHex("d1"));
    check(2, QByteArray("C0123"));
    check(3, QByteArray::fromHex("f4601234567890"));
    // The name field holds the converter's bytes for the text, padded with zeros to 84.
    check(4, QByteArray("\xCC\xEE\xEB\xEE\xEA\xEE").leftJustified(84, '\0'));
    check(5, QByteArray::fromHex("0807060504030201"));
    check(6, QByteArray::fromHex("a1"));
    check(7, QByteArray::fromHex("a2"));
    check(8, QByteArray("kg\0", 3));
    check(9, QByteArray::fromHex("1817161514131211"));
    check(10, QByteArray::fromHex("c1"));
    check(11, QByteArray::fromHex("e2e1"));
    check(12, QByteArray::fromHex("24232221"));
    // Zero runs between and after the fields.
    for (int i = 0; i < 127; ++i)
        if (!owned[i])
            QVERIFY2(rec.at(i) == 0 || (at[4] <= i && i < at[4] + 84) || (at[8] >= 0 && at[8] <= i && i < at[8] + 3),
                     qPrintable(QString("byte %1").arg(i)));
    // The check byte must equal the XOR of the 127 bytes before it.
    QCOMPARE(quint8(rec.at(127)), quint8(xorChecksum(rec.constData(), 127)));

    // Read back into a fresh record of the same class.
    auto r = make(cls, 77);
    QByteArray copy = rec;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    r->read(&in);
    QCOMPARE(in.pos(), qint64(128));
    // Classes with no number on the wire keep the 77 passed to make; the others take 0x1234 from
    // the data.
    QCOMPARE(int(r->goodsNumber), at[0] < 0 ? 77 : 0x1234);
    QCOMPARE(r->price, g->price);
    QCOMPARE(r->barcode(), QByteArray("4601234567890"));
    QCOMPARE(fromDeviceText(r->conv, r->goodsName, 84), QString::fromUtf8("Молоко"));
    // Writing the read record again must give the same 128 bytes, so nothing is lost on the round
    // trip.
    QCOMPARE(writeOne(*r), rec);
}

// The 17 bytes end one byte into the name at offset 16: that byte 'N' replaces the first byte of
// the old name while the rest stay, giving "Nrevious". Price and checksum, past the data, become 0
// rather than keeping their old values.
void TestGoods::shortRecord()
{
    DevGoods57 g(nullptr, 3);
    toDeviceText(nullptr, QStringLiteral("previous"), g.goodsName, 84);
    g.price = 99;
    QByteArray head = QByteArray::fromHex("0500070041424344") + QByteArray(8, '\0') + "N";
    QBuffer in(&head);
    in.open(QIODevice::ReadOnly);
    g.read(&in);
    QCOMPARE(int(g.goodsNumber), 5);
    QCOMPARE(int(g.dept), 7);
    QCOMPARE(g.price, qint64(0));
    QCOMPARE(int(g.checksum), 0);
    QCOMPARE(fromDeviceText(nullptr, g.goodsName, 84), QStringLiteral("Nrevious"));
    QVERIFY(in.atEnd());

    // A record that ends inside the price: the price is 0, not its first bytes.
    QByteArray cut = QByteArray(101, '\0') + QByteArray::fromHex("11223344");
    // The 105 bytes stop four bytes into price, which spans 101 to 108.
    QBuffer part(&cut);
    part.open(QIODevice::ReadOnly);
    g.price = 99;
    g.read(&part);
    QCOMPARE(g.price, qint64(0));
}

// excise64 is read as an unsigned 32-bit count of hundredths: -1 is 4294967295, shown as
// 42949672.95, and 12.34 is stored as 1234. One hundredth above that maximum and NaN are both
// rejected with the field unchanged, and excise stays 0 throughout.
void TestGoods::excise64()
{
    DevGoods64 g(nullptr, 0);
    g.excise64 = -1;
    QCOMPARE(g.amount(), 42949672.95);
    QVERIFY(g.setAmount(12.34));
    QCOMPARE(g.excise64, 1234);
    QVERIFY(g.setAmount(42949672.95));
    QCOMPARE(quint32(g.excise64), 4294967295u);
    QVERIFY(!g.setAmount(42949672.96));
    QVERIFY(!g.setAmount(qQNaN()));
    QCOMPARE(quint32(g.excise64), 4294967295u);
    QCOMPARE(g.excise, qint64(0));
}

VELMORA_TEST_GUILESS_MAIN(TestGoods)
#include "tst_goods.moc"
