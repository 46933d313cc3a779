// The console tool as a user runs it: the real velmoracmd program against the standalone
// fake register on a loopback port.

#include "cmdfixtures.h"
#include "cmdprocess.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

using namespace cmdfixtures;
using cmdprocess::FakeProcess;
using cmdprocess::Json;
using cmdprocess::Result;
using imagefixtures::firmware;

namespace {

// Non-breaking space, the digit-group separator the Russian locale puts in the expected VAT value
// "4 576,27" in details_data.
const QChar nbsp(0x00A0);

// Builds the fake register's scripted answer to command 1 as a list of tagged fields: version,
// build and flags as 16-bit values, plus tag 54 as one byte only when a bank is passed.
// updateGate's "no flash bank" row passes no bank, so the missing field is itself a case under
// test. The list test expects infoReply(0x2037, 60, 0) to print as version 2.55.60.
Json infoReply(quint16 version, quint16 build, quint16 flags, std::optional<int> bank = std::nullopt)
{
    Json body =
        Json::array({{{"tag", 1}, {"u16", version}}, {{"tag", 2}, {"u16", build}}, {{"tag", 3}, {"u16", flags}}});
    if (bank)
        body.push_back({{"tag", 54}, {"u8", *bank}});
    return {{"command", 1}, {"repeat", true}, {"body", body}};
}

// The Json scripts hold text, so raw record and document bytes go to the fake register
// Base64-encoded. The list test derives the expected reply size from this same encoding.
std::string base64(const QByteArray& bytes)
{
    return bytes.toBase64().toStdString();
}

// Shifts in the device's order: 6 (still open), an erased slot, 3, 8. The documents of 3
// lie at 100-299, of 6 at 300-399; at 400, where shift 8 begins, lies a document of shift 9,
// so shift 8 has none.
QList<Shift> deviceShifts()
{
    Shift s6;
    s6.number = 6;
    s6.first = 300;
    s6.last = 400;
    s6.opened = packed(QDate(2024, 3, 16), QTime(8, 5));
    // The erased slot keeps a nonzero first address and cash, so they would appear in the output
    // if the slot were not dropped.
    Shift erased;
    erased.number = -1;
    erased.first = 0xDEAD;
    erased.cash = raw(77);
    Shift s3;
    s3.number = 3;
    s3.first = 100;
    s3.last = 300;
    s3.opened = packed(QDate(2024, 3, 15), QTime(9, 0));
    s3.closed = packed(QDate(2024, 3, 15), QTime(21, 30));
    s3.cash = raw(12345.6);
    s3.sales = raw(1234.5);
    s3.salesReturn = raw(5.5);
    s3.purchases = 99; // below a hundredth: cut to 0.00
    s3.purchasesReturn = raw(1000000);
    Shift s8;
    s8.number = 8;
    s8.first = 400;
    s8.last = 500;
    s8.opened = packed(QDate(2024, 3, 17), QTime(10, 0));
    s8.closed = packed(QDate(2024, 3, 17), QTime(11, 0));
    // The order is device order 6, erased, 3, 8, and both list and last depend on it. Shift 6 has
    // no close time, which list prints as an empty close_date.
    return {s6, erased, s3, s8};
}

// Concatenates one record per shift, in either the layout56 form or the legacy form, with no
// header or count in front. Every call without a list describes the same four slots that
// documentMemory matches.
QByteArray shiftRecords(bool layout56, const QList<Shift>& shifts = deviceShifts())
{
    QByteArray out;
    for (const Shift& s : shifts)
        out += layout56 ? record56(s) : legacyRecord(s);
    return out;
}

// Document memory of the fake register: a size of 4096 and six documents, each with an address, a
// type and an area length. The type given here is what the summary rows print as rec_type: 1 for
// the openings, 3 for the receipts, 2 for the closings. A shift's first and last addresses enclose
// its documents, except shift 8, whose range holds shift 9's document.
Json documentMemory()
{
    Document open3;
    open3.number = 1;
    open3.shift = 3;
    open3.when = packed(QDate(2024, 3, 15), QTime(9, 0));
    Document sale3;
    sale3.number = 2;
    sale3.shift = 3;
    sale3.when = packed(QDate(2024, 3, 15), QTime(10, 15));
    sale3.taxcode = 1;
    sale3.cash = 1500;
    sale3.credit = 20.5;
    // 0.01 is the smallest amount the two-decimal output keeps, and the summary row shows it as
    // 0,01 in the other column.
    sale3.otherpay = 0.01;
    sale3.change = 5;
    Item milk;
    milk.dept = 1;
    milk.intcode = QStringLiteral("A-1");
    // The quotes inside the name exercise CSV quoting. details expects the field as "Молоко
    // ""Весёлое""", with the inner quotes doubled.
    milk.name = QStringLiteral("Молоко \"Весёлое\"");
    milk.quantity = 1.5;
    milk.price = 10;
    // With quantity 1.5 and price 10, the line total is 1.5 × 10 − 0.5 = 14.50, the total that
    // details expects.
    milk.discount = 0.5;
    milk.taxId = 3;
    Item bread;
    bread.dept = 2;
    bread.name = QStringLiteral("Хлеб");
    bread.quantity = 2;
    bread.price = 1234.5;
    sale3.items = {milk, bread};
    Document close3;
    close3.number = 5;
    close3.shift = 3;
    close3.when = packed(QDate(2024, 3, 15), QTime(21, 30));
    Document sale6;
    sale6.number = 6;
    sale6.shift = 6;
    // Only this receipt is dated 2018; its closing document close6 is dated 2024. The details test
    // ties the 18 % rate to this receipt.
    sale6.when = packed(QDate(2018, 12, 31), QTime(23, 59));
    sale6.taxcode = 4;
    sale6.credit = 30000;
    sale6.postpay = 1;
    sale6.prepay = 2;
    sale6.otherpay = 3;
    Item tv;
    tv.dept = 3;
    tv.intcode = QStringLiteral("X9");
    tv.name = QStringLiteral("Телевизор");
    tv.quantity = 1;
    tv.price = 30000;
    tv.taxId = 3;
    sale6.items = {tv};
    Document close6;
    close6.number = 7;
    close6.shift = 6;
    close6.when = packed(QDate(2024, 3, 16), QTime(20, 0));
    Document other;
    other.number = 8;
    other.shift = 9;
    other.when = packed(QDate(2024, 3, 17), QTime(10, 0));

    // Wraps one document as the fake register takes it. size is the gap to the next document's
    // address: 100+50 reaches sale3 at 150, 200+100 reaches shift 6 at 300, and 400+100 ends at
    // shift 8's last address 500.
    auto doc = [](int address, int type, int size, const Document& d) {
        return Json{{"address", address}, {"type", type}, {"size", size}, {"base64", base64(document(d))}};
    };
    return {{"size", 4096},
            {"documents", Json::array({doc(100, 1, 50, open3), doc(150, 3, 50, sale3), doc(200, 2, 100, close3),
                                       doc(300, 3, 40, sale6), doc(340, 2, 60, close6), doc(400, 1, 100, other)})}};
}

// Full fake register for the listing and document tests: info reply, shift records and document
// memory. layout56 picks both the record layout and the reported version, 0x3040 build 120 instead
// of 0x2037 build 60, which list expects as 3.64.120 and 2.55.60. flags goes straight into the
// info reply, as the kazakh row of details needs.
Json deviceScript(bool layout56, quint16 flags = 0)
{
    return {{"replies", Json::array({layout56 ? infoReply(0x3040, 120, flags) : infoReply(0x2037, 60, flags)})},
            {"shift_records", {{"base64", base64(shiftRecords(layout56))}}},
            {"document_memory", documentMemory()}};
}

// Expected file contents: the lines joined by '\n' with a final newline, encoded as UTF-8. For
// example {"h", "r"} gives "h\nr\n", and a header-only list gives the header plus one newline.
QByteArray csv(const QStringList& lines)
{
    return (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

// Reads a whole output file. An absent or unreadable file yields "<missing>", which no expected
// CSV equals, so the comparison fails instead of matching an empty body.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The header the tool writes first: listHeader for list, summaryHeader for get and last, and
// detailsHeader when -d is also given.
const QString listHeader = QStringLiteral("shift_id;close_date;cash;sales;sales_ret;purchases;purchases_ret");
const QString summaryHeader =
    QStringLiteral("shift_id;rec_type;rec_number;rec_date;rec_time;rec_osn;cash;credit;postpay;prepay;other");
const QString detailsHeader = QStringLiteral("shift_id;rec_type;rec_number;rec_date;rec_time;rec_osn;dept_id;"
                                             "intcode;name;quantity;price;discount;total;tax_id;tax_value");

// Expected get or last rows without -d, one per document in address order; a shift other than 3 or
// 6 has none. rec_osn is the document's taxcode, and the last five columns are cash, credit,
// postpay, prepay and other with two decimals and a comma. For example, sale3 gives
// 1500,00;20,50;0,00;0,00;0,01.
QStringList summaryRows(int shift)
{
    if (shift == 3)
        return {QStringLiteral("3;1;1;15.03.2024;09:00:00;0;0,00;0,00;0,00;0,00;0,00"),
                QStringLiteral("3;3;2;15.03.2024;10:15:00;1;1500,00;20,50;0,00;0,00;0,01"),
                QStringLiteral("3;2;5;15.03.2024;21:30:00;0;0,00;0,00;0,00;0,00;0,00")};
    if (shift == 6)
        return {QStringLiteral("6;3;6;31.12.2018;23:59:00;4;0,00;30000,00;1,00;2,00;3,00"),
                QStringLiteral("6;2;7;16.03.2024;20:00:00;0;0,00;0,00;0,00;0,00;0,00")};
    return {};
}

} // namespace

// Runs the built velmoracmd against a fresh fake register in each test and checks its console
// lines, the files it writes and the requests the fake register recorded. Error cases that check
// the exit code still expect 0, so a failure shows only in the last console line.
class TestVelmoraCmd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void helpAndNothingSent_data();
    void helpAndNothingSent();
    void version();

    void list_data();
    void list();
    void listWithoutOutput();
    void listWithoutShifts_data();
    void listWithoutShifts();

    void documents_data();
    void documents();
    void details_data();
    void details();
    void documentsOfLaterLayout();

    void unreachable_data();
    void unreachable();
    void deviceRefusesShiftRead();
    void errorAmongDocumentQueries();
    void logFile();
    void unwritableOutput_data();
    void unwritableOutput();
    void outputThroughFifo();
    void outputThroughDeviceNode_data();
    void outputThroughDeviceNode();
    void undecodableOutputName();

    void updateGate_data();
    void updateGate();
    void updateChoosesAndUploads();
    void updateWithoutFittingImage();
    void updateRefusedByDevice();

private:
    // One temporary folder shared by all tests. Most output names carry the data tag, so rows of
    // one test do not read each other's files.
    QTemporaryDir work;
};

// Stops the run early when the temporary folder cannot be made or the program at VELMORACMD_PATH
// does not exist, since later tests start that program.
void TestVelmoraCmd::initTestCase()
{
    QVERIFY(work.isValid());
    QVERIFY(QFileInfo::exists(QStringLiteral(VELMORACMD_PATH)));
}

// Each row is a command line that the tool must answer with help alone and no request to the
// register. %ADDR% is filled in later with the fake register's address, because the address is
// only known once it runs.
void TestVelmoraCmd::helpAndNothingSent_data()
{
    QTest::addColumn<QStringList>("args");
    const QString ip = QStringLiteral("-ip");
    const QString sn = QStringLiteral("-sn");
    QTest::newRow("nothing") << QStringList();
    QTest::newRow("no serial") << QStringList{ip, QStringLiteral("%ADDR%"), QStringLiteral("list")};
    QTest::newRow("empty serial") << QStringList{ip, QStringLiteral("%ADDR%"), sn, QString(), QStringLiteral("list")};
    QTest::newRow("no address") << QStringList{sn, QStringLiteral("1"), QStringLiteral("list")};
    QTest::newRow("no command") << QStringList{ip, QStringLiteral("%ADDR%"), sn, QStringLiteral("1")};
    // Command words are matched by case: LIST is refused like the unknown word show.
    QTest::newRow("capitals") << QStringList{ip, QStringLiteral("%ADDR%"), sn, QStringLiteral("1"),
                                             QStringLiteral("LIST")};
    QTest::newRow("unknown word") << QStringList{ip, QStringLiteral("%ADDR%"), sn, QStringLiteral("1"),
                                                 QStringLiteral("show")};
    QTest::newRow("get alone") << QStringList{ip, QStringLiteral("%ADDR%"), sn, QStringLiteral("1"),
                                              QStringLiteral("get")};
    // get with 0 or a word as its first shift prints help. documents_data shows that the same
    // values as the last shift are accepted and leave only the first shift.
    QTest::newRow("get 0") << QStringList{
        ip, QStringLiteral("%ADDR%"), sn, QStringLiteral("1"), QStringLiteral("get"), QStringLiteral("0")};
    QTest::newRow("get word") << QStringList{
        ip, QStringLiteral("%ADDR%"), sn, QStringLiteral("1"), QStringLiteral("get"), QStringLiteral("abc")};
    // -proxy is an option, so this update has no folder argument.
    QTest::newRow("update alone") << QStringList{
        ip, QStringLiteral("%ADDR%"), sn, QStringLiteral("1"), QStringLiteral("-proxy"), QStringLiteral("update")};
    QTest::newRow("help") << QStringList{QStringLiteral("-help")};
}

// The fake register could answer the info query, so any accidental connection would be recorded.
// The empty request list at the end proves that none was made.
void TestVelmoraCmd::helpAndNothingSent()
{
    QFETCH(QStringList, args);
    FakeProcess fake;
    QVERIFY(fake.start({{"replies", Json::array({infoReply(0x2037, 60, 0)})}}));
    args.replaceInStrings(QStringLiteral("%ADDR%"), fake.address());
    const Result r = cmdprocess::run(args);
    QCOMPARE(r.exitCode, 0);
    const QString help = r.lines.join('\n');
    // The command list must appear as one block, tabs and line breaks included, so any change in
    // its layout fails here.
    QVERIFY2(help.contains(
                 QStringLiteral("\nСписок возможных команд:\n"
                                "  list\t\t\t\tПолучить список сменных итогов\n"
                                "  get <первая> [<последняя>]\tПолучить детальные данные по смене/сменам\n"
                                "  last [<количество от конца>]\tПолучить детальные данные по последней смене/сменам\n"
                                "  update <корневая папка с прошивками>\tОбновить ПО на ККТ\n")),
             qPrintable(help));
    // Each option, with its short and long form where it has one, and its Russian description must
    // appear somewhere in the help.
    for (const QString& option :
         {QStringLiteral("--ip <ip>"), QStringLiteral("IP адрес ККТ"), QStringLiteral("--sn <sn>"),
          QStringLiteral("Заводской номер ККТ"), QStringLiteral("-d, --detail"), QStringLiteral("Детально"),
          QStringLiteral("-o, --out <outfile>"), QStringLiteral("Выходной файл"), QStringLiteral("--proxy"),
          QStringLiteral("Работа через прокси"), QStringLiteral("Команда")})
        QVERIFY2(help.contains(option), qPrintable(option));
    // The parser's own words come from Qt's Russian translation, whatever the locale.
    for (const QString& word :
         {QStringLiteral("Использование: "), QStringLiteral("[параметры]"), QStringLiteral("Параметры:"),
          QStringLiteral("Аргументы:"), QStringLiteral("Вывод справки по параметрам командной строки."),
          QStringLiteral("Показать сведения о версии.")})
        QVERIFY2(help.contains(word), qPrintable(word));
    // Qt's English parser text must not appear beside the Russian text.
    QVERIFY2(!help.contains(QStringLiteral("Usage:")), qPrintable(help));
    QVERIFY(fake.requests().isEmpty());
}

// --version needs no register and no other argument, and its output must contain the program's
// version text.
void TestVelmoraCmd::version()
{
    const Result r = cmdprocess::run({QStringLiteral("--version")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.lines.join('\n').contains(QStringLiteral("3.9.58")), qPrintable(r.lines.join('\n')));
}

// Rows differ in record layout, process locale and the version the info reply yields. The first
// two rows expect the same shift lines and rows, so the layout changes only how records are split.
// The C locale row expects dates in Qt's default form with seconds, and amounts with a decimal
// point.
void TestVelmoraCmd::list_data()
{
    QTest::addColumn<bool>("layout56");
    QTest::addColumn<QByteArray>("locale");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("shiftLines");
    QTest::addColumn<QStringList>("rows");

    const QStringList ruLines{QStringLiteral("Смена 6. Открыта 16.03.2024 08:05."),
                              QStringLiteral("Смена 3. Открыта 15.03.2024 09:00. Закрыта 15.03.2024 21:30"),
                              QStringLiteral("Смена 8. Открыта 17.03.2024 10:00. Закрыта 17.03.2024 11:00")};
    // Shift 6 is open, so its close_date is empty and its sums are zero. Shift 3 shows its sums
    // with two decimals, for example 12345,60 and 1000000,00.
    const QStringList ruRows{QStringLiteral("6;;0,00;0,00;0,00;0,00;0,00"),
                             QStringLiteral("3;15.03.2024 21:30;12345,60;1234,50;5,50;0,00;1000000,00"),
                             QStringLiteral("8;17.03.2024 11:00;0,00;0,00;0,00;0,00;0,00")};
    QTest::newRow("legacy records") << false << QByteArray("ru_RU.UTF-8") << QStringLiteral("2.55.60") << ruLines
                                    << ruRows;
    QTest::newRow("2048-byte records") << true << QByteArray("ru_RU.UTF-8") << QStringLiteral("3.64.120") << ruLines
                                       << ruRows;
    QTest::newRow("C locale")
        << false << QByteArray("C.UTF-8") << QStringLiteral("2.55.60")
        << QStringList{QStringLiteral("Смена 6. Открыта 16 Mar 2024 08:05:00."),
                       QStringLiteral("Смена 3. Открыта 15 Mar 2024 09:00:00. Закрыта 15 Mar 2024 21:30:00"),
                       QStringLiteral("Смена 8. Открыта 17 Mar 2024 10:00:00. Закрыта 17 Mar 2024 11:00:00")}
        << QStringList{QStringLiteral("6;;0.00;0.00;0.00;0.00;0.00"),
                       QStringLiteral("3;15 Mar 2024 21:30:00;12345.60;1234.50;5.50;0.00;1000000.00"),
                       QStringLiteral("8;17 Mar 2024 11:00:00;0.00;0.00;0.00;0.00;0.00")};
}

void TestVelmoraCmd::list()
{
    QFETCH(bool, layout56);
    QFETCH(QByteArray, locale);
    QFETCH(QString, version);
    QFETCH(QStringList, shiftLines);
    QFETCH(QStringList, rows);
    FakeProcess fake;
    // The data tag names the output file, so each row writes its own file in the shared folder.
    QVERIFY(fake.start(deviceScript(layout56)));
    const QString out = work.filePath(QStringLiteral("list-%1.csv").arg(QTest::currentDataTag()));
    // Without "proxy": the loopback address answers the ICMP echo.
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"),
                                      QStringLiteral("0001"), QStringLiteral("-o"), out, QStringLiteral("list")},
                                     locale);
    QCOMPARE(r.exitCode, 0);
    const QString connected = QStringLiteral("Подключено к %1").arg(fake.address());
    // Five fixed lines around the shifts: the connection, the version, the connection again for
    // the shift read, the byte count, then one line per shift, and finally the written-file
    // notice.
    QCOMPARE(r.lines.size(), 5 + shiftLines.size());
    QCOMPARE(r.lines.at(0), connected);
    QCOMPARE(r.lines.at(1), QStringLiteral("Версия ФС ККТ:%1").arg(version));
    QCOMPARE(r.lines.at(2), connected);
    // The byte count is that of the reply's JSON text, {"data":"<Base64>"}.
    const int replyBytes = int(qstrlen("{\"data\":\"\"}")) + shiftRecords(layout56).toBase64().size();
    QCOMPARE(r.lines.at(3), QStringLiteral("Получено %1 байтов для обработки").arg(replyBytes));
    QCOMPARE(r.lines.mid(4, shiftLines.size()), shiftLines);
    QCOMPARE(r.lines.last(), QStringLiteral("Данные о сменах записаны в файл %1").arg(out));
    QCOMPARE(readFile(out), csv(QStringList{listHeader} + rows));

    // The information query goes without a serial, the shift read with it.
    QCOMPARE(fake.requests(1).size(), 1);
    // The default true means a request lacking the field fails this check instead of passing it.
    QCOMPARE(fake.requests(1).first().value("hasSerial", true), false);
    QVERIFY(!fake.requests(12).isEmpty());
    // The first shift-read request must carry the serial exactly as given, leading zeros included.
    QCOMPARE(fake.requests(12).first().value("serial", std::string()), std::string("0001"));
}

// Without -o, the last shift line ends the output. -proxy placed after the command word is still
// taken as an option.
void TestVelmoraCmd::listWithoutOutput()
{
    FakeProcess fake;
    QVERIFY(fake.start(deviceScript(false)));
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("list"), QStringLiteral("-proxy")});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lines.last(), QStringLiteral("Смена 8. Открыта 17.03.2024 10:00. Закрыта 17.03.2024 11:00"));
    QCOMPARE(QDir(work.path()).entryList(QDir::Files).filter(QStringLiteral("nothing")).size(), 0);
}

// An empty reply and a reply of two erased legacy slots must both count as no shifts.
void TestVelmoraCmd::listWithoutShifts_data()
{
    QTest::addColumn<QByteArray>("records");
    Shift erased;
    erased.number = -1;
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("only erased slots") << shiftRecords(false, {erased, erased});
}

void TestVelmoraCmd::listWithoutShifts()
{
    QFETCH(QByteArray, records);
    FakeProcess fake;
    // The script has no document memory, so neither list nor last could get documents from it.
    QVERIFY(fake.start(
        {{"replies", Json::array({infoReply(0x2037, 60, 0)})}, {"shift_records", {{"base64", base64(records)}}}}));
    const QString out = work.filePath(QStringLiteral("empty-%1.csv").arg(QTest::currentDataTag()));
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("--out"), out, QStringLiteral("list")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY(!r.lines.join('\n').contains(QStringLiteral("Смена")));
    QCOMPARE(r.lines.last(), QStringLiteral("Данные о сменах записаны в файл %1").arg(out));
    // With no shifts, the file is still written and holds only the header.
    QCOMPARE(readFile(out), csv({listHeader}));

    // "last" finds no shift to start from: no documents query and no file.
    const QString docs = work.filePath(QStringLiteral("empty-last-%1.csv").arg(QTest::currentDataTag()));
    const Result last = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"),
                                         QStringLiteral("1"), QStringLiteral("-o"), docs, QStringLiteral("last")});
    QCOMPARE(last.exitCode, 0);
    // Only the last two lines are fixed; the earlier ones are the connection and version lines.
    QCOMPARE(last.lines.mid(last.lines.size() - 2),
             (QStringList{QStringLiteral("Получен список смен"), QStringLiteral("Не найдено данных для обработки")}));
    QVERIFY(fake.requests(13).isEmpty());
    QVERIFY(!QFileInfo::exists(docs));
}

// Each row gives the command words, the first document addresses the tool must request in that
// order, and the shifts whose summary rows the file must hold. Through deviceShifts, address 100
// is shift 3, 300 is shift 6 and 400 is shift 8.
void TestVelmoraCmd::documents_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QList<quint64>>("fetched");
    QTest::addColumn<QList<int>>("shifts");

    using L = QList<quint64>;
    using S = QList<int>;
    // Turns Latin-1 literals into a QStringList to keep the rows short.
    auto c = [](std::initializer_list<const char*> words) {
        QStringList out;
        for (const char* w : words)
            out << QString::fromLatin1(w);
        return out;
    };
    // Shifts 4 and 5 do not exist, and 8 lies above the range, so only 3 and 6 are requested.
    QTest::newRow("get range with gaps") << c({"get", "3", "6"}) << L{100, 300} << S{3, 6};
    QTest::newRow("get one") << c({"get", "3"}) << L{100} << S{3};
    // A last shift below the first, a last shift of 0, and a word each leave only the first shift.
    QTest::newRow("get last below first") << c({"get", "6", "3"}) << L{300} << S{6};
    QTest::newRow("get last 0") << c({"get", "3", "0"}) << L{100} << S{3};
    QTest::newRow("get last word") << c({"get", "3", "x"}) << L{100} << S{3};
    // A negative number is only a positional argument after "--"; without it the parser
    // takes it for an option.
    QTest::newRow("get to -1") << c({"get", "3", "--", "-1"}) << L{100, 300, 400} << S{3, 6};
    // last without a count, or with 0, takes only the final listed shift, 8. Its range holds no
    // documents of its own, so the file has only the header.
    QTest::newRow("last") << c({"last"}) << L{400} << S{};
    QTest::newRow("last 0") << c({"last", "0"}) << L{400} << S{};
    // Counts go backwards from the end in device order: 2 gives 8 then 6, and 10 stops after all
    // three.
    QTest::newRow("last 2") << c({"last", "2"}) << L{400, 300} << S{6};
    QTest::newRow("last 10") << c({"last", "10"}) << L{400, 300, 100} << S{6, 3};
    // Negative counts after --, down to -2147483648, the smallest 32-bit int, take every shift,
    // just as 10 does.
    QTest::newRow("last -2") << c({"last", "--", "-2"}) << L{400, 300, 100} << S{6, 3};
    QTest::newRow("last smallest int") << c({"last", "--", "-2147483648"}) << L{400, 300, 100} << S{6, 3};
}

// Compares the document addresses actually requested, in order, and then the summary file. The
// file is built in fetch order, so last writes shift 6 before shift 3.
void TestVelmoraCmd::documents()
{
    QFETCH(QStringList, command);
    QFETCH(QList<quint64>, fetched);
    QFETCH(QList<int>, shifts);
    FakeProcess fake;
    QVERIFY(fake.start(deviceScript(false)));
    const QString out = work.filePath(QStringLiteral("docs-%1.csv").arg(QTest::currentDataTag()));
    const Result r = cmdprocess::run(QStringList{QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"),
                                                 QStringLiteral("1"), QStringLiteral("-o"), out}
                                     + command);
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(cmdprocess::fetchedShiftAddresses(fake), fetched);
    QStringList rows{summaryHeader};
    for (int shift : shifts)
        rows += summaryRows(shift);
    QCOMPARE(readFile(out), csv(rows));
    QCOMPARE(r.lines.at(3), QStringLiteral("Получен список смен"));
    QCOMPARE(r.lines.last(), QStringLiteral("Данные записаны в файл %1").arg(out));
    // One connection line per query: information, shift list, one per fetched shift.
    QCOMPARE(r.lines.count(QStringLiteral("Подключено к %1").arg(fake.address())), 2 + fetched.size());
}

// flag tries the short, long and single-dash spellings of the detail option. deviceFlags goes into
// the info reply.
void TestVelmoraCmd::details_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<int>("deviceFlags");
    QTest::addColumn<QStringList>("vat"); // tax_value of the three rows
    // VAT for bread, milk and the television. Bread has tax id 0 and pays none. 2,41667 is 14,50 /
    // 6. 4 576,27 is 30000 × 18 / 118, the 18 % share of a price that contains it.
    const QStringList ru{QStringLiteral("0"), QStringLiteral("2,41667"),
                         QStringLiteral("4") + nbsp + QStringLiteral("576,27")};
    QTest::newRow("-d") << QStringLiteral("-d") << 0 << ru;
    QTest::newRow("--detail") << QStringLiteral("--detail") << 0 << ru;
    QTest::newRow("-detail") << QStringLiteral("-detail") << 0 << ru;
    // Flags bit 2: a Kazakh device, whose VAT table has no third rate.
    QTest::newRow("kazakh device") << QStringLiteral("-d") << 0x4 << QStringList{"0", "0", "0"};
}

// get 3 6 with detail gives one row per receipt item instead of one per document. Totals are
// quantity × price − discount, for example 2 × 1234,50 = 2469,00 for bread. Each row quotes the
// name, and intcode stays empty where none was set.
void TestVelmoraCmd::details()
{
    QFETCH(QString, flag);
    QFETCH(int, deviceFlags);
    QFETCH(QStringList, vat);
    FakeProcess fake;
    // deviceFlags reaches the tool only through the info reply's flags field.
    QVERIFY(fake.start(deviceScript(false, quint16(deviceFlags))));
    const QString out = work.filePath(QStringLiteral("details-%1.csv").arg(QTest::currentDataTag()));
    const Result r =
        cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"), flag,
                         QStringLiteral("-o"), out, QStringLiteral("get"), QStringLiteral("3"), QStringLiteral("6")});
    QCOMPARE(r.exitCode, 0);
    // Items of a receipt come last first; a document without items gives no row; the 2018
    // receipt is taxed at 18 %, and its VAT keeps the locale's group separator.
    const QStringList rows{
        detailsHeader,
        QStringLiteral("3;3;2;15.03.2024;10:15:00;1;2;;\"Хлеб\";2,000;1234,50;0,00;2469,00;0;") + vat.at(0),
        QStringLiteral("3;3;2;15.03.2024;10:15:00;1;1;A-1;\"Молоко \"\"Весёлое\"\"\";1,500;10,00;0,50;14,50;3;")
            + vat.at(1),
        QStringLiteral("6;3;6;31.12.2018;23:59:00;4;3;X9;\"Телевизор\";1,000;30000,00;0,00;30000,00;3;") + vat.at(2)};
    QCOMPARE(readFile(out), csv(rows));
    QCOMPARE(r.lines.last(), QStringLiteral("Данные записаны в файл %1").arg(out));
}

// The same document queries over the layout56 records of deviceScript(true), in three runs, each
// with its own fake register.
void TestVelmoraCmd::documentsOfLaterLayout()
{
    FakeProcess fake;
    QVERIFY(fake.start(deviceScript(true)));
    const QString out = work.filePath(QStringLiteral("docs56.csv"));
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("-o"), out, QStringLiteral("get"), QStringLiteral("3"),
                                      QStringLiteral("--"), QStringLiteral("-1")});
    QCOMPARE(r.exitCode, 0);
    // get 3 -- -1 requests shifts 3, 6 and 8 in address order; shift 8 adds no rows.
    QCOMPARE(cmdprocess::fetchedShiftAddresses(fake), (QList<quint64>{100, 300, 400}));
    QCOMPARE(readFile(out), csv(QStringList{summaryHeader} + summaryRows(3) + summaryRows(6)));

    // Without "out" every query still runs and nothing is written or announced.
    FakeProcess again;
    QVERIFY(again.start(deviceScript(true)));
    const Result quiet =
        cmdprocess::run({QStringLiteral("-ip"), again.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                         QStringLiteral("last"), QStringLiteral("--"), QStringLiteral("-1")});
    QCOMPARE(quiet.exitCode, 0);
    // last -- -1 requests in reverse: 400, then 300, then 100.
    QCOMPARE(cmdprocess::fetchedShiftAddresses(again), (QList<quint64>{400, 300, 100}));
    // The final line is a connection line, so no file notice and no error follows.
    QCOMPARE(quiet.lines.last(), QStringLiteral("Подключено к %1").arg(again.address()));

    // A first shift that the device does not list.
    FakeProcess third;
    QVERIFY(third.start(deviceScript(true)));
    const QString none = work.filePath(QStringLiteral("none.csv"));
    const Result missing =
        cmdprocess::run({QStringLiteral("-ip"), third.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                         QStringLiteral("-o"), none, QStringLiteral("get"), QStringLiteral("5")});
    // Shift 5 is not listed, so the tool stops after the shift list.
    QCOMPARE(missing.lines.last(), QStringLiteral("Не найдено данных для обработки"));
    QVERIFY(third.requests(13).isEmpty());
    QVERIFY(!QFileInfo::exists(none));
}

// A closed loopback port, reached directly and with -proxy, must give network error 1. A name in
// the reserved .invalid domain never resolves and must give the not-responding message.
void TestVelmoraCmd::unreachable_data()
{
    QTest::addColumn<QStringList>("extra");
    QTest::addColumn<bool>("byName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("closed port") << QStringList() << false << QStringLiteral("Ошибка 1: Ошибка сети");
    QTest::newRow("closed port via proxy")
        << QStringList{QStringLiteral("-proxy")} << false << QStringLiteral("Ошибка 1: Ошибка сети");
    QTest::newRow("no IPv4 address") << QStringList() << true
                                     << QStringLiteral("ККТ по адресу no-such-register.invalid не отвечает");
}

void TestVelmoraCmd::unreachable()
{
    QFETCH(QStringList, extra);
    QFETCH(bool, byName);
    QFETCH(QString, expected);
    // The probe's fake register stops when the scope ends, which leaves a port that was just bound
    // and is now closed.
    quint16 closedPort = 0;
    {
        // A port that was just free and is closed again.
        FakeProcess probe;
        QVERIFY(probe.start({{"replies", Json::array()}}));
        closedPort = probe.port();
    }
    const QString address =
        byName ? QStringLiteral("no-such-register.invalid") : QStringLiteral("127.0.0.1:%1").arg(closedPort);
    const QString out = work.filePath(QStringLiteral("unreachable.csv"));
    // list, last and update each run with the same argument list, folder and -o included. Each
    // must fail with only one line and no file.
    for (const QString& command : {QStringLiteral("list"), QStringLiteral("last"), QStringLiteral("update")}) {
        const QStringList args = QStringList{QStringLiteral("-ip"),
                                             address,
                                             QStringLiteral("-sn"),
                                             QStringLiteral("1"),
                                             QStringLiteral("-o"),
                                             out,
                                             command,
                                             work.path()}
                                 + extra;
        const Result r = cmdprocess::run(args);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.lines, QStringList{expected});
        QVERIFY(!QFileInfo::exists(out));
    }
}

// Status 3 for command 12 must show as error code 3 with its text, and no output file may appear.
void TestVelmoraCmd::deviceRefusesShiftRead()
{
    // A register that does not take the serial refuses the request that carries it.
    FakeProcess fake;
    QVERIFY(fake.start(
        {{"replies", Json::array({infoReply(0x2037, 60, 0), {{"command", 12}, {"status", 3}, {"repeat", true}}})}}));
    const QString out = work.filePath(QStringLiteral("refused.csv"));
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"),
                                      QStringLiteral("WRONG"), QStringLiteral("-o"), out, QStringLiteral("list")});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.lines.last().startsWith(QStringLiteral("Ошибка ")), qPrintable(r.lines.join('\n')));
    QCOMPARE(r.lines.last(), QStringLiteral("Ошибка 3: Ошибка выполнения операции"));
    QVERIFY(!QFileInfo::exists(out));
}

void TestVelmoraCmd::errorAmongDocumentQueries()
{
    // Shift 8's documents cannot be read: the device refuses the address.
    Json script = deviceScript(false);
    // Removes the last document, the one at address 400, so the query for shift 8 gets nothing
    // there.
    Json& docs = script["document_memory"]["documents"];
    docs.erase(docs.size() - 1);
    FakeProcess fake;
    QVERIFY(fake.start(script));
    const QString out = work.filePath(QStringLiteral("partial.csv"));
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("-o"), out, QStringLiteral("get"), QStringLiteral("3"),
                                      QStringLiteral("--"), QStringLiteral("-1")});
    QCOMPARE(r.exitCode, 0);
    // The failing request is still sent, so 400 is among the fetched addresses.
    QCOMPARE(cmdprocess::fetchedShiftAddresses(fake), (QList<quint64>{100, 300, 400}));
    QVERIFY2(r.lines.last().startsWith(QStringLiteral("Ошибка ")), qPrintable(r.lines.join('\n')));
    // What was collected before the failure is not written.
    QVERIFY(!QFileInfo::exists(out));
}

void TestVelmoraCmd::logFile()
{
    // The log sits in the service utility's data folder; only its last level is created.
    const QString data = testenv::programData() + QStringLiteral("/Velmora Engineering/Velmora Service");
    const QString log = data + QStringLiteral("/logs/velmoracmd.log");
    QDir(data).removeRecursively();
    const QStringList args{QStringLiteral("-ip"), QStringLiteral("no-such-register.invalid"), QStringLiteral("-sn"),
                           QStringLiteral("1"), QStringLiteral("list")};
    // With the service folder absent, the first run must not create it. Once the folder exists,
    // the second run creates logs and velmoracmd.log inside it.
    QCOMPARE(cmdprocess::run(args).exitCode, 0);
    QVERIFY(!QFileInfo::exists(data));
    QVERIFY(QDir().mkpath(data));
    const Result r = cmdprocess::run(args);
    QCOMPARE(r.lines, QStringList{QStringLiteral("ККТ по адресу no-such-register.invalid не отвечает")});
    QVERIFY(QFileInfo(data + QStringLiteral("/logs")).isDir());
    QVERIFY(QFileInfo::exists(log));
}

// One row for each command that writes a file. success is the notice that must not appear when the
// file cannot be opened.
void TestVelmoraCmd::unwritableOutput_data()
{
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<QString>("success");
    QTest::newRow("list") << QStringList{QStringLiteral("list")} << QStringLiteral("Данные о сменах записаны в файл");
    QTest::newRow("get") << QStringList{QStringLiteral("get"), QStringLiteral("3")}
                         << QStringLiteral("Данные записаны в файл");
    QTest::newRow("last detailed") << QStringList{QStringLiteral("-d"), QStringLiteral("last"), QStringLiteral("10")}
                                   << QStringLiteral("Данные записаны в файл");
}

void TestVelmoraCmd::unwritableOutput()
{
    QFETCH(QStringList, command);
    QFETCH(QString, success);
    FakeProcess fake;
    QVERIFY(fake.start(deviceScript(false)));
    // Two targets that cannot be opened: a path under missing folders, and the work folder itself.
    // The message must carry a reason after the fixed prefix, and no regular file may be left at
    // that path.
    for (const QString& out : {work.filePath(QStringLiteral("no/such/folder/out.csv")), work.path()}) {
        const Result r = cmdprocess::run(QStringList{QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"),
                                                     QStringLiteral("1"), QStringLiteral("-o"), out}
                                         + command);
        QCOMPARE(r.exitCode, 0);
        const QString prefix = QStringLiteral("Ошибка при открытии файла %1. ").arg(out);
        QVERIFY2(r.lines.last().startsWith(prefix) && r.lines.last().size() > prefix.size(),
                 qPrintable(r.lines.join('\n')));
        QVERIFY(!r.lines.join('\n').contains(success));
        QVERIFY(!QFileInfo(out).isFile());
    }
    // Nothing was left beside the target either.
    QCOMPARE(QDir(work.path()).entryList({QStringLiteral("*.csv.*")}, QDir::Files | QDir::Hidden), QStringList());
}

// A FIFO's reader gets the file, and the FIFO stays a FIFO.
void TestVelmoraCmd::outputThroughFifo()
{
    FakeProcess fake;
    QVERIFY(fake.start(deviceScript(false)));
    const QString fifo = work.filePath(QStringLiteral("list.fifo"));
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The read end is opened first and without blocking, so the open returns at once. The tool's
    // open then finds a reader, and its data waits in the pipe until the read below.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    QVERIFY(reader >= 0);
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("-o"), fifo, QStringLiteral("list")});
    // One read of up to 64 KiB takes what the tool wrote. got is -1 on an error, so it is clamped
    // to 0 before truncating.
    QByteArray received(65536, '\0');
    const ssize_t got = ::read(reader, received.data(), size_t(received.size()));
    ::close(reader);
    received.truncate(int(qMax<ssize_t>(got, 0)));
    QCOMPARE(r.lines.last(), QStringLiteral("Данные о сменах записаны в файл %1").arg(fifo));
    QVERIFY(received.startsWith(listHeader.toUtf8() + '\n'));
    struct stat st;
    // lstat does not follow links, so this checks that the path itself is still a FIFO.
    QCOMPARE(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    QVERIFY(S_ISFIFO(st.st_mode));
    QVERIFY(QFile::remove(fifo));
}

// A device node named as output is written to, never replaced by a regular file. Only a
// private node made in the test's folder is used, which takes root.
void TestVelmoraCmd::outputThroughDeviceNode_data()
{
    // Minor numbers of the memory character devices: 3 is null, which takes any write, and 7 is
    // full, whose writes fail for lack of space. On the full node the tool must report the file
    // error.
    QTest::addColumn<int>("minorNumber");
    QTest::addColumn<bool>("written");
    QTest::newRow("null") << 3 << true;
    QTest::newRow("full") << 7 << false;
}

void TestVelmoraCmd::outputThroughDeviceNode()
{
    QFETCH(int, minorNumber);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString node = dir.filePath(QStringLiteral("node"));
    // Without the needed rights the node cannot be made, and the test is skipped instead of
    // failed.
    if (!testenv::makeDeviceNode(node, minorNumber))
        QSKIP("a device node cannot be made here (it takes root)");
    FakeProcess fake;
    QVERIFY(fake.start(deviceScript(false)));
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("-o"), node, QStringLiteral("list")});
    const QString line = written ? QStringLiteral("Данные о сменах записаны в файл %1").arg(node)
                                 : QStringLiteral("Ошибка при открытии файла %1. ").arg(node);
    QVERIFY2(r.lines.last().startsWith(line), qPrintable(r.lines.last()));
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(node).constData(), &st), 0);
    QVERIFY(S_ISCHR(st.st_mode));
    // The folder must hold only the node, still a character device, and nothing written beside it.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("node")});
}

// A name whose bytes the locale cannot decode is refused, not written under another name.
void TestVelmoraCmd::undecodableOutputName()
{
    FakeProcess fake;
    QVERIFY(fake.start(deviceScript(false)));
    QTemporaryDir dir;
    // The output name is given as bytes ending in 0xFF, which is never valid in UTF-8, and the run
    // uses a UTF-8 Russian locale.
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("list"), QStringLiteral("-o")},
                                     QFile::encodeName(dir.path()) + "/list\xff.csv", "ru_RU.UTF-8");
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(!r.lines.isEmpty() && r.lines.last().startsWith(QStringLiteral("Ошибка при открытии файла ")),
             qPrintable(r.lines.join('\n')));
    // The folder stays empty: nothing is written under another name and no partial file is left.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
}

// Only 0x2037 with build 52 and bank 1 passes. Each failing row differs in exactly one value from
// version 0x2040, build 60, bank 1, so each check is seen on its own.
void TestVelmoraCmd::updateGate_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("bank"); // -1: not in the reply
    QTest::addColumn<bool>("passes");
    QTest::newRow("no flash bank") << 0x2040 << 60 << -1 << false;
    QTest::newRow("2.54") << 0x2036 << 60 << 1 << false;
    QTest::newRow("build 51") << 0x2040 << 51 << 1 << false;
    QTest::newRow("bank 0") << 0x2040 << 60 << 0 << false;
    QTest::newRow("2.55 build 52 bank 1") << 0x2037 << 52 << 1 << true;
}

void TestVelmoraCmd::updateGate()
{
    QFETCH(int, version);
    QFETCH(int, build);
    QFETCH(int, bank);
    QFETCH(bool, passes);
    FakeProcess fake;
    const auto b = bank < 0 ? std::nullopt : std::optional<int>(bank);
    QVERIFY(fake.start({{"replies", Json::array({infoReply(quint16(version), quint16(build), 0, b)})}}));
    QTemporaryDir folder;
    // A folder holding one file that is not an image, so a passing device gets only as far as
    // checking it and finding nothing to upload.
    QFile junk(folder.filePath(QStringLiteral("old.bin")));
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not an image");
    junk.close();
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("update"), folder.path()});
    QCOMPARE(r.exitCode, 0);
    if (passes)
        QCOMPARE(r.lines.mid(1), (QStringList{QStringLiteral("Проверка %1").arg(junk.fileName()),
                                              QStringLiteral("Не найден подходящий файл прошивки")}));
    else
        QCOMPARE(r.lines.mid(1), QStringList{QStringLiteral("Версия ККТ не поддерживается")});
    // No row may send command 301, the start of an upload.
    QVERIFY(fake.requests(301).isEmpty());
}

// The tool must walk the folder tree, check every .bin it reaches without entering the symlinked
// folder, skip other extensions, and upload b.bin, the fitting image with the highest version and
// build.
void TestVelmoraCmd::updateChoosesAndUploads()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    QDir root(folder.path());
    QVERIFY(root.mkpath(QStringLiteral("sub/deeper")));

    // The device: 2.55 build 52, LAN, running from bank 1, so images for bank 2 fit.
    auto write = [&root](const QString& name, const Image& image) {
        QFile f(root.filePath(name));
        if (!f.open(QIODevice::WriteOnly))
            return QByteArray();
        const QByteArray bytes = cmdfixtures::image(image);
        f.write(bytes);
        return bytes;
    };
    // names collects every file the tool must report checking. Images written through write alone,
    // like newest.img, are left out.
    QList<QString> names;
    auto add = [&](const QString& name, const Image& image) {
        names << root.filePath(name);
        return write(name, image);
    };
    // a.bin and b.bin share version 0x2040, and b.bin wins on build, 70 against 60. c.bin has
    // build 900 under the lower version 0x2038 and still loses, so version counts before build.
    add(QStringLiteral("a.bin"), firmware(0x2040, 60));
    const QByteArray best = add(QStringLiteral("sub/deeper/b.bin"), firmware(0x2040, 70));
    add(QStringLiteral("c.bin"), firmware(0x2038, 900)); // higher build, lower version
    // Each 0x2050 image would beat b.bin on version but is unfit: a broken check, the device's own
    // bank 1, flag 0x2, flag 0x1, or a size one byte short or long.
    Image broken = firmware(0x2050, 90);
    broken.badCheck = true;
    add(QStringLiteral("sub/broken.bin"), broken);
    add(QStringLiteral("own-bank.bin"), firmware(0x2050, 90, 1));
    add(QStringLiteral("wifi.bin"), firmware(0x2050, 90, 2, 0x2));
    add(QStringLiteral("debug.bin"), firmware(0x2050, 90, 2, 0x1));
    add(QStringLiteral("installed.bin"), firmware(0x2037, 52));
    Image shortImage = firmware(0x2050, 90);
    shortImage.sizeDelta = -1;
    add(QStringLiteral("short.bin"), shortImage);
    Image longImage = firmware(0x2050, 90);
    longImage.sizeDelta = 1;
    add(QStringLiteral("long.bin"), longImage);
    write(QStringLiteral("newest.img"), firmware(0x2060, 90)); // not a .bin
    // A newer image reached only through a symlinked folder: links are not followed.
    QTemporaryDir outside;
    QVERIFY(QDir(outside.path()).mkpath(QStringLiteral("elsewhere")));
    {
        QFile f(outside.filePath(QStringLiteral("elsewhere/newest.bin")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(cmdfixtures::image(firmware(0x2060, 90)));
    }
    // The link leads outside the searched tree, so its 0x2060 image, which would beat every other,
    // is reachable only by following the link.
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("elsewhere")), root.filePath(QStringLiteral("sub/link"))));

    const QString received = outside.filePath(QStringLiteral("received.bin"));
    FakeProcess fake;
    // The fake register reports 0x2037, build 52, flags 0 and bank 1. The firmware it receives is
    // written to received, so the uploaded bytes can be compared.
    QVERIFY(fake.start({{"replies", Json::array({infoReply(0x2037, 52, 0, 1)})},
                        {"firmware_sink", {{"image_file", received.toStdString()}}}}));
    const QString out = outside.filePath(QStringLiteral("ignored.csv"));
    // -o is given, but update must ignore it, and no file appears at out.
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("-o"), out, QStringLiteral("update"), folder.path()});
    QCOMPARE(r.exitCode, 0);

    // Gathers the checked paths by dropping the 9-character "Проверка " prefix. Both lists are
    // then sorted, so the walk order does not matter.
    QStringList checked;
    for (const QString& line : r.lines)
        if (line.startsWith(QStringLiteral("Проверка ")))
            checked << line.mid(9);
    std::sort(checked.begin(), checked.end());
    std::sort(names.begin(), names.end());
    QCOMPARE(checked, QStringList(names));

    // After the line naming the chosen image, only progress lines may follow, 10 % to 100 % in
    // steps of ten. Connection lines are removed first.
    const int found = r.lines.indexOf(
        QStringLiteral("Найден файл прошивки %1").arg(root.filePath(QStringLiteral("sub/deeper/b.bin"))));
    QVERIFY2(found > 0, qPrintable(r.lines.join('\n')));
    QStringList progress;
    for (int p = 10; p <= 100; p += 10)
        progress << QStringLiteral("Завершено %1 %").arg(p);
    QCOMPARE(r.lines.last(), progress.last());
    QStringList afterFound = r.lines.mid(found + 1);
    afterFound.removeAll(QStringLiteral("Подключено к %1").arg(fake.address()));
    QCOMPARE(afterFound, progress);

    QCOMPARE(readFile(received), best);
    QCOMPARE(fake.requests(301).size(), 1);
    // One start request and 464 block requests must reach the register.
    QCOMPARE(fake.requests(302).size(), 464);
    QVERIFY(!QFileInfo::exists(out));
}

// The device has flag 0x2 and bank 2. The image fits its version and bank but not the flag, so the
// tool finds no fitting file and sends no upload start.
void TestVelmoraCmd::updateWithoutFittingImage()
{
    FakeProcess fake;
    QVERIFY(fake.start({{"replies", Json::array({infoReply(0x2040, 60, 0x2, 2)})}}));
    QTemporaryDir folder;
    QFile f(folder.filePath(QStringLiteral("lan.bin")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    Image lan;
    lan.version = 0x2041;
    lan.build = 60;
    lan.bank = 1;
    f.write(cmdfixtures::image(lan)); // fits all but the WiFi interface of the device
    f.close();
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("update"), folder.path()});
    QCOMPARE(r.exitCode, 0);
    QCOMPARE(r.lines.mid(1), (QStringList{QStringLiteral("Проверка %1").arg(f.fileName()),
                                          QStringLiteral("Не найден подходящий файл прошивки")}));
    QVERIFY(fake.requests(301).isEmpty());
}

// The device accepts the start but answers the first block with status 3. The tool must stop after
// that single block, end with an error line, and print no progress line.
void TestVelmoraCmd::updateRefusedByDevice()
{
    QTemporaryDir folder;
    QFile f(folder.filePath(QStringLiteral("fw.bin")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    Image fw;
    fw.version = 0x2041;
    fw.build = 60;
    fw.bank = 2;
    f.write(cmdfixtures::image(fw));
    f.close();
    // The device takes the start and refuses the first block.
    FakeProcess fake;
    // The 302 reply carries no repeat, unlike the info reply, and firmware_sink is present but
    // empty.
    QVERIFY(fake.start({{"replies", Json::array({infoReply(0x2040, 60, 0, 1), {{"command", 302}, {"status", 3}}})},
                        {"firmware_sink", Json::object()}}));
    const Result r = cmdprocess::run({QStringLiteral("-ip"), fake.address(), QStringLiteral("-sn"), QStringLiteral("1"),
                                      QStringLiteral("update"), folder.path()});
    QCOMPARE(r.exitCode, 0);
    QVERIFY2(r.lines.last().startsWith(QStringLiteral("Ошибка ")), qPrintable(r.lines.join('\n')));
    QVERIFY(!r.lines.join('\n').contains(QStringLiteral("Завершено")));
    QCOMPARE(fake.requests(302).size(), 1);
}

VELMORA_TEST_GUILESS_MAIN(TestVelmoraCmd)
#include "tst_velmoracmd.moc"
