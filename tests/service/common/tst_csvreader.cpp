/*
 * Tests readCsvRows, which parses semicolon-separated bytes into a vector of tuples, one per data
 * row, with one element per requested column converted to that element's type. Columns are found
 * by header name in any order. Failures surface as io::error exceptions that carry the file name,
 * line, column and content. QCsvSource hands out a byte array in chunks and returns 0 once it is
 * used up. csvQuote builds a quoted field for writing.
 */
#include "common/csvreader.h"
#include "testenv.h"

#include <QtTest>

#include <cstring>
#include <string>

using TextRows = std::vector<std::tuple<std::string, std::string>>;

class TestCsvReader : public QObject
{
    Q_OBJECT

private slots:
    void fields_data();
    void fields();
    void numbers_data();
    void numbers();
    void errors_data();
    void errors();
    void errorDetails();
    void sourceEnds();
    void readAheadGivesSameRows();
    void quote_data();
    void quote();
};

void TestCsvReader::fields_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QStringList>("expected"); // name, url of each row
    // Unquoted fields lose surrounding spaces but keep tabs. Inside quotes a doubled quote stands
    // for one and a separator is literal, and spaces outside the quotes are dropped.
    QTest::newRow("spaces trimmed, tabs kept")
        << QByteArray("name;url\n  a b  ;\tc\t\n") << QStringList{"a b", "\tc\t"};
    QTest::newRow("quoted separator and quotes")
        << QByteArray("name;url\n\"x;\"\"y\"\"\";z\n") << QStringList{"x;\"y\"", "z"};
    QTest::newRow("spaces outside quotes") << QByteArray("name;url\n  \" a \" ;b\n") << QStringList{" a ", "b"};
    QTest::newRow("columns in any order, others ignored")
        << QByteArray("extra;url;name\n1;u;n\n") << QStringList{"n", "u"};
    // A byte-order mark, CR before LF, lines holding only blanks or tabs, and a missing final line
    // break are all tolerated before and after the header. The Cyrillic row shows UTF-8 passing
    // through unchanged.
    QTest::newRow("bom, crlf, blank lines, no last lf")
        << QByteArray("\xEF\xBB\xBF\r\n \t\nname;url\r\n\r\nа;б\r\n  \nc;d")
        << QStringList{QString::fromUtf8("а"), QString::fromUtf8("б"), "c", "d"};
    QTest::newRow("header only") << QByteArray("name;url\n") << QStringList{};
}

void TestCsvReader::fields()
{
    QFETCH(QByteArray, data);
    QFETCH(QStringList, expected);
    // The file name is used only in error reports; the last two arguments name the header columns
    // that fill tuple elements 0 and 1.
    const TextRows rows = readCsvRows<std::string, std::string>("f.csv", data, "name", "url");
    QStringList got;
    for (const auto& row : rows)
        got << QString::fromStdString(std::get<0>(row)) << QString::fromStdString(std::get<1>(row));
    QCOMPARE(got, expected);
}

void TestCsvReader::numbers_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<double>("price");
    QTest::addColumn<int>("port");
    // Decimals accept a comma or a point, a sign and an exponent. INT_MIN is written as
    // -2147483647 - 1 because 2147483648 does not fit in int, and an empty field reads as 0 for
    // both types.
    QTest::newRow("comma") << QByteArray("12,5;8080") << 12.5 << 8080;
    QTest::newRow("point and sign") << QByteArray("-0.25;+7") << -0.25 << 7;
    QTest::newRow("exponent") << QByteArray("1.5e2;-2147483648") << 150.0 << int(-2147483647 - 1);
    QTest::newRow("empty is 0") << QByteArray(";") << 0.0 << 0;
}

void TestCsvReader::numbers()
{
    QFETCH(QByteArray, field);
    QFETCH(double, price);
    QFETCH(int, port);
    const auto rows = readCsvRows<double, int>("n.csv", "price;port\n" + field + "\n", "price", "port");
    QCOMPARE(rows.size(), size_t(1));
    QCOMPARE(std::get<0>(rows[0]), price);
    QCOMPARE(std::get<1>(rows[0]), port);
}

namespace {

// The error a read of two columns "price" (double) and "port" (int) ends with; empty when it
// reads without error.
QString errorOf(const QByteArray& data)
{
    // The base handler comes last so that it catches only the error kinds not named above; each of
    // those is reported with its message.
    try {
        readCsvRows<double, int>("e.csv", data, "price", "port");
    } catch (const io::error::header_missing&) {
        return "header_missing";
    } catch (const io::error::missing_column_in_header&) {
        return "missing_column_in_header";
    } catch (const io::error::duplicated_column_in_header&) {
        return "duplicated_column_in_header";
    } catch (const io::error::too_few_columns&) {
        return "too_few_columns";
    } catch (const io::error::too_many_columns&) {
        return "too_many_columns";
    } catch (const io::error::escaped_string_not_closed&) {
        return "escaped_string_not_closed";
    } catch (const io::error::no_digit&) {
        return "no_digit";
    } catch (const io::error::integer_overflow&) {
        return "integer_overflow";
    } catch (const io::error::integer_underflow&) {
        return "integer_underflow";
    } catch (const io::error::line_length_limit_exceeded&) {
        return "line_length_limit_exceeded";
    } catch (const io::error::base& other) {
        return QString("other: ") + other.what();
    }
    return QString();
}

} // namespace

void TestCsvReader::errors_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QString>("error");
    // A source with no non-blank line has no header at all.
    QTest::newRow("empty") << QByteArray() << "header_missing";
    QTest::newRow("blank lines only") << QByteArray("\n  \n\t\n") << "header_missing";
    QTest::newRow("missing column") << QByteArray("price;name\n1;2\n") << "missing_column_in_header";
    // Header names are matched exactly and case-sensitively, so Price does not stand for price.
    QTest::newRow("header case") << QByteArray("Price;port\n1;2\n") << "missing_column_in_header";
    QTest::newRow("twice") << QByteArray("price;port;port\n1;2;3\n") << "duplicated_column_in_header";
    QTest::newRow("one field more") << QByteArray("price;port\n1;2;3\n") << "too_many_columns";
    // Each data row must have exactly as many fields as the header, even when the extra header
    // column is not requested.
    QTest::newRow("one field less") << QByteArray("price;port;x\n1;2\n") << "too_few_columns";
    QTest::newRow("quote not closed") << QByteArray("price;port\n\"1;2\n") << "escaped_string_not_closed";
    // The comma decimal 12,50 parses, then the trailing multi-byte currency sign is not a digit.
    QTest::newRow("currency sign") << QByteArray("price;port\n12,50\xE2\x82\xBD;1\n") << "no_digit";
    QTest::newRow("letters in int") << QByteArray("price;port\n1;80a\n") << "no_digit";
    // 2147483648 is INT_MAX + 1 and -2147483649 is INT_MIN - 1, the first values out of range each
    // way.
    QTest::newRow("int too big") << QByteArray("price;port\n1;2147483648\n") << "integer_overflow";
    QTest::newRow("int too small") << QByteArray("price;port\n1;-2147483649\n") << "integer_underflow";
    QTest::newRow("well formed") << QByteArray("price;port\n1;2\n") << QString();
}

void TestCsvReader::errors()
{
    QFETCH(QByteArray, data);
    QFETCH(QString, error);
    QCOMPARE(errorOf(data), error);
}

void TestCsvReader::errorDetails()
{
    // A field that fails names the file, its line, its column and its content.
    try {
        readCsvRows<double, int>("goods.csv", "\nprice;port\n1;2\n3;4x\n5;6\n", "price", "port");
        QFAIL("no error");
    } catch (const io::error::no_digit& error) {
        QCOMPARE(QByteArray(error.file_name), QByteArray("goods.csv"));
        QCOMPARE(error.file_line, 4);
        QCOMPARE(QByteArray(error.column_name), QByteArray("port"));
        QCOMPARE(QByteArray(error.column_content), QByteArray("4x"));
    }

    // A quote left open in the header line still names its line.
    try {
        readCsvRows<double, int>("h.csv", "\n\n\"price;port\n", "price", "port");
        QFAIL("no error");
    } catch (const io::error::escaped_string_not_closed& error) {
        QCOMPARE(QByteArray(error.file_name), QByteArray("h.csv"));
        QCOMPARE(error.file_line, 3);
    }

    // Long names and contents are cut, not overrun.
    const QString longName = QString(300, QLatin1Char('n'));
    const QByteArray longField(200, 'a');
    try {
        readCsvRows<double, int>(longName, "price;port\n1;" + longField + "\n", "price", "port");
        QFAIL("no error");
    } catch (const io::error::no_digit& error) {
        // The 300-character name is cut to 255 and the 200-character field to 63, each still
        // zero-terminated, and what() still names the column.
        QCOMPARE(int(std::strlen(error.file_name)), 255);
        QCOMPARE(int(std::strlen(error.column_content)), 63);
        QVERIFY(QByteArray(error.what()).contains("port"));
    }
}

void TestCsvReader::sourceEnds()
{
    // read() copies up to the requested count and returns how many it copied. Six bytes give 4,
    // then 2, then 0 on every later call; an empty array gives 0 at once.
    QCsvSource source(QByteArray("abcdef"));
    char buffer[4];
    QCOMPARE(source.read(buffer, 4), 4);
    QCOMPARE(QByteArray(buffer, 4), QByteArray("abcd"));
    QCOMPARE(source.read(buffer, 4), 2);
    QCOMPARE(source.read(buffer, 4), 0);
    QCOMPARE(source.read(buffer, 4), 0);

    QCsvSource empty{QByteArray()};
    QCOMPARE(empty.read(buffer, 4), 0);
}

void TestCsvReader::readAheadGivesSameRows()
{
    // 32 MiB and more go through the library's read-ahead thread, 16 MiB at a time.
    const QByteArray line("\"a;b\";1234567890123456789012345678901234567890\n");
    QByteArray big("name;url\n");
    while (big.size() < 33 * 1024 * 1024)
        big += line;
    big += "last;end";
    const TextRows rows = readCsvRows<std::string, std::string>("big.csv", big, "name", "url");
    // The header line is 9 bytes with its line feed, and the unterminated last line is 8. The loop
    // appends whole lines, so the quotient counts the repeated rows, plus one for the last.
    const int expected = (big.size() - 9 - 8) / line.size() + 1;
    QCOMPARE(int(rows.size()), expected);
    // Checking the first, middle and last rows shows that rows crossing the read-ahead blocks
    // still parse whole, with the quoted separator kept.
    QCOMPARE(std::get<0>(rows.front()), std::string("a;b"));
    QCOMPARE(std::get<0>(rows[rows.size() / 2]), std::string("a;b"));
    QCOMPARE(std::get<1>(rows.back()), std::string("end"));
}

void TestCsvReader::quote_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("quoted");
    // csvQuote always wraps the value in quotes, even empty or plain text, doubles each inner
    // quote, and leaves separators and line breaks inside the quotes as they are.
    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("one quote") << "a\"b"
                               << "\"a\"\"b\"";
    QTest::newRow("separator and line break") << "x;y\r\nz"
                                              << "\"x;y\r\nz\"";
    QTest::newRow("plain") << QString::fromUtf8("ООО Ромашка") << QString::fromUtf8("\"ООО Ромашка\"");
}

void TestCsvReader::quote()
{
    QFETCH(QString, value);
    QFETCH(QString, quoted);
    QCOMPARE(csvQuote(value), quoted);
}

VELMORA_TEST_GUILESS_MAIN(TestCsvReader)
#include "tst_csvreader.moc"
