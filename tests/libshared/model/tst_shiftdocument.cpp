/*
 * Builds shift documents byte by byte as tag-length-value items and checks what
 * ShiftDocument::parse and ShiftDocumentItem::parse read back from them. The helpers in the
 * anonymous namespace produce single items, little-endian integers and whole nested receipt lines.
 * Each test feeds those bytes to a fresh object and compares its fields. The tests cover
 * fixed-point scaling and truncation of sums and quantities, the stored order of receipt lines,
 * tax system selection, and damaged input that must not be read past its end.
 */
#include "core/tlv.h"
#include "model/shiftdocument.h"
#include "testenv.h"

#include <QtTest>

namespace {

// Wraps one value as a single item through tlv::append, so the tests depend on the same encoder
// the model reads; receiptItem nests items by passing a chain of items as the value.
QByteArray item(quint16 tag, const QByteArray& value)
{
    QByteArray out;
    tlv::append(out, tag, value);
    return out;
}

// Writes the low width bytes of v, least significant first; negatives come out in two's
// complement, so le(-5000, 8) is the signed pattern parse must read back, and a width below 8
// simply drops the high bytes.
QByteArray le(qint64 v, int width)
{
    QByteArray out;
    for (int i = 0; i < width; ++i)
        out.append(char((quint64(v) >> (8 * i)) & 0xFF));
    return out;
}

// Builds one receipt line as item 118 holding ten sub-items; itemsLastFirst reads the fixed ones
// back as goods 9, tax 2, department 3, payment method 4, discount -0.5 and code C-01, while name,
// price and quantity vary per call.
QByteArray receiptItem(const QByteArray& name, qint64 price, quint64 quantity)
{
    return item(118, item(109, name) + item(111, le(price, 8)) + item(110, le(qint64(quantity), 8))
                         + item(117, le(9, 2)) + item(125, le(2, 1)) + item(116, le(3, 1))
                         + item(108, QByteArray("\xCE\xF2\xE4\xE5\xEB", 5)) + item(113, le(-5000, 8))
                         + item(140, le(4, 1)) + item(121, "C-01"));
}

} // namespace

class TestShiftDocument : public QObject
{
    Q_OBJECT

private slots:
    void basicFields();
    void sums_data();
    void sums();
    void quantity_data();
    void quantity();
    void itemsLastFirst();
    void taxSystem_data();
    void taxSystem();
    void damagedData();
};

void TestShiftDocument::basicFields()
{
    // Packs a date and time as item 100 carries them: the high half is the year after 2000 shifted
    // by 9, the month shifted by 5, and the day; the low half is the hour shifted by 6 and the
    // minute. Here 24<<9 | 3<<5 | 15 is 12399 and 10<<6 | 30 is 670, which must read as 2024-03-15
    // 10:30.
    const quint32 when = quint32((24 << 9) | (3 << 5) | 15) << 16 | (10 << 6) | 30;
    // The tags are not in ascending order, so parse must accept any order. The 8-byte hex value is
    // 1000000, which the 100.0 cash below shows is counted in ten-thousandths. Item 128 uses only
    // the date half of the packing above: 24<<9 | 2<<5 | 1 for 2024-02-01.
    const QByteArray data = item(101, QByteArray::fromHex("05000000")) + item(102, QByteArray::fromHex("0300"))
                            + item(104, QByteArray::fromHex("40420f0000000000")) + item(100, le(when, 4))
                            + item(103, QByteArray("\xCF\xE5\xF2\xF0\xEE\xE2", 6)) + item(105, le(12, 2))
                            + item(107, le(2, 1)) + item(126, le(1, 1)) + item(128, le((24 << 9) | (2 << 5) | 1, 2))
                            + item(127, "N 17") + item(129, "\xEE\xF8\xE8\xE1\xEA\xE0");
    ShiftDocument d;
    d.parse(3, data);
    QCOMPARE(d.type, 3);
    QCOMPARE(d.number, 5u);
    QCOMPARE(int(d.shiftId), 3);
    QCOMPARE(d.cash, 100.0);
    // Tags absent from the input leave these sums at zero.
    QCOMPARE(d.credit, 0.0);
    QCOMPARE(d.postpay, 0.0);
    QCOMPARE(d.prepay, 0.0);
    QCOMPARE(d.otherpay, 0.0);
    QCOMPARE(d.change, 0.0);
    // No item 118 is present, so no receipt lines are created.
    QVERIFY(d.items.isEmpty());
    QCOMPARE(d.userName, QString::fromUtf8("Петров"));
    QCOMPARE(d.dateTime, QDateTime(QDate(2024, 3, 15), QTime(10, 30)));
    QCOMPARE(int(d.kindNumber), 12);
    QCOMPARE(int(d.taxcode), 2);
    QCOMPARE(int(d.correctionKind), 1);
    QCOMPARE(d.correctionDate, QDate(2024, 2, 1));
    QCOMPARE(d.correctionDocument, QStringLiteral("N 17"));
    QCOMPARE(d.correctionDescription, QString::fromUtf8("ошибка"));

    // An empty buffer must leave every default in place: number zero, null dates and an empty
    // name.
    ShiftDocument empty;
    empty.parse(1, QByteArray());
    QCOMPARE(empty.number, 0u);
    QVERIFY(empty.dateTime.isNull());
    QVERIFY(empty.correctionDate.isNull());
    QVERIFY(empty.userName.isEmpty());
}

void TestShiftDocument::sums_data()
{
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<double>("value");
    // -12345 ten-thousandths is -1.2345 and must read as -1.23.
    QTest::newRow("negative") << le(-12345, 8) << -1.23;
    // -99 is -0.0099: cut toward zero it is 0, where rounding or flooring to hundredths would give
    // -0.01.
    QTest::newRow("negative cut toward zero") << le(-99, 8) << 0.0;
    // Ten-thousandths like every document sum: 4294967295 is 429496.7295, cut to hundredths.
    QTest::newRow("4 bytes zero-extended") << QByteArray::fromHex("ffffffff") << 429496.72;
    // The single byte 0x64 is 100 ten-thousandths, 0.01, so a value shorter than 8 bytes is still
    // accepted.
    QTest::newRow("one byte") << QByteArray::fromHex("64") << 0.01;
    // Only the first 8 bytes count: 10000 is 1.0 and the two trailing bytes are ignored.
    QTest::newRow("longer than 8") << (le(10000, 8) + "\x01\x02") << 1.0;
    // An empty value reads as zero rather than failing.
    QTest::newRow("empty") << QByteArray() << 0.0;
}

void TestShiftDocument::sums()
{
    QFETCH(QByteArray, raw);
    QFETCH(double, value);
    ShiftDocument d;
    // The same raw value goes under five document tags and two item tags, so each row checks that
    // all seven sum fields share one decoding.
    d.parse(0, item(106, raw) + item(122, raw) + item(123, raw) + item(124, raw) + item(158, raw));
    QCOMPARE(d.credit, value);
    QCOMPARE(d.postpay, value);
    QCOMPARE(d.prepay, value);
    QCOMPARE(d.otherpay, value);
    QCOMPARE(d.change, value);
    ShiftDocumentItem i;
    i.parse(item(111, raw) + item(113, raw));
    QCOMPARE(i.price, value);
    QCOMPARE(i.discount, value);
}

void TestShiftDocument::quantity_data()
{
    QTest::addColumn<quint64>("raw");
    QTest::addColumn<double>("value");
    // Quantity is also in ten-thousandths but is cut to thousandths: 12345 becomes 1234
    // thousandths, 1.234, not 1.2345.
    QTest::newRow("1.5") << quint64(15000) << 1.5;
    QTest::newRow("1.234") << quint64(12345) << 1.234;
    // All-ones must read as unsigned; the expected value repeats the integer division by 10 before
    // the division by 1000, so a signed read as -1 would not match.
    QTest::newRow("unsigned") << quint64(0xFFFFFFFFFFFFFFFFull) << double(0xFFFFFFFFFFFFFFFFull / 10) / 1000.0;
}

void TestShiftDocument::quantity()
{
    QFETCH(quint64, raw);
    QFETCH(double, value);
    ShiftDocumentItem i;
    // The quantity travels in a signed 8-byte item; the cast only carries the bit pattern across.
    i.parse(item(110, le(qint64(raw), 8)));
    QCOMPARE(i.quantity, value);
}

void TestShiftDocument::itemsLastFirst()
{
    // Three lines follow item 101 in the order A, B, then the third.
    const QByteArray data = item(101, le(1, 4)) + receiptItem("A", 10000, 10000) + receiptItem("B", 20000, 20000)
                            + receiptItem("\xC2", 30000, 15000);
    ShiftDocument d;
    d.parse(1, data);
    // Receipt lines are stored last first, so index 0 holds the third line and index 2 the first.
    QCOMPARE(d.items.size(), 3);
    QCOMPARE(d.items.at(0)->goodsName, QString::fromUtf8("В"));
    QCOMPARE(d.items.at(1)->goodsName, QStringLiteral("B"));
    QCOMPARE(d.items.at(2)->goodsName, QStringLiteral("A"));
    const ShiftDocumentItem& c = *d.items.at(0);
    // 30000 and 15000 ten-thousandths give price 3.0 and quantity 1.5, and -5000 gives the
    // negative discount -0.5.
    QCOMPARE(c.price, 3.0);
    QCOMPARE(c.quantity, 1.5);
    QCOMPARE(c.discount, -0.5);
    QCOMPARE(c.goodsId, 9u);
    QCOMPARE(c.taxId, 2u);
    QCOMPARE(c.deptId, 3u);
    QCOMPARE(c.deptName, QString::fromUtf8("Отдел"));
    QCOMPARE(c.paymentMethod, 4u);
    QCOMPARE(c.intcode, QStringLiteral("C-01"));
}

void TestShiftDocument::taxSystem_data()
{
    QTest::addColumn<int>("taxcode");
    QTest::addColumn<int>("system");
    // The rows fit the lowest set bit choosing the system, counted from 1: 0x06 gives 2, 0x21
    // gives 1 and 0x20 gives 6, while 0 and the lone bit 0x40 both give 0.
    QTest::newRow("0x06") << 0x06 << 2;
    QTest::newRow("0x21") << 0x21 << 1;
    QTest::newRow("0x00") << 0x00 << 0;
    QTest::newRow("0x40") << 0x40 << 0;
    QTest::newRow("0x20") << 0x20 << 6;
}

void TestShiftDocument::taxSystem()
{
    QFETCH(int, taxcode);
    ShiftDocument d;
    // taxSystem depends only on taxcode here, so the field is set directly without parsing.
    d.taxcode = quint8(taxcode);
    QTEST(d.taxSystem(), "system");
}

void TestShiftDocument::damagedData()
{
    // The second item's header claims more bytes than there are: the first item stays.
    QByteArray data = item(101, le(8, 4)) + receiptItem("A", 10000, 10000);
    // 0x7600 is tag 118 in little-endian order and 0xff7f is a length of 32767, but only the five
    // bytes of "short" follow.
    data += QByteArray::fromHex("7600ff7f") + "short";
    ShiftDocument d;
    d.parse(1, data);
    // Damage at the end must not discard what came before it: the number and the first line
    // survive.
    QCOMPARE(d.number, 8u);
    QCOMPARE(d.items.size(), 1);
    QCOMPARE(d.items.first()->goodsName, QStringLiteral("A"));

    // Garbage of every length parses without reading outside.
    for (int n = 0; n < 64; ++n) {
        ShiftDocument g;
        // Each pair of 0x76 bytes reads as a header whose length is 0x7676, far past the end of
        // any of these buffers, and odd sizes also leave a partial header.
        g.parse(0, QByteArray(n, char(0x76)));
    }
}

VELMORA_TEST_GUILESS_MAIN(TestShiftDocument)
#include "tst_shiftdocument.moc"
