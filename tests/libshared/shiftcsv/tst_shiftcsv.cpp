// The shift CSV files: field formats under different locales and whole-or-nothing writing.

#include "model/bomconfigfactory.h"
#include "model/bomshift.h"
#include "model/shiftdocument.h"
#include "shiftcsv/shiftcsvformat.h"
#include "shiftcsv/shiftdocumentscsv.h"
#include "shiftcsv/shiftitemscsv.h"
#include "shiftcsv/shifttotalscsv.h"
#include "testenv.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

namespace {

// Encodes one tag-length-value record: the tag and the value's length each as two little-endian
// bytes, then the value. For example, tlv(102, le(9, 2)) gives 66 00 02 00 09 00. A length above
// 65535 would lose its high bits.
QByteArray tlv(quint16 tag, const QByteArray& value)
{
    QByteArray b;
    b.append(char(tag & 0xFF)).append(char(tag >> 8));
    b.append(char(value.size() & 0xFF)).append(char(value.size() >> 8));
    return b + value;
}

// Writes the low `width` bytes of v, least significant first, and drops the rest. For example,
// le(0x1234, 2) gives 34 12 and le(0x1234, 1) gives 34.
QByteArray le(quint64 v, int width)
{
    QByteArray b;
    for (int i = 0; i < width; ++i, v >>= 8)
        b.append(char(v & 0xFF));
    return b;
}

QByteArray cp1251(const QString& s)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(s);
}

// Builds one item as a tag-118 record wrapping its fields: the name in Windows-1251, quantity,
// price and discount in eight bytes each, and the tax id in one. The expected rows read quantity
// and money in units of 1/10000, so quantity 15000 prints as 1.500 and price 100000 as 10.00.
QByteArray item(const QString& name, quint64 quantity, quint64 price, quint64 discount, quint8 taxId)
{
    return tlv(118, tlv(109, cp1251(name)) + tlv(110, le(quantity, 8)) + tlv(111, le(price, 8))
                        + tlv(113, le(discount, 8)) + tlv(125, le(taxId, 1)) + tlv(116, le(7, 1)));
}

// 2024-03-15 10:15 packed as the device keeps it.
const quint32 march15 = quint32(24) << 25 | 3u << 21 | 15u << 16 | 10u << 6 | 15u;

// Parses a kind-3 document from a header plus the given items. The expected rows show tag 102 (9),
// the kind 3 and tag 101 (42) as their first three fields, and the 12345000 under tag 104 as
// 1234,50.
QSharedPointer<ShiftDocument> receipt(const QByteArray& items, quint32 when = march15)
{
    auto doc = QSharedPointer<ShiftDocument>::create();
    doc->parse(3, tlv(100, le(when, 4)) + tlv(101, le(42, 4)) + tlv(102, le(9, 2)) + tlv(107, le(4, 1))
                      + tlv(104, le(12345000, 8)) + items);
    return doc;
}

// Places the shift number at byte 12 and the cash at byte 30 of a zeroed 512-byte block. It then
// reads that block into a fresh record made from the configuration bundle's shift prototype.
QSharedPointer<BomShift> shiftRecord(qint32 number, quint64 cash)
{
    QByteArray r(512, '\0');
    const QByteArray n = le(quint32(number), 4);
    r.replace(12, 4, n);
    r.replace(30, 8, le(cash, 8));
    auto prototype = BomConfigFactory::instance()->create(2, 55, 60, 0, 0)->shift;
    auto record = prototype->create();
    QBuffer buffer(&r);
    buffer.open(QIODevice::ReadOnly);
    record->read(&buffer);
    return record;
}

} // namespace

class TestShiftCsv : public QObject
{
    Q_OBJECT

private slots:
    void numbers_data();
    void numbers();
    void datesAndTimes();
    void quoting();
    void itemRows();
    void summaryRow();
    void totalsRows();
    void writesWholeFile();
    void failureLeavesFileAlone();
};

// Each row gives one value under one locale and its three expected forms. Money has two decimals
// and quantity three, both without group separators. The general form uses six significant digits
// and the locale's grouping, which for Russian is a no-break space. So 1234567.891 switches to
// 1,23457e+06, and 4576.271186 shows as 4.576,27 in German.
void TestShiftCsv::numbers_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("money");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("general");
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    const QLocale c = QLocale::c();
    const QLocale de(QLocale::German, QLocale::Germany);
    const QString nb(QChar(0x00A0));
    QTest::newRow("ru thousands") << ru << 1234.5 << "1234,50"
                                  << "1234,500"
                                  << "1" + nb + "234,5";
    QTest::newRow("ru millions") << ru << 1234567.891 << "1234567,89"
                                 << "1234567,891"
                                 << "1,23457e+06";
    QTest::newRow("ru negative") << ru << -0.5 << "-0,50"
                                 << "-0,500"
                                 << "-0,5";
    QTest::newRow("c thousands") << c << 1234.5 << "1234.50"
                                 << "1234.500"
                                 << "1234.5";
    QTest::newRow("de thousands") << de << 4576.271186 << "4576,27"
                                  << "4576,271"
                                  << "4.576,27";
    QTest::newRow("zero") << ru << 0.0 << "0,00"
                          << "0,000"
                          << "0";
}

void TestShiftCsv::numbers()
{
    QFETCH(QLocale, locale);
    QFETCH(double, value);
    QFETCH(QString, money);
    QFETCH(QString, quantity);
    QFETCH(QString, general);
    const ShiftCsvFormat format(locale);
    QCOMPARE(format.money(value), money);
    QCOMPARE(format.quantity(value), quantity);
    QCOMPARE(format.general(value), general);
}

void TestShiftCsv::datesAndTimes()
{
    // Date and date-time follow the locale's numeric form, while time is static and always prints
    // seconds. An invalid value of each kind gives an empty string.
    const ShiftCsvFormat ru{QLocale(QLocale::Russian, QLocale::Russia)};
    QCOMPARE(ru.dateTime(QDateTime(QDate(2024, 3, 15), QTime(21, 30))), QStringLiteral("15.03.2024 21:30"));
    QCOMPARE(ru.date(QDate(2024, 3, 15)), QStringLiteral("15.03.2024"));
    QCOMPARE(ShiftCsvFormat::time(QTime(7, 5)), QStringLiteral("07:05:00"));
    QCOMPARE(ru.dateTime(QDateTime()), QString());
    QCOMPARE(ru.date(QDate()), QString());
    QCOMPARE(ShiftCsvFormat::time(QTime()), QString());
}

void TestShiftCsv::quoting()
{
    // Wraps the text in double quotes and doubles each quote inside it. So a"b"" becomes
    // "a""b""""", and an empty string becomes just a pair of quotes.
    QCOMPARE(ShiftCsvFormat::quoted(QStringLiteral("Хлеб")), QStringLiteral("\"Хлеб\""));
    QCOMPARE(ShiftCsvFormat::quoted(QStringLiteral("a\"b\"\"")), QStringLiteral("\"a\"\"b\"\"\"\"\""));
    QCOMPARE(ShiftCsvFormat::quoted(QString()), QStringLiteral("\"\""));
}

void TestShiftCsv::itemRows()
{
    auto bundle = BomConfigFactory::instance()->create(3, 64, 120, 0, 0);
    const ShiftCsvFormat format{QLocale::c()};
    // Items A, B, C in the receipt come out C, B, A; tax id 0 and one past the table give 0.
    const auto doc =
        receipt(item(QStringLiteral("A"), 15000, 100000, 5000, 3) + item(QStringLiteral("B"), 10000, 10000, 0, 0)
                + item(QStringLiteral("C"), 10000, 10000, 0, 7));
    // For item A the money fields read price 10.00, discount 0.50 and total 1.5 × 10.00 − 0.50 =
    // 14.50. The last field is the tax inside that total, 14.50 × 20 / 120 = 2.41667, written in
    // the general form.
    const QStringList rows = ShiftItemsCsv::rows(*doc, *bundle->vat, format);
    // Under the C locale the date comes out as 15 Mar 2024 instead of the numeric form the Russian
    // locale gives.
    const QString head = QStringLiteral("9;3;42;15 Mar 2024;10:15:00;4;7;;");
    QCOMPARE(rows, (QStringList{head + QStringLiteral("\"C\";1.000;1.00;0.00;1.00;7;0"),
                                head + QStringLiteral("\"B\";1.000;1.00;0.00;1.00;0;0"),
                                head + QStringLiteral("\"A\";1.500;10.00;0.50;14.50;3;2.41667")}));

    // The rate follows the document's date: 18 % before 2019.
    const quint32 dec2018 = quint32(18) << 25 | 12u << 21 | 31u << 16;
    const auto old = receipt(item(QStringLiteral("D"), 10000, 1180000, 0, 3), dec2018);
    // 118.00 at 18 % holds 118.00 × 18 / 118 = 18, which is the field the row must end with.
    QVERIFY(ShiftItemsCsv::rows(*old, *bundle->vat, format).first().endsWith(QStringLiteral(";3;18")));

    // A Kazakh device's second rate is 12 %.
    auto kz = BomConfigFactory::instance()->create(3, 64, 120, 1, 0);
    const auto kzDoc = receipt(item(QStringLiteral("E"), 10000, 1120000, 0, 2));
    // Likewise 112.00 × 12 / 112 = 12 at the Kazakh rate.
    QVERIFY(ShiftItemsCsv::rows(*kzDoc, *kz->vat, format).first().endsWith(QStringLiteral(";2;12")));

    // A document without items gives no rows.
    QVERIFY(ShiftItemsCsv::rows(*receipt(QByteArray()), *bundle->vat, format).isEmpty());
}

void TestShiftCsv::summaryRow()
{
    const ShiftCsvFormat format{QLocale(QLocale::Russian, QLocale::Russia)};
    // The change is not written; the tax-system byte is written as stored.
    QCOMPARE(ShiftDocumentsCsv::row(*receipt(QByteArray()), format),
             QStringLiteral("9;3;42;15.03.2024;10:15:00;4;1234,50;0,00;0,00;0,00;0,00"));
    // A default document has no date or time, so those fields are empty while counts fall back to
    // 0 and money to 0,00.
    ShiftDocument blank;
    QCOMPARE(ShiftDocumentsCsv::row(blank, format), QStringLiteral("0;0;0;;;0;0,00;0,00;0,00;0,00;0,00"));
}

void TestShiftCsv::totalsRows()
{
    const ShiftCsvFormat format{QLocale(QLocale::Russian, QLocale::Russia)};
    // Shift 4 with cash 123456000 prints 12345,60. The -1 slot is dropped, and -7 read as unsigned
    // 32 bits is 4294967296 − 7 = 4294967289.
    const QStringList rows =
        ShiftTotalsCsv::rows({shiftRecord(4, 123456000), shiftRecord(-1, 5), shiftRecord(-7, 0)}, format);
    // Erased slots are left out; other numbers are written unsigned; an open shift has no
    // closing date.
    QCOMPARE(rows, (QStringList{QStringLiteral("4;;12345,60;0,00;0,00;0,00;0,00"),
                                QStringLiteral("4294967289;;0,00;0,00;0,00;0,00;0,00")}));
}

void TestShiftCsv::writesWholeFile()
{
    // A 10000-byte file of 'z' exists beforehand. The result must be the header line alone, so the
    // writer replaces the old content entirely and leaves no tail of it.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("docs.csv"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(10000, 'z'));
    old.close();
    QString error;
    // With an empty document list only the header and a newline are written, UTF-8 encoded.
    QVERIFY(ShiftDocumentsCsv::write(path, {}, &error, QLocale::c()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), ShiftDocumentsCsv::header().toUtf8() + '\n');
}

void TestShiftCsv::failureLeavesFileAlone()
{
    QTemporaryDir dir;
    QString error;
    const QString missing = dir.filePath(QStringLiteral("no/folder/x.csv"));
    // A path inside folders that do not exist must fail with a message and leave no file behind.
    QVERIFY(!ShiftTotalsCsv::write(missing, {}, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFile::exists(missing));
    error.clear();
    // Writing to the directory's own path also fails, and the directory must then hold no files at
    // all, hidden ones included.
    QVERIFY(!ShiftTotalsCsv::write(dir.path(), {}, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

VELMORA_TEST_GUILESS_MAIN(TestShiftCsv)
#include "tst_shiftcsv.moc"
