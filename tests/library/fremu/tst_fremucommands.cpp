// Every register-emulation export against the fake register: the request body byte for
// byte, the refusal lists in the order of the checks, the two ways replies are handed out,
// task numbers, and the library's exported names.

#include "fakeregister.h"
#include "fremu/commandquerymarking.h"
#include "fremu/fremusimplecommand.h"
#include "fremucalls.h"
#include "testenv.h"
#include "velmora3.h"

#include <QProcess>
#include <QSet>
#include <QtTest>

using namespace velmora::lib;

using namespace faketlv;

namespace {

const QByteArray T = taskItem(1);
// Marks a row whose reply pointer must come back null.
const QByteArray Null = "<null>";
const QByteArray Ok = "{\"extended\":0,\"response\":0}";
const QByteArray None = "<none>";

QByteArray repeat(const char* utf8, int times)
{
    QByteArray out;
    for (int i = 0; i < times; ++i)
        out += utf8;
    return out;
}

} // namespace

class TestFremuCommands : public QObject
{
    Q_OBJECT

private:
    FakeRegister fake;

    int openFake()
    {
        fake.clear();
        fake.setHandler(1, [](const FakeRequest&) { return FakeReply::ok(text(6, "0001")); });
        const char* reply = nullptr;
        const int handle = velmora3_open(fake.address().toUtf8().constData(), 2000, &reply);
        fake.clear();
        return handle;
    }

    void addRow(const char* name, const QByteArray& exportName, const QByteArray& request, int result,
                const QByteArray& reply, const QByteArray& body)
    {
        QTest::newRow(name) << exportName << request << result << reply << body;
    }

private slots:
    void initTestCase() { QVERIFY(fake.start() != 0); }
    void cleanupTestCase() { fake.stop(); }

    // body: the expected tag 9 value; None when no frame may go out; empty for a frame
    // without a body.
    void requests_data()
    {
        QTest::addColumn<QByteArray>("exportName");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("body");

        const QByteArray ivanov("\xC8\xE2\xE0\xED\xEE\xE2"); // "Иванов" in Windows-1251
        const QByteArray inn10 = "7707083893";
        const QByteArray inn12 = "500100732259";

        // Requests without a body.
        addRow("enter", "enter", None, 0, Ok, "");
        addRow("exit", "exit", None, 0, Ok, "");
        addRow("get money", "get_money", None, 0, Ok, "");
        addRow("cancel doc", "cancel_doc", None, 0, Ok, T);
        addRow("report x", "report_x", None, 0, Ok, T);
        addRow("report state", "report_state", None, 0, Ok, T);

        // Shift open and close.
        addRow("shift: user id", "open_shift", "{\"user_id\":1}", 0, Ok, T + u16(13, 1));
        addRow("shift: cyrillic name", "open_shift", "{\"user_name\":\"Иванов\"}", 0, Ok, T + item(50, ivanov));
        addRow("shift: id cut to 16 bits", "open_shift", "{\"user_id\":70000}", 0, Ok, T + u16(13, 4464));
        addRow("shift: every field in order", "open_shift",
               "{\"opt_data\":\"AQID\",\"opt_attr\":\"x\",\"forbid_print\":0,\"force_print\":true,"
               "\"user_inn\":\""
                   + inn10 + "\",\"user_name\":\"A\",\"user_id\":2}",
               0, Ok,
               T + u16(13, 2) + item(50, "A") + item(52, inn10) + u8(62, 1) + u8(140, 0) + item(152, "x")
                   + item(153, "\x01\x02\x03"));
        addRow("shift: close, same body", "close_shift",
               "{\"opt_data\":\"AQID\",\"opt_attr\":\"x\",\"forbid_print\":0,\"force_print\":true,"
               "\"user_inn\":\""
                   + inn10 + "\",\"user_name\":\"A\",\"user_id\":2}",
               0, Ok,
               T + u16(13, 2) + item(50, "A") + item(52, inn10) + u8(62, 1) + u8(140, 0) + item(152, "x")
                   + item(153, "\x01\x02\x03"));
        addRow("shift: unsuitable optional types left out", "open_shift",
               "{\"user_id\":1,\"force_print\":\"1\",\"opt_attr\":5,\"opt_data\":\"!!\"}", 0, Ok, T + u16(13, 1));
        addRow("shift: inn alone is no cashier", "open_shift", "{\"user_inn\":\"" + inn10 + "\"}", -8,
               "[\"user_id\",\"user_name\"]", None);
        addRow("shift: close names name first", "close_shift", "[]", -8, "[\"user_name\",\"user_id\"]", None);
        addRow("shift: id as string", "open_shift", "{\"user_id\":\"1\"}", -8, "[\"user_id\",\"user_name\"]", None);
        addRow("shift: bad inn alone listed", "open_shift", "{\"user_id\":1,\"user_name\":\"A\",\"user_inn\":\"123\"}",
               -8, "[\"user_inn\"]", None);
        addRow("shift: bad inn leads the list", "open_shift", "{\"user_inn\":\"7707083890\"}", -8,
               "[\"user_inn\",\"user_id\",\"user_name\"]", None);
        // Check digits hold if 'B' counted as the digit 18; a letter is no digit at all.
        addRow("shift: letter in the inn", "open_shift", "{\"user_id\":1,\"user_inn\":\"B707083893\"}", -8,
               "[\"user_inn\"]", None);
        addRow("shift: NUL in the inn", "open_shift", "{\"user_id\":1,\"user_inn\":\"7707083893\\u0000\"}", -8,
               "[\"user_inn\"]", None);
        addRow("shift: null", "open_shift", "null", -9, Null, None);
        addRow("shift: null pointer", "open_shift", NullPointer, -9, Null, None);
        addRow("shift: empty text", "open_shift", "", -8, "[\"user_id\",\"user_name\"]", None);
        addRow("shift: trailing text", "open_shift", "{\"user_id\":1} x", -8, "[\"user_id\",\"user_name\"]", None);

        // Receipt open.
        addRow("open doc: not an object", "open_doc", "5", -8, "[\"doc_kind\",\"user_id\",\"user_name\",\"user_inn\"]",
               None);
        addRow("open doc: inn counts as cashier", "open_doc", "{\"doc_kind\":1,\"user_inn\":\"" + inn12 + "\"}", 0, Ok,
               T + u16(14, 1) + item(52, inn12));
        addRow("open doc: every field in order", "open_doc",
               "{\"additional_props\":\"аааааааааааааааа\",\"correction_description\":\"Д\","
               "\"correction_document\":\"N1\",\"correction_date\":4294967296,\"correction_kind\":1,"
               "\"client_name\":\"Кл\",\"client_inn\":\"\",\"client_contact\":\"+7\",\"force_print\":1,"
               "\"user_inn\":\""
                   + inn10 + "\",\"user_name\":\"A\",\"user_id\":5,\"taxcode\":2,\"doc_kind\":3}",
               0, Ok,
               T + u16(14, 3) + u8(27, 2) + u16(13, 5) + item(50, "A") + item(52, inn10) + u8(62, 1) + item(61, "+7")
                   + item(63, "") + item(64, "\xCA\xEB") + u8(111, 1) + u32(112, 0) + item(113, "N1")
                   + item(114, "\xC4") + item(175, QByteArray(16, '\xE0')));
        addRow("open doc: 17 bytes of props", "open_doc",
               "{\"doc_kind\":1,\"user_id\":1,\"additional_props\":\"12345678901234567\"}", -8,
               "[\"additional_props\"]", None);
        addRow("open doc: only long props", "open_doc", "{\"additional_props\":\"12345678901234567890\"}", -8,
               "[\"doc_kind\",\"user_id\",\"user_name\",\"user_inn\",\"additional_props\"]", None);
        addRow("open doc: bad client inn", "open_doc", "{\"doc_kind\":1,\"user_id\":1,\"client_inn\":\"7707083890\"}",
               -8, "[\"client_inn\"]", None);
        addRow("open doc: bad user inn listed once", "open_doc", "{\"doc_kind\":1,\"user_inn\":\"77\"}", -8,
               "[\"user_inn\"]", None);
        addRow("open doc: doc kind as string", "open_doc", "{\"doc_kind\":\"1\",\"user_id\":1}", -8, "[\"doc_kind\"]",
               None);

        // Receipt close and items.
        addRow("close doc: cash", "close_doc", "{\"cash\":12345}", 0, Ok, T + u64(31, 12345));
        addRow("close doc: fraction cut", "close_doc", "{\"cash\":123.9}", 0, Ok, T + u64(31, 123));
        addRow("close doc: every payment in order", "close_doc",
               "{\"forbid_print\":1,\"otherpay\":5,\"prepay\":4,\"postpay\":3,\"credit\":2,\"cash\":-1}", 0, Ok,
               T + u64(31, ~quint64(0)) + u64(32, 2) + u64(33, 3) + u64(34, 4) + u64(35, 5) + u8(140, 1));
        addRow("close doc: huge double held at the end", "close_doc", "{\"cash\":1e300}", 0, Ok,
               T + u64(31, ~quint64(0)));
        addRow("close doc: not an object", "close_doc", "[1]", 0, Ok, T);
        addRow("close doc: null, no reply", "close_doc", "null", -9, Null, None);

        addRow("item: not an object", "add_item", "\"x\"", -8,
               "[\"dept_id\",\"tax_id\",\"price\",\"quant\",\"intcode\",\"name\"]", None);
        addRow("item: tax only", "add_item",
               "{\"tax_id\":1,\"price\":0,\"quant\":1000,\"intcode\":\"\",\"name\":\"X\"}", 0, Ok,
               T + u8(51, 1) + u64(37, 0) + u64(38, 1000) + item(40, "") + item(41, "X"));
        addRow("item: dept cut to a byte", "add_item",
               "{\"dept_id\":300,\"price\":1,\"quant\":1,\"intcode\":\"1\",\"name\":\"X\"}", 0, Ok,
               T + u8(36, 44) + u64(37, 1) + u64(38, 1) + item(40, "1") + item(41, "X"));
        addRow("item: price as string, empty name", "add_item",
               "{\"dept_id\":1,\"price\":\"1\",\"quant\":1,\"intcode\":5,\"name\":\"\"}", -8,
               "[\"price\",\"intcode\",\"name\"]", None);
        addRow("item: long name cut on device bytes", "add_item",
               "{\"dept_id\":1,\"price\":1,\"quant\":1,\"intcode\":\"\",\"name\":\"" + repeat("а", 200) + "\"}", 0, Ok,
               T + u8(36, 1) + u64(37, 1) + u64(38, 1) + item(40, "") + item(41, QByteArray(128, '\xE0')));
        addRow("item: every field in order", "add_item",
               "{\"timeout\":9,\"mark_online_type\":8,\"mark_status\":7,\"quant_numerator\":1,"
               "\"quant_denominator\":2,\"gtd\":\"Г\",\"country\":643,\"unit_id\":0,\"mark_stamp\":\"М\","
               "\"mark_serial\":\"С\",\"gtin\":\"0460\",\"mark_type\":\"Т\",\"item_attr_ext\":4,"
               "\"item_attr\":1,\"payment_method\":4,\"name\":\"Хлеб\",\"intcode\":\"К1\","
               "\"item_disc_abs\":3,\"tax_value\":2,\"excise\":1,\"quant\":1000,\"price\":4250,"
               "\"tax_id\":6,\"dept_id\":2}",
               0, Ok,
               T + u8(36, 2) + u8(51, 6) + u64(37, 4250) + u64(38, 1000) + u64(137, 1) + u64(117, 2) + u64(39, 3)
                   + item(40, "\xCA\x31") + item(41, "\xD5\xEB\xE5\xE1") + u8(77, 4) + u8(118, 1) + u8(119, 4)
                   + item(121, "\xD0\xA2") + item(122, "0460") + item(123, "\xD1") + item(126, "\xD0\x9C") + u8(142, 0)
                   + u16(143, 643) + item(166, "\xC3") + u64(165, 2) + u64(164, 1) + u8(163, 7) + u8(173, 8)
                   + u32(138, 9));

        // X report with a cashier.
        addRow("xe: empty text as plain x", "report_xe", "", 0, Ok, T);
        addRow("xe: user id", "report_xe", "{\"user_id\":3}", 0, Ok, T + u16(13, 3));
        addRow("xe: name and inn", "report_xe", "{\"user_name\":\"Иванов\",\"user_inn\":\"" + inn12 + "\"}", 0, Ok,
               T + item(50, ivanov) + item(52, inn12));
        addRow("xe: empty inn not sent", "report_xe", "{\"user_id\":3,\"user_inn\":\"\"}", 0, Ok, T + u16(13, 3));
        addRow("xe: no cashier, no reply", "report_xe", "{\"user_id\":0,\"user_name\":\"\"}", -8, Null, None);
        addRow("xe: 11-digit inn", "report_xe", "{\"user_id\":3,\"user_inn\":\"12345678901\"}", -8, Null, None);
        addRow("xe: null", "report_xe", "null", -9, Null, None);

        // Keep-alive and reset.
        addRow("keep alive: empty object", "keep_alive", "{}", 0, Ok, "");
        addRow("keep alive: time-out", "keep_alive", "{\"timeout\":30000}", 0, Ok, u32(138, 30000));
        addRow("keep alive: time-out as string", "keep_alive", "{\"timeout\":\"5\"}", 0, Ok, "");
        addRow("keep alive: null", "keep_alive", "null", -9, Null, None);
        addRow("reset", "reset", None, 0, Null, "");

        // Texts, footers and free printing.
        addRow("text: empty text", "add_text", "{\"text_type\":1,\"text\":\"\"}", 0, Ok, T + u8(120, 1) + item(42, ""));
        addRow("text: cyrillic, type true", "add_text", "{\"text_type\":true,\"text\":\"Иванов\"}", 0, Ok,
               T + u8(120, 1) + item(42, ivanov));
        addRow("text: empty object", "add_text", "{}", -8, "[\"text_type\",\"text\"]", None);
        addRow("text: type as string", "add_text", "{\"text_type\":\"1\",\"text\":\"a\"}", -8, "[\"text_type\"]", None);
        addRow("text: text as number", "add_text", "{\"text_type\":2,\"text\":5}", -8, "[\"text\"]", None);
        addRow("text: over-long text", "add_text", "{\"text_type\":1,\"text\":\"" + QByteArray(70000, 'a') + "\"}", -8,
               "[\"text\"]", None);
        addRow("text: too long together with the frame", "add_text",
               "{\"text_type\":1,\"text\":\"" + QByteArray(65530, 'a') + "\"}", -8, "[\"text\"]", None);
        addRow("footer: same body", "add_footer", "{\"text_type\":true,\"text\":\"Иванов\"}", 0, Ok,
               T + u8(120, 1) + item(42, ivanov));
        addRow("footer: empty object", "add_footer", "{}", -8, "[\"text_type\",\"text\"]", None);
        addRow("print: text only", "print", "{\"text\":\"a\"}", 0, Ok, T + item(42, "a"));
        addRow("print: type 0 after the text", "print", "{\"text_type\":0,\"text\":\"a\"}", 0, Ok,
               T + item(42, "a") + u8(120, 0));
        addRow("print: type as string left out", "print", "{\"text_type\":\"3\",\"text\":\"\"}", 0, Ok,
               T + item(42, ""));
        addRow("print: empty object", "print", "{}", -8, "[\"text\"]", None);
        // 65535 bytes of text fit the item but not the frame around it.
        addRow("print: frame overflow names the text", "print", "{\"text\":\"" + QByteArray(65535, 'a') + "\"}", -8,
               "[\"text\"]", None);

        // Agent, client and industry data.
        addRow("agent: empty object", "set_agent", "{}", 0, Ok, T + u8(66, 0));
        addRow("agent: 7 and true", "set_agent", "{\"agent\":true}", 0, Ok, T + u8(66, 1));
        addRow("agent: every field in order", "set_agent",
               "{\"provider_inn\":\"" + inn10
                   + "\",\"provider_phone\":\"+74\",\"provider_name\":\"П\","
                     "\"payment_reception_op_phone\":\"+73\",\"payment_op_action\":\"Д\","
                     "\"payment_op_phone\":\"+72\",\"transfer_op_phone\":\"+71\",\"transfer_op_name\":\"О\","
                     "\"transfer_op_inn\":\"\",\"transfer_op_addr\":\"А\",\"agent\":7}",
               0, Ok,
               T + u8(66, 7) + item(68, "\xC0") + item(70, "") + item(69, "\xCE") + item(67, "+71") + item(71, "+72")
                   + item(72, "\xC4") + item(73, "+73") + item(76, "\xCF") + item(74, "+74") + item(75, inn10));
        addRow("agent: phone as array left out", "set_agent", "{\"agent\":1,\"provider_phone\":[\"+7\"]}", 0, Ok,
               T + u8(66, 1));
        addRow("agent: 8", "set_agent", "{\"agent\":8}", -8, "[\"agent\"]", None);
        addRow("agent: everything wrong", "set_agent",
               "{\"provider_inn\":\"1\",\"transfer_op_inn\":\"7707083890\",\"agent\":9}", -8,
               "[\"agent\",\"transfer_op_inn\",\"provider_inn\"]", None);

        addRow("client: empty object", "set_client_info", "{}", 0, Ok, T);
        addRow("client: every field in order", "set_client_info",
               "{\"client_name\":\"Ия\",\"client_inn\":\"7707083890\",\"client_address\":\"А\","
               "\"client_ident_data\":\"Д\",\"client_ident_type\":21,\"citizenship\":70000,"
               "\"birth_date\":\"x\"}",
               0, Ok,
               T + u16(159, 4464) + u16(160, 21) + item(161, "\xC4") + item(162, "\xC0") + item(63, "7707083890")
                   + item(64, "\xC8\xFF"));

        addRow("industry: 1", "set_industry_props", "{\"foiv_ident\":1}", 0, Ok, T + u16(154, 1));
        addRow("industry: 72 with the rest", "set_industry_props",
               "{\"ind_prop_value\":\"В\",\"ind_prop_docnumber\":\"12\",\"ind_prop_docdate\":20200101,"
               "\"foiv_ident\":72}",
               0, Ok, T + u16(154, 72) + u32(155, 20200101) + item(156, "12") + item(157, "\xC2"));
        addRow("industry: true", "set_industry_props", "{\"foiv_ident\":true}", 0, Ok, T + u16(154, 1));
        addRow("industry: 0", "set_industry_props", "{\"foiv_ident\":0}", -8, "[\"foiv_ident\"]", None);
        addRow("industry: 73", "set_industry_props", "{\"foiv_ident\":73}", -8, "[\"foiv_ident\"]", None);
        addRow("industry: not an object", "set_industry_props", "[]", -8, "[\"foiv_ident\"]", None);

        // Reprint, marking, archive close.
        addRow("reprint: number", "print_doc", "{\"fd_number\":15}", 0, Ok, T + u32(59, 15));
        addRow("reprint: string left out", "print_doc", "{\"fd_number\":\"15\"}", 0, Ok, T);
        addRow("reprint: empty text", "print_doc", "", 0, Ok, T);
        addRow("reprint: negative and fraction", "print_doc", "{\"fd_number\":-1}", 0, Ok, T + u32(59, 0xFFFFFFFF));
        addRow("reprint: fraction", "print_doc", "{\"fd_number\":7.9}", 0, Ok, T + u32(59, 7));
        addRow("reprint: null", "print_doc", "null", -9, Null, None);

        addRow("marking: plain", "query_marking", "{\"mark_stamp\":\"01\\u001d21\",\"mark_status\":1,\"quant\":1}", 0,
               Ok,
               T
                   + item(126, "01\x1d"
                               "21")
                   + u8(163, 1) + u64(38, 1) + u8(142, 0) + u64(164, 0) + u64(165, 0));
        addRow("marking: fraction and time-out", "query_marking",
               "{\"timeout\":5,\"quant_denominator\":2,\"quant_numerator\":1,\"mark_stamp\":\"A\","
               "\"mark_status\":2,\"quant\":1}",
               0, Ok,
               T + item(126, "A") + u8(163, 2) + u64(38, 1) + u8(142, 0) + u64(164, 1) + u64(165, 2) + u32(138, 5));
        addRow("marking: empty object, no reply", "query_marking", "{}", -8, Null, None);
        addRow("archive: user id", "close_archive", "{\"user_id\":1}", 0, Ok, T + u16(13, 1));
        addRow("archive: name and inn", "close_archive", "{\"user_name\":\"A\",\"user_inn\":\"" + inn12 + "\"}", 0, Ok,
               T + item(50, "A") + item(52, inn12));
        addRow("archive: empty text refused", "close_archive", "", -8, Null, None);
    }

    void requests()
    {
        QFETCH(QByteArray, exportName);
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, body);

        const FremuExport* info = fremuExport(exportName);
        QVERIFY(info);
        const int handle = openFake();
        QVERIFY(handle > 0);

        quint32 task = 777;
        const char* replyText = "untouched";
        const int got = callFremu(exportName, handle, 2000, &task,
                                  request == None || request == NullPointer ? nullptr : request.constData(),
                                  info->hasReply ? &replyText : nullptr);
        QCOMPARE(got, result);
        if (info->hasReply) {
            if (reply == Null)
                QCOMPARE(replyText, nullptr);
            else
                QCOMPARE(QByteArray(replyText), reply);
        }

        const QList<FakeRequest> sent = fake.requests();
        if (body == None) {
            QVERIFY(sent.isEmpty());
        } else {
            QCOMPARE(sent.size(), 1);
            const FakeRequest& r = sent.first();
            QVERIFY(r.frameOk);
            QCOMPARE(r.command, info->code);
            QCOMPARE(r.serial, QByteArray("0001"));
            QCOMPARE(r.clientVersion, quint32(0x0309003A));
            QCOMPARE(r.hasBody, !body.isEmpty());
            QCOMPARE(r.body.toHex(), body.toHex());
        }
        if (info->hasTask)
            QCOMPARE(task, body == None ? 0u : 1u);
        else
            QCOMPARE(task, 777u);
        QCOMPARE(velmora3_close(handle), 0);
    }

    // Lists that the exports under the on-success rule never hand out still name the keys
    // in the order of the checks.
    void unhandedLists_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("list");

        QTest::newRow("xe: no cashier") << 208 << QByteArray("{\"user_id\":0,\"user_name\":\"\"}")
                                        << QByteArray("[\"user_name\",\"user_id\"]");
        QTest::newRow("xe: not JSON") << 208 << QByteArray("{") << QByteArray("[\"user_name\",\"user_id\"]");
        QTest::newRow("archive: bad inn, no cashier") << 219 << QByteArray("{\"user_inn\":\"7707083890\"}")
                                                      << QByteArray("[\"user_inn\",\"user_name\",\"user_id\"]");
        QTest::newRow("archive: empty text") << 219 << QByteArray("") << QByteArray("[\"user_name\",\"user_id\"]");
        QTest::newRow("marking: nothing")
            << 228 << QByteArray("[]") << QByteArray("[\"mark_stamp\",\"mark_status\",\"quant\"]");
        const QByteArray base = "\"mark_stamp\":\"A\",\"mark_status\":1,\"quant\":1,";
        QTest::newRow("marking: fraction with a unit")
            << 228 << "{" + base + "\"quant_numerator\":1,\"quant_denominator\":2,\"unit_id\":10}"
            << QByteArray("[\"unit_id\"]");
        QTest::newRow("marking: numerator above")
            << 228 << "{" + base + "\"quant_numerator\":3,\"quant_denominator\":2}"
            << QByteArray("[\"quant_denominator\"]");
        QTest::newRow("marking: numerator 0") << 228 << "{" + base + "\"quant_numerator\":0,\"quant_denominator\":2}"
                                              << QByteArray("[\"quant_numerator\"]");
        QTest::newRow("marking: no denominator, a unit") << 228 << "{" + base + "\"quant_numerator\":1,\"unit_id\":5}"
                                                         << QByteArray("[\"quant_denominator\",\"unit_id\"]");
        QTest::newRow("marking: negative numerator")
            << 228 << "{" + base + "\"quant_numerator\":-1,\"quant_denominator\":2}"
            << QByteArray("[\"quant_denominator\"]");
        QTest::newRow("marking: strings count as missing")
            << 228 << QByteArray("{\"mark_stamp\":\"\",\"mark_status\":\"1\",\"quant\":\"1\"}")
            << QByteArray("[\"mark_stamp\",\"mark_status\",\"quant\"]");
    }

    void unhandedLists()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, list);
        fake.clear();
        std::unique_ptr<Command> command;
        const QString host = QStringLiteral("127.0.0.1");
        if (code == 208)
            command = std::make_unique<FremuSimpleCommand>(host, fake.port(), QString(), fremu::ReportX);
        else if (code == 219)
            command = std::make_unique<FremuSimpleCommand>(host, fake.port(), QString(), fremu::CloseArchive);
        else
            command = std::make_unique<CommandQueryMarking>(host, fake.port(), QString());
        QCOMPARE(command->exec(2000, 4, request), -8);
        QCOMPARE(command->replyText(), list);
        QVERIFY(!command->wasSent());
        QVERIFY(fake.requests().isEmpty());
    }

    // A text key of the wrong JSON type, where the command must read it as text, ends the
    // call without a frame, a reply or a task number.
    void textOfWrongType_data()
    {
        QTest::addColumn<QByteArray>("exportName");
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("shift name") << QByteArray("open_shift") << QByteArray("{\"user_id\":1,\"user_name\":5}");
        QTest::newRow("item name") << QByteArray("add_item") << QByteArray("{\"name\":[]}");
        QTest::newRow("agent inn") << QByteArray("set_agent") << QByteArray("{\"provider_inn\":7707083893}");
        QTest::newRow("marking code null") << QByteArray("query_marking") << QByteArray("{\"mark_stamp\":null}");
        QTest::newRow("props") << QByteArray("open_doc") << QByteArray("{\"additional_props\":1}");
    }

    void textOfWrongType()
    {
        QFETCH(QByteArray, exportName);
        QFETCH(QByteArray, request);
        const int handle = openFake();
        quint32 task = 9;
        const char* reply = "untouched";
        QVERIFY(callFremu(exportName, handle, 2000, &task, request.constData(), &reply) < 0);
        QCOMPARE(reply, nullptr);
        QCOMPARE(task, 0u);
        QVERIFY(fake.requests().isEmpty());
        velmora3_close(handle);
    }

    void taskNumbers()
    {
        const int handle = openFake();
        quint32 task = 0;
        const char* reply = nullptr;
        QCOMPARE(velmora3_fremu_open_shift(handle, 2000, &task, "{\"user_id\":1}", &reply), 0);
        QCOMPARE(task, 1u);
        // A refused request uses a number up.
        QCOMPARE(velmora3_fremu_add_text(handle, 2000, &task, "{}", &reply), -8);
        QCOMPARE(task, 0u);
        // Calls without a task leave the counter alone.
        QCOMPARE(velmora3_fremu_enter(handle, 2000, &reply), 0);
        QCOMPARE(velmora3_fremu_get_money(handle, 2000, &reply), 0);
        QCOMPARE(velmora3_fremu_keep_alive(handle, 2000, "{}", &reply), 0);
        QCOMPARE(velmora3_fremu_reset(handle, 2000), 0);
        QCOMPARE(velmora3_fremu_query(handle, 2000, 1, &reply), 0);
        QCOMPARE(velmora3_fremu_report_x(handle, 2000, &task, &reply), 0);
        QCOMPARE(task, 3u);
        QCOMPARE(fake.requests(208).first().uintValue(53), 3u);
        QCOMPARE(fake.requests(212).first().uintValue(53), 1u);

        // An unreachable device: -2, task 0, and still a number gone.
        fake.stop();
        task = 5;
        reply = "untouched";
        QCOMPARE(velmora3_fremu_cancel_doc(handle, 2000, &task, &reply), -2);
        QCOMPARE(task, 0u);
        QCOMPARE(reply, nullptr);
        QVERIFY(fake.start(fake.port()) != 0 || fake.start() != 0);
        velmora3_close(handle);
    }

    void handleNotOpen()
    {
        for (const FremuExport& e : fremuExports()) {
            quint32 task = 42;
            const char* reply = "untouched";
            QCOMPARE(callFremu(e.name, 9999, 100, &task, "{}", &reply), -1);
            QCOMPARE(task, 42u);
            QCOMPARE(QByteArray(reply), QByteArray("untouched"));
        }
        quint32 task = 42;
        const char* reply = "untouched";
        QCOMPARE(velmora3_fremu_registration(9999, 100, &task, "{}", &reply), -1);
        QCOMPARE(task, 42u);
        QCOMPARE(QByteArray(reply), QByteArray("untouched"));
    }

    // Rule K hands out a refusal list, rule S does not; on a transport failure both give null.
    void replyRules()
    {
        const int handle = openFake();
        quint32 task = 0;
        const char* reply = nullptr;
        QCOMPARE(velmora3_fremu_print(handle, 2000, &task, "{}", &reply), -8);
        QCOMPARE(QByteArray(reply), QByteArray("[\"text\"]"));
        QCOMPARE(velmora3_fremu_query_marking(handle, 2000, &task, "{}", &reply), -8);
        QCOMPARE(reply, nullptr);

        FakeReply silent = FakeReply::make(FakeReply::Silent);
        for (const char* name : {"print", "close_doc"}) {
            fake.enqueue(silent);
            reply = "untouched";
            task = 0;
            QCOMPARE(callFremu(name, handle, 200, &task, "{\"text\":\"a\"}", &reply), -4);
            QCOMPARE(reply, nullptr);
            QVERIFY(task != 0);
        }
        // The device's verdict is no failure of the library.
        FakeReply refused = FakeReply::withStatus(2);
        refused.extended = 17;
        fake.enqueue(refused);
        QCOMPARE(velmora3_fremu_cancel_doc(handle, 2000, &task, &reply), 0);
        QCOMPARE(QByteArray(reply), QByteArray("{\"extended\":17,\"response\":2}"));
        fake.enqueue(refused);
        QCOMPARE(velmora3_fremu_reset(handle, 2000), 0);
        velmora3_close(handle);
    }

    void taskResults_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("data");

        QTest::newRow("every key")
            << (u32(58, 1700000000) + u32(59, 12) + u32(60, 0xDEADBEEF) + u16(43, 7) + u8(82, 1) + u8(101, 2)
                + u8(100, 3) + u8(102, 4) + u64(15, ~quint64(0)) + u16(83, 5) + u32(84, 6) + u32(85, 8)
                + item(21, "\x01\x02\x03") + item(103, u16(109, 2) + u64(110, ~quint64(0))) + item(105, u16(109, 1))
                + item(107, "") + item(104, u64(110, 9)) + item(106, u8(1, 1)) + item(108, u16(109, 3) + u64(110, 4))
                + u8(170, 15) + u8(171, 1) + u8(163, 2) + u8(173, 3) + u8(172, 4))
            << QByteArray("{\"buys\":{\"check_total\":9},\"buys_correction\":{\"check_count\":3,\"check_total\":4},"
                          "\"buys_return\":null,\"fd_date\":1700000000,\"fd_doc_data\":\"AQID\",\"fd_error\":3,"
                          "\"fd_fail\":2,\"fd_number\":12,\"fd_overflow\":4,\"fd_shift_state\":1,"
                          "\"fd_sign\":3735928559,\"fd_waiting\":5,\"fd_waiting_date\":8,"
                          "\"fd_waiting_document\":6,\"mark_handle_code\":4,\"mark_online_type\":3,"
                          "\"mark_result_code\":1,\"mark_status\":2,\"mark_validation_status\":15,"
                          "\"sales\":{\"check_count\":2,\"check_total\":18446744073709551615},"
                          "\"sales_correction\":null,\"sales_return\":{\"check_count\":1},"
                          "\"shift_cash\":18446744073709551615,\"shift_id\":7}");
        QTest::newRow("empty document data") << item(21, "") << QByteArray("null");
        QTest::newRow("unknown tags only") << u8(999, 1) << QByteArray("null");
        QTest::newRow("garbage") << QByteArray("\x3a\x00\xff\xff\x01", 5) << QByteArray("null");
        QTest::newRow("short value") << item(59, "\x05") << QByteArray("{\"fd_number\":5}");
    }

    void taskResults()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, data);
        const int handle = openFake();
        fake.enqueue(212, FakeReply::ok(body));
        const char* reply = nullptr;
        QCOMPARE(velmora3_fremu_query(handle, 2000, 0x01020304, &reply), 0);
        QCOMPARE(QByteArray(reply), "{\"data\":" + data + ",\"extended\":0,\"response\":0}");
        QCOMPARE(fake.requests(212).first().body.toHex(), u32(53, 0x01020304).toHex());
        velmora3_close(handle);
    }

    void queryWithoutTask()
    {
        const int handle = openFake();
        const char* reply = nullptr;
        QCOMPARE(velmora3_fremu_query(handle, 2000, 0, &reply), 0);
        QCOMPARE(QByteArray(reply), Ok);
        QVERIFY(!fake.requests(212).first().hasBody);
        velmora3_close(handle);
    }

    void cashInDrawer_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("64 bits")
            << u64(15, 0x8000000000000001ull)
            << QByteArray("{\"data\":{\"shift_cash\":9223372036854775809},\"extended\":0,\"response\":0}");
        QTest::newRow("empty body") << QByteArray() << Ok;
        QTest::newRow("no tag 15") << u8(16, 1) << QByteArray("{\"data\":null,\"extended\":0,\"response\":0}");
    }

    void cashInDrawer()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, reply);
        const int handle = openFake();
        fake.enqueue(210, FakeReply::ok(body));
        const char* text = nullptr;
        QCOMPARE(velmora3_fremu_get_money(handle, 2000, &text), 0);
        QCOMPARE(QByteArray(text), reply);
        velmora3_close(handle);
    }

    // The dynamic symbol table of the shared library holds the 40 exports and nothing else.
    void exportedSymbols()
    {
        QProcess nm;
        nm.start(QStringLiteral("nm"),
                 {QStringLiteral("-D"), QStringLiteral("--defined-only"), QStringLiteral(VELMORA3_LIBRARY_PATH)});
        if (!nm.waitForStarted())
            QSKIP("nm is not available");
        QVERIFY(nm.waitForFinished());
        QCOMPARE(nm.exitCode(), 0);
        QSet<QByteArray> exported;
        for (const QByteArray& line : nm.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 3)
                exported.insert(fields.at(2));
        }
        const QList<QByteArray> names = libraryExportNames();
        QCOMPARE(names.size(), 40);
        const QSet<QByteArray> expected(names.begin(), names.end());
        QCOMPARE(expected.size(), 40);
        for (const QByteArray& name : exported)
            QVERIFY2(expected.contains(name), name.constData());
        for (const QByteArray& name : names)
            QVERIFY2(exported.contains(name), name.constData());
        QCOMPARE(exported.size(), 40);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFremuCommands)
#include "tst_fremucommands.moc"
