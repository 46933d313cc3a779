/*
 * Tests the directory CSV helpers for agents and clients in both directions. Writing goes through
 * agentCsvLine() and clientCsvLine(), which quote every text field, and directoryCsvFile(), which
 * puts the UTF-8 mark first and ends each line with CRLF. Reading goes through readAgentsCsv() and
 * readClientsCsv(). They return false when the header lacks a required column and throw an
 * io::error::base subclass for a malformed row. They fill the caller's list with one DirectoryRow
 * per data line only when they succeed. The clientRows() helper turns a false result into a single
 * row carrying the key "missing".
 */
#include "goods/directorycsv.h"
#include "store/bomagent.h"
#include "store/bomclient.h"
#include "testenv.h"

#include <QTextCodec>
#include <QtTest>

#include <csv.h>

// The agents and clients CSV files: lines as written, encodings, header matching, rows read.
class TestDirectoryCsv : public QObject
{
    Q_OBJECT

private slots:
    void agentLines();
    void clientLinesQuoteEverything();
    void fileBytes();
    void encodings_data();
    void encodings();
    void headerMatching_data();
    void headerMatching();
    void agentRows();
    void agentTypeColumn_data();
    void agentTypeColumn();
    void malformedRowsThrow_data();
    void malformedRowsThrow();
};

namespace {

// Ten columns without s_inn: files of this shape must still load, while agentsCsvHeader() appends
// s_inn.
const QByteArray agentsHeader = "agent;op_name;op_inn;op_addr;op_phone;pr_phone;pa_phone;pa_action;s_name;s_phone";

QByteArray cp1251(const QString& text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

// A false return becomes one row with the key "missing", so header failures and parsed rows
// compare through the same list.
QList<DirectoryRow> clientRows(const QByteArray& file)
{
    QList<DirectoryRow> rows;
    if (!readClientsCsv(QStringLiteral("c.csv"), file, &rows))
        rows.append(DirectoryRow{{QStringLiteral("missing"), true}});
    return rows;
}

} // namespace

void TestDirectoryCsv::agentLines()
{
    QCOMPARE(agentsCsvHeader(), QString::fromLatin1(agentsHeader + ";s_inn"));
    BomAgent agent(QStringLiteral("none"));
    // The agent column is written one above the stored type: type 2 gives "3" and type -1 gives
    // "0". Every text field is quoted even when empty, eleven fields in all.
    agent.setAgentType(2);
    agent.setName(QStringLiteral("Агент"));
    QCOMPARE(agentCsvLine(agent), QStringLiteral("3;\"Агент\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\";\"\""));
    agent.setShipInn(QStringLiteral("500100732259"));
    agent.setAgentType(-1);
    QVERIFY(agentCsvLine(agent).startsWith(QStringLiteral("0;")));
    QVERIFY(agentCsvLine(agent).endsWith(QStringLiteral(";\"500100732259\"")));
}

void TestDirectoryCsv::clientLinesQuoteEverything()
{
    QCOMPARE(clientsCsvHeader(), QStringLiteral("name;inn;contacts"));
    BomClient client(QStringLiteral("none"));
    // Embedded quotes are doubled, and the separator and the CRLF stay inside the quoted field
    // instead of splitting the line.
    client.setName(QStringLiteral("ООО \"Ромашка\"; филиал"));
    client.setContacts(QStringLiteral("a@b.ru\r\n+7 900"));
    QCOMPARE(clientCsvLine(client), QStringLiteral("\"ООО \"\"Ромашка\"\"; филиал\";\"\";\"a@b.ru\r\n+7 900\""));
}

void TestDirectoryCsv::fileBytes()
{
    // The mark comes before the header, and every line, the last one included, ends in CRLF; with
    // no lines the file is the mark and the header.
    QCOMPARE(directoryCsvFile(QStringLiteral("name;inn;contacts"), {QStringLiteral("\"Я\";\"\";\"1\"")}),
             QByteArray("\xEF\xBB\xBFname;inn;contacts\r\n\"\xD0\xAF\";\"\";\"1\"\r\n"));
    QCOMPARE(directoryCsvFile(QStringLiteral("h"), {}), QByteArray("\xEF\xBB\xBFh\r\n"));
}

void TestDirectoryCsv::encodings_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("name"); // of the one row; "missing" when the header does not match
    const QString name = QStringLiteral("Ёлка");
    // Each row holds one client whose name must come back unchanged; the encoding is found from
    // the bytes, with or without a mark.
    QTest::newRow("utf-8 without mark") << QByteArray("name;inn;contacts\n") + name.toUtf8() + ";1;2\n" << name;
    QTest::newRow("utf-8 with mark") << QByteArray("\xEF\xBB\xBFname;inn;contacts\r\n") + name.toUtf8() + ";1;2\r\n"
                                     << name;
    QTest::newRow("windows-1251") << QByteArray("name;inn;contacts\n") + cp1251(name) + ";1;2\n" << name;
    QTest::newRow("tabs and carriage returns become blanks and are trimmed")
        << QByteArray("name;inn;contacts\r\n\t") + name.toUtf8() + "\t\r;1;2\r\n"
        << name;
    // The mark names the encoding, as it does for the goods and the list files.
    QTest::newRow("utf-16 with mark") << QTextCodec::codecForName("UTF-16LE")
                                             ->fromUnicode(QStringLiteral("\xFEFFname;inn;contacts\n") + name
                                                           + ";1;2\n")
                                      << name;
}

void TestDirectoryCsv::encodings()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, name);
    const QList<DirectoryRow> rows = clientRows(file);
    QCOMPARE(rows.size(), 1);
    if (name == QLatin1String("missing"))
        QVERIFY(rows.first().contains(QStringLiteral("missing")));
    else
        QCOMPARE(rows.first().value(QStringLiteral("name")).toString(), name);
}

// Header names match regardless of case and surrounding blanks, and in any order. Columns not
// asked for are ignored and leading blank lines are skipped. Of two spellings of one name the
// first wins, as with "name" and "Name" here.
void TestDirectoryCsv::headerMatching_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QStringList>("expected"); // name, inn, contacts of each row
    QTest::newRow("capitals") << QByteArray("NAME;Inn;CONTACTS\na;b;c\n") << QStringList{"a", "b", "c"};
    QTest::newRow("any order, other columns ignored")
        << QByteArray("contacts;x;inn;name\nc;?;b;a\n") << QStringList{"a", "b", "c"};
    QTest::newRow("blanks around names, blank lines first")
        << QByteArray("\n  \n name ; inn ;contacts\n\na;b;c\n") << QStringList{"a", "b", "c"};
    QTest::newRow("later duplicate ignored")
        << QByteArray("name;inn;contacts;Name\na;b;c;d\n") << QStringList{"a", "b", "c"};
    // A missing required column and an empty file both make the reader return false.
    QTest::newRow("required column missing") << QByteArray("name;contacts\na;c\n") << QStringList{"missing"};
    QTest::newRow("empty file") << QByteArray() << QStringList{"missing"};
}

void TestDirectoryCsv::headerMatching()
{
    QFETCH(QByteArray, file);
    QFETCH(QStringList, expected);
    QStringList got;
    for (const DirectoryRow& row : clientRows(file)) {
        if (row.contains(QStringLiteral("missing"))) {
            got << QStringLiteral("missing");
            continue;
        }
        for (const char* column : {"name", "inn", "contacts"})
            got << row.value(QLatin1String(column)).toString();
    }
    QCOMPARE(got, expected);
}

void TestDirectoryCsv::agentRows()
{
    QList<DirectoryRow> rows;
    // Without s_inn: the supplier INN stays null.
    QVERIFY(readAgentsCsv(QStringLiteral("a.csv"), agentsHeader + "\n3;\"N;1\";2;3;4;5;6;7;8;9\n", &rows));
    QCOMPARE(rows.size(), 1);
    // File columns map to table fields by name; agent "3" becomes agent_type 2, and the quoted
    // "N;1" stays one field. The key lists must match exactly, so no inn_ship key appears when the
    // file has no s_inn.
    const DirectoryRow expected{{"agent_type", 2},   {"name_op", "N;1"},  {"inn_op", "2"},   {"address_op", "3"},
                                {"phone_trop", "4"}, {"phone_prop", "5"}, {"phone_pa", "6"}, {"action_pa", "7"},
                                {"name_ship", "8"},  {"phone_ship", "9"}};
    QCOMPARE(rows.first().keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(rows.first().value(it.key()).toString(), it.value().toString());

    // With it, in any place and spelling.
    QVERIFY(readAgentsCsv(QStringLiteral("a.csv"), "S_INN;" + agentsHeader.toUpper() + "\n500100732259;1;;;;;;;;;\n",
                          &rows));
    // The list held the first read's row and still has one, so a successful read replaces its
    // contents instead of appending; agent "1" gives type 0.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("inn_ship")).toString(), QStringLiteral("500100732259"));
    QCOMPARE(rows.first().value(QStringLiteral("agent_type")).toLongLong(), 0);

    // A required column missing.
    QVERIFY(!readAgentsCsv(QStringLiteral("a.csv"), "agent;op_name\n1;x\n", &rows));
}

// The stored type is the file's number minus one, computed in 64 bits. "1" gives 0, and "8" gives
// 7 with no upper limit. An empty field and "0" both give -1, and "+3" gives 2. The lowest 32-bit
// value gives -2147483649 without wrapping.
void TestDirectoryCsv::agentTypeColumn_data()
{
    QTest::addColumn<QByteArray>("agent");
    QTest::addColumn<qint64>("type");
    QTest::newRow("1") << QByteArray("1") << qint64(0);
    QTest::newRow("7") << QByteArray("7") << qint64(6);
    QTest::newRow("0") << QByteArray("0") << qint64(-1);
    QTest::newRow("empty") << QByteArray("") << qint64(-1);
    QTest::newRow("8") << QByteArray("8") << qint64(7);
    QTest::newRow("sign") << QByteArray("+3") << qint64(2);
    QTest::newRow("lowest integer") << QByteArray("-2147483648") << qint64(-2147483649LL);
}

void TestDirectoryCsv::agentTypeColumn()
{
    QFETCH(QByteArray, agent);
    QFETCH(qint64, type);
    QList<DirectoryRow> rows;
    QVERIFY(readAgentsCsv(QStringLiteral("a.csv"), agentsHeader + "\n" + agent + ";;;;;;;;;\n", &rows));
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value(QStringLiteral("agent_type")).toLongLong(), type);
}

// Each body follows the ten-column header, and "1;;;;;;;;;" is exactly ten fields. So a line one
// field short or one over throws, as do letters, 2147483648 (one past the 32-bit maximum) and an
// unclosed quote.
void TestDirectoryCsv::malformedRowsThrow_data()
{
    QTest::addColumn<QByteArray>("body");
    // The bad line comes after a good one, so the throw must also discard a row already read.
    QTest::newRow("letters in agent") << QByteArray("1;;;;;;;;;\nx;;;;;;;;;\n");
    QTest::newRow("beyond the integer range") << QByteArray("2147483648;;;;;;;;;\n");
    QTest::newRow("too few fields") << QByteArray("1;;;;;;;;;\n1;;;;;;;;\n");
    QTest::newRow("too many fields") << QByteArray("1;;;;;;;;;;\n");
    QTest::newRow("quote not closed") << QByteArray("1;\"x;;;;;;;;;\n");
}

void TestDirectoryCsv::malformedRowsThrow()
{
    QFETCH(QByteArray, body);
    // The list starts with a marker row and is unchanged after the throw, so a failed read hands
    // no partial result to the caller.
    QList<DirectoryRow> rows{DirectoryRow{{QStringLiteral("kept"), 1}}};
    QVERIFY_EXCEPTION_THROWN(readAgentsCsv(QStringLiteral("a.csv"), agentsHeader + "\n" + body, &rows),
                             io::error::base);
    QCOMPARE(rows.size(), 1); // nothing handed back
    QVERIFY(rows.first().contains(QStringLiteral("kept")));
}

VELMORA_TEST_GUILESS_MAIN(TestDirectoryCsv)
#include "tst_directorycsv.moc"
