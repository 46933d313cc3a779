// Goods CSV files: the text the goods window writes, the decoding and header matching of the
// files it loads, the reader picked for each column set, and the load into the goods table
// that replaces a device's rows whole or not at all.
#include "celleditors/doubleitemdelegate.h"
#include "csv.h"
#include "goods/goodscsv.h"
#include "goods/goodstablemodel.h"
#include "goodscsvtest.h"
#include "goodsexchange/goodsexport.h"
#include "goodstest.h"
#include "testenv.h"

#include <QLocale>
#include <QSqlRecord>
#include <QtTest>

using namespace goodstest;
using goods::CsvColumn;
using goods::CsvLayout;
using goods::CsvLoadResult;
using goods::GoodsRow;

// Registering CsvLayout as a metatype lets headers_data use it as a QTest data column and headers
// fetch it with QFETCH.
Q_DECLARE_METATYPE(goods::CsvLayout)

namespace {

// These are the columns the window looks for in a header. Both load and headers pass this same
// list to findCsvColumns, so the header tests and the load tests match names the same way.
const std::initializer_list<CsvColumn> WindowColumns = {
    CsvColumn::Name, CsvColumn::Intcode, CsvColumn::Barcode, CsvColumn::Price,  CsvColumn::Dept,
    CsvColumn::Tag,  CsvColumn::Unit,    CsvColumn::UnitId,  CsvColumn::Excise, CsvColumn::Country};

// Fields not set here keep GoodsRow's defaults. Tests set barcode, unit_id, excise and country on
// the result where they need them.
GoodsRow row(const QString& intcode, const QString& name, double price = 0, int dept = 1, quint32 tag = 1)
{
    GoodsRow r;
    r.intcode = intcode;
    r.name = name;
    r.price = price;
    r.deptId = dept;
    r.goodsTag = tag;
    return r;
}

// Rows come back ordered by intcode as text. roundTrip compares by index, so its codes "1", "2"
// and "3;x" are already in this order.
QList<GoodsRow> storedRows(qint64 devId = 1)
{
    QList<GoodsRow> rows;
    QSqlQuery q(velmora::db::database());
    q.exec(QStringLiteral("select * from goods where dev_id=%1 order by intcode").arg(devId));
    while (q.next())
        rows.append(goods::rowFromRecord(q.record()));
    return rows;
}

// A raw file through the window's whole path: decoded, header matched, loaded.
CsvLoadResult load(
    const QByteArray& raw, CsvLayout* layout = nullptr, const std::function<bool(int)>& goOn = [](int) { return true; })
{
    // The header is taken from the decoded text before any row is read. A refused header returns
    // FormatError with the error "header", and the goods table is never touched.
    const goods::CsvFileText text = goods::decodeGoodsCsv(raw);
    const goods::CsvHeaderNames names = goods::findCsvColumns(text.header, WindowColumns);
    if (!goods::hasRequiredColumns(names)) {
        CsvLoadResult refused;
        refused.status = CsvLoadResult::FormatError;
        refused.error = QStringLiteral("header");
        return refused;
    }
    // The layout out-parameter is written only after the header is accepted.
    if (layout)
        *layout = goods::windowCsvLayout(names);
    // Every load goes to device 1 under the file name "goods.csv". formatErrorsKeepTheOldRows
    // expects that name in each error text.
    return goods::loadGoodsCsv(1, goods::windowCsvLayout(names), names, QStringLiteral("goods.csv"), text.utf8, goOn);
}

// Device 1 gets two old rows, and device 2 gets one. Tests loading into device 1 check that OLD1
// and OLD2 go or stay together and that device 2's row is never touched.
bool addOldGoods()
{
    return execSql(velmora::db::database(),
                   QStringLiteral("insert into goods(dev_id, intcode, name, dept_id) values (1, 'OLD1', 'a', 1), "
                                  "(1, 'OLD2', 'b', 2), (2, 'OTHER', 'c', 1)"));
}

} // namespace

// One TempStore serves the whole test case. init clears the goods table before every test, so each
// test starts from no goods, with devices 1 and 2 present.
class TestGoodsCsv : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempStore> store;

private slots:
    void initTestCase()
    {
        // The store is created before the devices are added, so the devices go into the temporary
        // database that every later query uses.
        store = std::make_unique<TempStore>();
        QVERIFY(addDevice(1));
        QVERIFY(addDevice(2));
    }
    void cleanupTestCase() { store.reset(); }
    void init()
    {
        // The trigger made by failedDeleteKeepsTheOldRows is dropped first. If it were left in
        // place, the delete on the next line would abort and later tests would start with stale
        // rows.
        QVERIFY(execSql(velmora::db::database(), QStringLiteral("drop trigger if exists refuse")));
        QVERIFY(execSql(velmora::db::database(), QStringLiteral("delete from goods")));
    }

    // The written text starts with a UTF-8 byte-order mark and uses nine columns in a fixed order,
    // with no unit text column. A field is quoted when it holds a quote, a semicolon or a leading
    // space, or when it is an empty name, and inner quotes are doubled. Prices and excises get two
    // decimals in the locale's decimal separator with no group separator, so 1234567.5 becomes
    // "1234567,50".
    void writtenText()
    {
        GoodsRow milk = row(QStringLiteral("001"), QStringLiteral("Молоко \"Весна\"; 1 л"), 1234567.5, 2, 1);
        milk.barcode = QStringLiteral("4600000000017");
        milk.unitId = 112;
        milk.excise = 0.25;
        milk.country = 643;
        GoodsRow odd = row(QStringLiteral("A;1"), QString(), 0, 16, 105);
        odd.barcode = QStringLiteral(" 12");
        const QByteArray expected = "\xEF\xBB\xBFname;intcode;barcode;price;dept;tag;unit_id;excise;country\n"
                                    "\"Молоко \"\"Весна\"\"; 1 л\";001;4600000000017;1234567,50;2;1;112;0,25;643\n"
                                    "\"\";\"A;1\";\" 12\";0,00;16;105;0;0,00;0\n";
        QCOMPARE(goods::goodsCsvText({milk, odd}, QLocale(QLocale::Russian, QLocale::Russia)), expected);
        // With a decimal-point locale the same price is written "1234567.50", again with no group
        // separator.
        QVERIFY(goods::goodsCsvText({milk}, QLocale(QLocale::English, QLocale::UnitedStates))
                    .contains(";1234567.50;2;1;112;0.25;643\n"));
    }

    // The three locales differ in decimal and group separators. A group separator in the written
    // text would make 1234567.89 read back wrong, so these rows show that none is written.
    void roundTrip_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("decimal comma, blank group separator") << QLocale(QLocale::Russian, QLocale::Russia);
        QTest::newRow("decimal comma, point group separator") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("decimal point, comma group separator") << QLocale(QLocale::English, QLocale::UnitedStates);
    }
    // Every value has at most two decimals, so the loaded doubles must equal the originals
    // exactly. Row c has a semicolon in its code and an empty name, which puts the quoting through
    // a full write and read.
    void roundTrip()
    {
        QFETCH(QLocale, locale);
        QList<GoodsRow> rows;
        GoodsRow a = row(QStringLiteral("1"), QStringLiteral("Сыр \"Российский\"; 45%"), 1234567.89, 3, 2);
        a.barcode = QStringLiteral("4600000000017");
        a.unitId = 166;
        a.excise = 1000.5;
        a.country = 643;
        GoodsRow b = row(QStringLiteral("2"), QStringLiteral("Хлеб"), 0.01, 16, 1502);
        GoodsRow c = row(QStringLiteral("3;x"), QString(), 20000000, 1, 1);
        rows << a << b << c;

        CsvLayout layout = CsvLayout::Basic;
        // layout starts as Basic, so the comparison that follows proves load really set it.
        const CsvLoadResult result = load(goods::goodsCsvText(rows, locale), &layout);
        QCOMPARE(result.status, CsvLoadResult::Done);
        // The written header holds tag, unit_id, excise and country, and that header picks the
        // fullest layout.
        QCOMPARE(layout, CsvLayout::TagUnitIdExciseCountry);
        QCOMPARE(result.rows, 3);
        const QList<GoodsRow> back = storedRows();
        QCOMPARE(back.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(back[i].intcode, rows[i].intcode);
            QCOMPARE(back[i].name, rows[i].name);
            QCOMPARE(back[i].barcode, rows[i].barcode);
            QCOMPARE(back[i].price, rows[i].price);
            QCOMPARE(back[i].excise, rows[i].excise);
            QCOMPARE(back[i].deptId, rows[i].deptId);
            QCOMPARE(back[i].goodsTag, rows[i].goodsTag);
            QCOMPARE(back[i].unitId, rows[i].unitId);
            QCOMPARE(back[i].country, rows[i].country);
        }
    }

    // Prices and excises are held with at most two decimals from the moment they enter,
    // rounded half away from zero on the digits the file writes; the table shows, the file
    // saves and the device receives that value. A value stored with more decimals before
    // (by an older version) is shown, saved and sent alike.
    void pricesShownAsSent_data()
    {
        QTest::addColumn<QString>("text"); // as a file writes it
        QTest::addColumn<QString>("shown");
        QTest::addColumn<qint64>("sent");
        QTest::newRow("12.345") << "12.345"
                                << "12.35" << qint64(123500);
        QTest::newRow("12.347") << "12.347"
                                << "12.35" << qint64(123500);
        QTest::newRow("12,344 with a decimal comma") << "12,344"
                                                     << "12.34" << qint64(123400);
        QTest::newRow("0.299") << "0.299"
                               << "0.30" << qint64(3000);
        QTest::newRow("19.99") << "19.99"
                               << "19.99" << qint64(199900);
        QTest::newRow("0.1 + 0.2") << "0.30000000000000004"
                                   << "0.30" << qint64(3000);
        QTest::newRow("2.675, just below in binary") << "2.675"
                                                     << "2.68" << qint64(26800);
        QTest::newRow("1.005, just below in binary") << "1.005"
                                                     << "1.01" << qint64(10100);
        QTest::newRow("0.125, a binary tie") << "0.125"
                                             << "0.13" << qint64(1300);
        QTest::newRow("0.004") << "0.004"
                               << "0.00" << qint64(0);
        QTest::newRow("1e-3") << "1e-3"
                              << "0.00" << qint64(0);
        QTest::newRow("rounds to the largest price") << "41999999.995"
                                                     << "42000000.00" << qint64(420000000000);
        QTest::newRow("the largest price") << "42000000"
                                           << "42000000.00" << qint64(420000000000);
    }
    // The same text is written to both the price and the excise columns. agree then checks the
    // delegate's display, the saved file text and the device value for both fields. The device
    // value is the shown value times 10000, for example 12.35 gives 123500 and 42000000.00 gives
    // 420000000000.
    void pricesShownAsSent()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QFETCH(qint64, sent);
        // The delegate shows two decimals. Its range is 0 to 20000000.
        const DoubleItemDelegate cell(0, 20000000, 2);
        // The C locale gives a decimal point and no group separator, matching how the shown column
        // is written.
        const QLocale c = QLocale::c();
        const auto agree = [&](const GoodsRow& r) {
            QCOMPARE(cell.displayText(r.price, c), shown);
            QCOMPARE(cell.displayText(r.excise, c), shown);
            // The file tail is price;dept;tag;unit_id;excise;country. The expected dept 1, tag 2,
            // unit_id 0 and country 0 match the line built below.
            QVERIFY(goods::goodsCsvText({r}, c).endsWith(QStringLiteral(";%1;1;2;0;%1;0\n").arg(shown).toUtf8()));
            QCOMPARE(goods::moneyToDevice(r.price), sent);
            QCOMPARE(goods::moneyToDevice(r.excise), sent);
        };

        // Only price and excise vary between rows. The other fields are fixed to give the tail
        // that agree expects.
        const QByteArray file = "name;intcode;barcode;price;dept;tag;unit_id;excise;country\nx;1;;" + text.toUtf8()
                                + ";1;2;0;" + text.toUtf8() + ";0\n";
        QCOMPARE(load(file).status, CsvLoadResult::Done);
        const QList<GoodsRow> back = storedRows();
        QCOMPARE(back.size(), 1);
        // Held as the two-decimal value itself.
        QVERIFY2(back[0].price == shown.toDouble() && back[0].excise == shown.toDouble(),
                 qPrintable(QString::number(back[0].price, 'g', 17)));
        agree(back[0]);
        // A failing QCOMPARE inside agree returns only from the lambda, so the failure flag is
        // checked here to stop the test.
        if (QTest::currentTestFailed())
            return;

        // older skips the rounding done on entry by holding the raw parsed value, such as 12.347.
        // The display, the file and the device value must still agree on 12.35. The comma is
        // swapped for a point so the C locale parses the "12,344" row.
        GoodsRow older = back[0];
        older.price = older.excise = c.toDouble(QString(text).replace(',', '.'));
        agree(older);
    }

    // Each file holds the same Cyrillic text with CRLF line ends. Only the encoding differs, and
    // all three must decode to the same name.
    void encodings_data()
    {
        QTest::addColumn<QByteArray>("raw");
        const QString file = QStringLiteral("name;intcode;barcode;price;dept\r\nКефир ёжик;1;;10;1\r\n");
        QTest::newRow("Windows-1251") << cp1251(file);
        QTest::newRow("UTF-8 without a byte-order mark") << file.toUtf8();
        QTest::newRow("UTF-8 with a byte-order mark") << QByteArray("\xEF\xBB\xBF") + file.toUtf8();
    }
    void encodings()
    {
        QFETCH(QByteArray, raw);
        QCOMPARE(load(raw).status, CsvLoadResult::Done);
        QCOMPARE(storedGoods(QStringLiteral("name")), QStringList{QStringLiteral("Кефир ёжик")});
    }

    // The byte-order mark is dropped, and the header is the first line without its line end. In
    // the body, each CR, tab and control byte becomes one space while line feeds stay, so "\r\n"
    // becomes " \n" and "\x01" becomes a space. The two line feeds are counted.
    void decoding()
    {
        const goods::CsvFileText text = goods::decodeGoodsCsv(QByteArray("\xEF\xBB\xBFname;x\r\na\tb;\x01\r\n"));
        QCOMPARE(text.header, QStringLiteral("name;x"));
        QCOMPARE(text.utf8, QByteArray("name;x \na b;  \n"));
        QCOMPARE(text.lineFeeds, 2);
    }

    // Names match regardless of case and order, and unknown columns are ignored. A name must
    // otherwise match exactly, so a leading space or surrounding quotes leave it unmatched and the
    // header is refused. Dropping dept is also refused. Any header with country picks the fullest
    // layout, even without unit_id, and so does tag, unit_id and excise.
    void headers_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<CsvLayout>("layout");
        const QString base = QStringLiteral("name;intcode;barcode;price;dept");
        QTest::newRow("capitals") << "NAME;INTCODE;BARCODE;PRICE;DEPT" << true << CsvLayout::Basic;
        QTest::newRow("mixed case, other order, extra columns")
            << "Dept;x;Price;BarCode;IntCode;Name" << true << CsvLayout::Basic;
        QTest::newRow("tag") << base + ";tag" << true << CsvLayout::Tag;
        QTest::newRow("tag, unit") << base + ";tag;unit" << true << CsvLayout::TagUnit;
        QTest::newRow("tag, unit_id") << base + ";tag;unit_id" << true << CsvLayout::TagUnitId;
        QTest::newRow("tag, unit, excise") << base + ";tag;unit;excise" << true << CsvLayout::TagUnitExcise;
        QTest::newRow("tag, unit, excise, country")
            << base + ";tag;unit;excise;country" << true << CsvLayout::TagUnitIdExciseCountry;
        QTest::newRow("tag, unit_id, excise")
            << base + ";tag;unit_id;excise" << true << CsvLayout::TagUnitIdExciseCountry;
        QTest::newRow("all") << base + ";tag;unit;unit_id;excise;country" << true << CsvLayout::TagUnitIdExciseCountry;
        QTest::newRow("space after a separator") << "name; intcode;barcode;price;dept" << false << CsvLayout::Basic;
        QTest::newRow("names in quotes") << "\"name\";\"intcode\";\"barcode\";\"price\";\"dept\"" << false
                                         << CsvLayout::Basic;
        QTest::newRow("no dept") << "name;intcode;barcode;price;tag" << false << CsvLayout::Basic;
        QTest::newRow("empty") << "" << false << CsvLayout::Basic;
    }
    // Only header matching and layout choice are checked here. Nothing is loaded.
    void headers()
    {
        QFETCH(QString, header);
        QFETCH(bool, accepted);
        QFETCH(CsvLayout, layout);
        const goods::CsvHeaderNames names = goods::findCsvColumns(header, WindowColumns);
        QCOMPARE(goods::hasRequiredColumns(names), accepted);
        if (accepted)
            QCOMPARE(goods::windowCsvLayout(names), layout);
    }

    // The names array, indexed by CsvColumn, keeps the header's own spelling of each column. A
    // later "NAME" does not replace the first "Name", and an absent column such as tag stays
    // empty.
    void firstSpellingWins()
    {
        const goods::CsvHeaderNames names =
            goods::findCsvColumns(QStringLiteral("Name;intcode;barcode;price;dept;NAME"), WindowColumns);
        QCOMPARE(names[size_t(CsvColumn::Name)], QByteArray("Name"));
        QVERIFY(names[size_t(CsvColumn::Tag)].isEmpty());
    }

    // Rows as each column set stores them.
    void columnSets_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("columns");
        QTest::addColumn<QStringList>("expected");
        // With no tag column, goods_tag is stored as 1. Unit and unit_id are left unset.
        QTest::newRow("capitals, no tag column: item subject 1")
            << QByteArray("NAME;INTCODE;BARCODE;PRICE;DEPT\nx;1;;1;2\n") << "goods_tag, dept_id, unit, unit_id"
            << QStringList{"1|2|-|-"};
        // The unit text lands in the unit column while unit_id stays unset. The excise "3,5" is
        // read with a decimal comma as 3.5.
        QTest::newRow("unit text to the hidden column")
            << QByteArray("name;intcode;barcode;price;dept;tag;unit;excise\nx;1;;1;1;2;кг;3,5\n")
            << "goods_tag, unit, unit_id, excise, country" << QStringList{QStringLiteral("2|кг|-|3.5|-")};
        QTest::newRow("unit code without unit text")
            << QByteArray("name;intcode;barcode;price;dept;tag;unit_id\nx;1;;1;1;2;166\n") << "unit, unit_id, excise"
            << QStringList{"-|166|-"};
        QTest::newRow("empty dept and tag read as 1") << QByteArray("name;intcode;barcode;price;dept;tag\nx;1;;;;\n")
                                                      << "dept_id, goods_tag, price" << QStringList{"1|1|0"};
        // Tabs and carriage returns, already turned into spaces by decoding, are trimmed around
        // both quoted and plain fields. "\t7\r" gives 7, "12,5 " gives 12.5, and the quoted field
        // with doubled quotes gives a;"b".
        QTest::newRow("tabs and carriage returns around fields, quoted separator and quotes")
            << QByteArray("name;intcode;barcode;price;dept\r\n\t\"a;\"\"b\"\"\"\t;\t7\r;\t;12,5 ;\t3\r\n")
            << "name, intcode, price, dept_id" << QStringList{"a;\"b\"|7|12.5|3"};
    }
    void columnSets()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, columns);
        QFETCH(QStringList, expected);
        QCOMPARE(load(file).status, CsvLoadResult::Done);
        QCOMPARE(storedGoods(columns), expected);
    }

    // rows counts all four data lines, refused ones included. For the repeated code 1 the first
    // line "a" is kept and "b" is refused, and the line with no code is refused. Device 1's old
    // rows are replaced, and device 2's row remains.
    void refusedRowsAreCounted()
    {
        QVERIFY(addOldGoods());
        const CsvLoadResult result = load("name;intcode;barcode;price;dept\na;1;;1;1\nb;1;;1;1\nc;;;1;1\nd;2;;1;1\n");
        QCOMPARE(result.status, CsvLoadResult::Done);
        QCOMPARE(result.rows, 4);
        QCOMPARE(result.refused, 2); // a repeated internal code, a missing one
        QCOMPARE(storedGoods(QStringLiteral("intcode, name")), (QStringList{"1|a", "2|d"}));
        QCOMPARE(storedGoods(QStringLiteral("intcode"), 2), QStringList{"OTHER"});
    }

    // Any format error, in the header or in a data line, keeps the device's old rows.
    void formatErrorsKeepTheOldRows_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("where");
        // The bad price is on the second data line, after one good line. The old rows still
        // remain, so the good line is not stored by itself.
        QTest::newRow("letter in a price")
            << QByteArray("name;intcode;barcode;price;dept\na;1;;1;1\nb;2;;1р;1\n") << "line \"3\"";
        QTest::newRow("too many fields") << QByteArray("name;intcode;barcode;price;dept;x\na;1;;1;1;x;y\n") << "line 2";
        QTest::newRow("quote not closed") << QByteArray("name;intcode;barcode;price;dept\n\"a;1;;1;1\n") << "line 2";
        QTest::newRow("department beyond int")
            << QByteArray("name;intcode;barcode;price;dept\na;1;;1;99999999999\n") << "line \"2\"";
        // This header is accepted at the header stage, but the load refuses country without a
        // unit_id column.
        QTest::newRow("country without unit_id")
            << QByteArray("name;intcode;barcode;price;dept;tag;unit;excise;country\na;1;;1;1;1;kg;0;643\n")
            << "unit_id";
    }
    void formatErrorsKeepTheOldRows()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, where);
        QVERIFY(addOldGoods());
        const CsvLoadResult result = load(file);
        QCOMPARE(result.status, CsvLoadResult::FormatError);
        QVERIFY2(result.error.contains(where) && result.error.contains(QLatin1String("goods.csv")),
                 qPrintable(result.error));
        QCOMPARE(storedGoods(QStringLiteral("intcode")), (QStringList{"OLD1", "OLD2"}));
    }

    // The trigger aborts every delete from goods, so replacing device 1's rows fails. The result
    // is DatabaseFailed, and only the two old rows remain, with no new row added beside them.
    void failedDeleteKeepsTheOldRows()
    {
        QVERIFY(addOldGoods());
        QVERIFY(execSql(
            velmora::db::database(),
            QStringLiteral("create trigger refuse before delete on goods begin select raise(abort, 'no'); end")));
        const CsvLoadResult result = load("name;intcode;barcode;price;dept\na;1;;1;1\n");
        QCOMPARE(result.status, CsvLoadResult::DatabaseFailed);
        QCOMPARE(storedGoods(QStringLiteral("intcode")), (QStringList{"OLD1", "OLD2"}));
    }

    void progressAndCancel()
    {
        QByteArray file = "name;intcode;barcode;price;dept\n";
        for (int i = 1; i <= 250; ++i)
            file += "n;" + QByteArray::number(i) + ";;1;1\n";
        QList<int> shown;
        // The callback gets a line number, and returning true lets the load go on. Over 250 data
        // lines it sees 100 and 200 among the multiples of 100.
        CsvLoadResult result = load(file, nullptr, [&shown](int line) {
            if (line % 100 == 0)
                shown << line;
            return true;
        });
        QCOMPARE(result.status, CsvLoadResult::Done);
        QCOMPARE(shown, (QList<int>{100, 200}));
        QCOMPARE(storedGoods(QStringLiteral("count(*)")).first().toInt(), 250);

        // A cancel keeps the rows read so far in place of the old ones.
        QVERIFY(addOldGoods());
        result = load(file, nullptr, [](int line) { return line < 50; });
        QCOMPARE(result.status, CsvLoadResult::Cancelled);
        QCOMPARE(storedGoods(QStringLiteral("count(*)")).first().toInt(), 49);
    }
};

// The test runs without a GUI. The moc include that follows is needed because the Q_OBJECT class
// is declared in this .cpp file.
VELMORA_TEST_GUILESS_MAIN(TestGoodsCsv)
#include "tst_goodscsv.moc"
