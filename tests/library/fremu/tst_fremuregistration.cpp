// The fiscal registration: the three registration commands' requests, and the whole
// sequence against a register whose tasks run for a few polls, with each early stop.

#include "fakeregister.h"
#include "fakeregistertasks.h"
#include "fremu/commandaddregitem.h"
#include "fremu/commandregistration.h"
#include "fremu/fremusimplecommand.h"
#include "fremu/registrationsequence.h"
#include "fremucalls.h"
#include "testenv.h"
#include "velmora3.h"

#include <QElapsedTimer>
#include <QtTest>

#include <atomic>
#include <limits>

using namespace velmora::lib;

using namespace faketlv;

namespace {
const QByteArray Ok = "{\"extended\":0,\"response\":0}";
const QByteArray None = "<none>";

// Reduces the recorded requests to their command codes, kept in the order the fake received them,
// so a whole exchange can be checked against one list.
QList<quint16> commandsOf(const QList<FakeRequest>& requests)
{
    QList<quint16> codes;
    for (const FakeRequest& r : requests)
        codes.append(r.command);
    return codes;
}
} // namespace

// Each slot works against the one fake register started in initTestCase. openFake and runCommand
// clear the fake's request log before they act, so each slot's checks see only its own traffic.
class TestFremuRegistration : public QObject
{
    Q_OBJECT

private:
    // Shared by all slots: started once in initTestCase and stopped in cleanupTestCase.
    FakeRegister fake;
    // Recreated by every openFake, so task outcomes scripted in one slot never carry into the
    // next.
    std::unique_ptr<FakeRegisterTasks> tasks;

    // A register with no scripted task outcomes yet: every task ends well at once.
    int openFake()
    {
        // Cleared before the open so that only the handler set next answers the open's command 1
        // exchange, which the sale test shows is the first frame a handle sends.
        fake.clear();
        fake.setHandler(1, [](const FakeRequest&) { return FakeReply::ok(text(6, "0001")); });
        const char* reply = nullptr;
        // The open's reply text is not checked here. The handle goes back to the slot, which
        // closes it itself or has it closed during the call.
        const int handle = velmora3_open(fake.address().toUtf8().constData(), 2000, &reply);
        // Cleared again, so the open's own frame is not counted in the command lists the slots
        // compare.
        fake.clear();
        tasks = std::make_unique<FakeRegisterTasks>();
        // Installs task behaviour for the three registration commands. Later setOutcome and
        // setAccept calls in a slot change it per command.
        tasks->install(fake, {215, 216, 217});
        return handle;
    }

    // Returns one text so that a data table can hold both kinds of outcome. On the expected
    // nonzero result it returns the command's reply text; on success it returns the hex of the
    // single request body sent. A result other than the expected one returns a marker that matches
    // no table value, and the result is printed.
    QByteArray runCommand(Command& command, quint32 task, const QByteArray& request, int expected)
    {
        // Cleared so that the single-request check counts only this exec's frames.
        fake.clear();
        const int result = command.exec(2000, task, request);
        if (result != expected) {
            qWarning("result %d", result);
            return "<wrong result>";
        }
        // For a refusal the traffic is not looked at. The reply text lists the refused keys, e.g.
        // ["fd_tag"] for tag 0.
        if (result != 0)
            return command.replyText();
        const QList<FakeRequest> sent = fake.requests();
        // Any other frame count would mean the command did more than send its one request, e.g.
        // also queried the task.
        if (sent.size() != 1)
            return "<not one request>";
        // A frame without a body gives an empty array, which beginRequest uses to tell "no body"
        // from body bytes.
        return sent.first().hasBody ? sent.first().body.toHex() : QByteArray();
    }

private slots:
    // A zero from start means the fake could not listen, and every later slot would fail.
    void initTestCase() { QVERIFY(fake.start() != 0); }
    void cleanupTestCase() { fake.stop(); }
    // pollingIsBounded lowers the limit to 700, so it is raised again before each slot. 600000
    // leaves the other slots' short task runs far inside it.
    void init() { setRegistrationPollLimit(600000); }

    // With task 0 the begin command sends no body and ignores the request text. With task 7 the
    // body is only tag 53 holding 7 as a 32-bit value.
    void beginRequest()
    {
        const QString host = QStringLiteral("127.0.0.1");
        FremuSimpleCommand none(host, fake.port(), QString(), fremu::BeginRegistration);
        QCOMPARE(runCommand(none, 0, "ignored", 0), QByteArray());
        FremuSimpleCommand seven(host, fake.port(), QString(), fremu::BeginRegistration);
        QCOMPARE(runCommand(seven, 7, QByteArray(), 0), u32(53, 7).toHex());
    }

    // expected: the body in hex, or the refusal list for -8.
    void itemRequest_data()
    {
        // result is the exec code. expected is what runCommand returns: a body in hex on 0, the
        // reply text otherwise.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("expected");

        // The body is tag 53 with the task number 2 that itemRequest passes, followed by the tag
        // named by fd_tag holding the base64-decoded value. "AQID" decodes to bytes 01 02 03.
        QTest::newRow("tag 1048") << QByteArray("{\"fd_tag\":1048,\"value\":\"AQID\"}") << 0
                                  << (u32(53, 2) + item(1048, "\x01\x02\x03")).toHex();
        // JSON true is taken as the number 1, so it yields tag 1.
        QTest::newRow("true is tag 1") << QByteArray("{\"fd_tag\":true,\"value\":\"AQID\"}") << 0
                                       << (u32(53, 2) + item(1, "\x01\x02\x03")).toHex();
        // Characters outside the base64 alphabet are dropped before decoding, so "A*Q!ID" yields
        // the same three bytes as "AQID".
        QTest::newRow("stray characters skipped")
            << QByteArray("{\"fd_tag\":5,\"value\":\"A*Q!ID\"}") << 0 << (u32(53, 2) + item(5, "\x01\x02\x03")).toHex();
        // An empty value is refused with -8, and the reply names fd_tag rather than value.
        QTest::newRow("empty value") << QByteArray("{\"fd_tag\":1048,\"value\":\"\"}") << -8
                                     << QByteArray("[\"fd_tag\"]");
        // Tags are accepted only in 1 to 65535: both 0 and 65536 are refused.
        QTest::newRow("tag 0") << QByteArray("{\"fd_tag\":0,\"value\":\"AQID\"}") << -8 << QByteArray("[\"fd_tag\"]");
        QTest::newRow("tag 65536") << QByteArray("{\"fd_tag\":65536,\"value\":\"AQID\"}") << -8
                                   << QByteArray("[\"fd_tag\"]");
        // Unparsable text is a -8 naming fd_tag, whereas JSON null is a -9 with an empty reply
        // text.
        QTest::newRow("not JSON") << QByteArray("{") << -8 << QByteArray("[\"fd_tag\"]");
        QTest::newRow("null") << QByteArray("null") << -9 << QByteArray();
        // 70000 bytes cannot be described by a 16-bit length field, whose maximum is 65535, so the
        // value key is refused.
        QTest::newRow("bytes beyond a length field")
            << "{\"fd_tag\":5,\"value\":\"" + QByteArray(70000, '\0').toBase64() + "\"}" << -8
            << QByteArray("[\"value\"]");
        // The bytes fit their own length field but not the frame around them.
        QTest::newRow("bytes beyond the frame")
            << "{\"fd_tag\":1048,\"value\":\"" + QByteArray(65530, '\0').toBase64() + "\"}" << -8
            << QByteArray("[\"value\"]");
    }

    // Task 2 is passed here, which is why every successful row's body starts with u32(53, 2).
    void itemRequest()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QByteArray, expected);
        CommandAddRegItem command(QStringLiteral("127.0.0.1"), fake.port(), QString());
        QCOMPARE(runCommand(command, 2, request, result), expected);
    }

    void completionRequest_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("expected");

        // Even an empty object sends the task tag, here task 3 from completionRequest.
        QTest::newRow("empty object") << QByteArray("{}") << 0 << u32(53, 3).toHex();
        // The keys are given out of order, yet the body follows a fixed tag order of its own.
        // company_name is not sent, and the empty company_inn becomes an empty tag 92.
        // reg_reason_ext 70000 goes out as a 32-bit tag; the other numbers go out as single bytes.
        QTest::newRow("every key in order")
            << QByteArray("{\"reg_reason_ext\":70000,\"reg_reason\":1,\"sender_email\":\"Ящик@x\","
                          "\"ofd_inn\":\"7707083893\",\"automat_number\":\"А1\",\"agents\":2,"
                          "\"fd_ext_mode\":3,\"fd_mode\":4,\"taxcode\":5,\"company_inn\":\"\","
                          "\"fd_serial\":\"9999\",\"regnum\":\"Р1\",\"company_name\":\"ignored\"}")
            << 0
            << (u32(53, 3)
                + item(28, "\xD0\xA0"
                           "1")
                + item(24, "9999") + item(92, "") + u8(27, 5) + u8(26, 4) + u8(49, 3) + u8(25, 2)
                + item(99, "\xC0"
                           "1")
                + item(96, "7707083893") + item(98, "\xDF\xF9\xE8\xEA@x") + u8(116, 1) + u32(167, 70000))
                   .toHex();
        // A taxcode given as a string is not sent at all. Only the task tag remains, and the
        // result is still 0.
        QTest::newRow("taxcode as string") << QByteArray("{\"taxcode\":\"1\"}") << 0 << u32(53, 3).toHex();
        // Both bad taxpayer IDs are reported together, company_inn first, so the reply lists every
        // refused key rather than stopping at the first.
        QTest::newRow("both taxpayer IDs wrong") << QByteArray("{\"ofd_inn\":\"1\",\"company_inn\":\"7707083890\"}")
                                                 << -8 << QByteArray("[\"company_inn\",\"ofd_inn\"]");
    }

    void completionRequest()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QByteArray, expected);
        // Task 3 is passed here, hence u32(53, 3) at the head of each expected body.
        CommandRegistration command(QStringLiteral("127.0.0.1"), fake.port(), QString());
        QCOMPARE(runCommand(command, 3, request, result), expected);
    }

    // 215 stays running for two polls and each 216 for one, so the recorded polls show that the
    // sequence waits for each task to end before sending the next command.
    void wholeSequence()
    {
        const int handle = openFake();
        FakeRegisterTasks::Outcome slow;
        slow.runningPolls = 2;
        tasks->setOutcome(215, slow);
        FakeRegisterTasks::Outcome once;
        once.runningPolls = 1;
        tasks->setOutcome(216, once);
        // 217 is answered directly rather than as a scripted task. Its body tag 59 does not reach
        // the reply, which carries data null.
        fake.setHandler(217, [](const FakeRequest&) { return FakeReply::withStatus(0, u32(59, 1)); });

        quint32 task = 0;
        const char* reply = nullptr;
        QElapsedTimer clock;
        clock.start();
        // Four item texts are given: company name, address, location and site. The empty ofd_name
        // is not sent, since only four 216 requests follow.
        const int result =
            velmora3_fremu_registration(handle, 2000, &task,
                                        "{\"fns_site\":\"nalog.ru\",\"ofd_name\":\"\",\"sale_location\":\"Зал\","
                                        "\"sale_address\":\"ул. Ленина, 1\",\"company_name\":\"ООО Ромашка\","
                                        "\"company_inn\":\"7707083893\",\"regnum\":\"0000000001\"}",
                                        &reply);
        QCOMPARE(result, 0);
        QCOMPARE(QByteArray(reply), QByteArray("{\"data\":null,\"extended\":0,\"response\":0}"));
        // 215 (task 1), 216 company, address, location, site (tasks 2 to 5), 217 (task 6).
        QCOMPARE(task, 6u);

        // Worked order: 215, then three 212 polls (two running, one done). Each of the four items
        // is a 216 followed by two polls (one running, one done). 217 comes last, with no poll
        // after it.
        const QList<quint16> order = {215, 212, 212, 212, 216, 212, 212, 216, 212,
                                      212, 216, 212, 212, 216, 212, 212, 217};
        const QList<FakeRequest> sent = fake.requests();
        QCOMPARE(commandsOf(sent), order);
        // The task numbers queried: three polls for task 1, then two each for tasks 2 to 5.
        QCOMPARE(tasks->polls(), QList<quint32>({1, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}));
        // Two 200 ms pauses for 215 and one for each item.
        QVERIFY(clock.elapsed() >= 6 * 200);

        // Each 216 body carries its own task number, 2 to 5, then the item's tag.
        const QList<FakeRequest> items = fake.requests(216);
        QCOMPARE(items.size(), 4);
        // The company name goes as tag 91, the address as 93, the location as 94 and the site as
        // 97.
        QCOMPARE(items.at(0).body.toHex(),
                 (u32(53, 2) + item(91, "\xCE\xCE\xCE \xD0\xEE\xEC\xE0\xF8\xEA\xE0")).toHex());
        QCOMPARE(items.at(1).body.toHex(), (u32(53, 3) + item(93, "\xF3\xEB. \xCB\xE5\xED\xE8\xED\xE0, 1")).toHex());
        QCOMPARE(items.at(2).body.toHex(), (u32(53, 4) + item(94, "\xC7\xE0\xEB")).toHex());
        QCOMPARE(items.at(3).body.toHex(), (u32(53, 5) + item(97, "nalog.ru")).toHex());
        // The completion is task 6 and carries regnum as tag 28 and company_inn as tag 92. The
        // item texts already sent by 216 do not reappear in it.
        QCOMPARE(fake.requests(217).first().body.toHex(),
                 (u32(53, 6) + item(28, "0000000001") + item(92, "7707083893")).toHex());
        velmora3_close(handle);
    }

    // With no item keys no 216 is sent, and the sequence is 215, one poll, then 217. The
    // completion becomes task 2 and carries taxcode 1 as tag 27.
    void withoutItems()
    {
        const int handle = openFake();
        quint32 task = 0;
        const char* reply = nullptr;
        QCOMPARE(velmora3_fremu_registration(handle, 2000, &task, "{\"taxcode\":1}", &reply), 0);
        QCOMPARE(QByteArray(reply), Ok);
        QCOMPARE(commandsOf(fake.requests()), QList<quint16>({215, 212, 217}));
        QCOMPARE(task, 2u);
        QCOMPARE(fake.requests(217).first().body.toHex(), (u32(53, 2) + u8(27, 1)).toHex());
        velmora3_close(handle);
    }

    // How the sequence ends early: result, reply, task out-parameter and what was sent.
    void earlyStops_data()
    {
        // scenario chooses how the fake misbehaves. taskWritten says whether the task
        // out-parameter, preset to 99, is expected to change.
        QTest::addColumn<QByteArray>("scenario");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("taskWritten");
        QTest::addColumn<QList<quint16>>("sent");

        // One item key, so that a 216 is reached when 215 goes well.
        const QByteArray item = "{\"company_name\":\"A\"}";
        // A device refusal of 215 still returns 0, with the device's response 1 in the reply. No
        // poll and no later command follow.
        QTest::newRow("215 refused") << QByteArray("refuse 215") << item << 0
                                     << QByteArray("{\"extended\":0,\"response\":1}") << false << QList<quint16>({215});
        // A failed task also returns 0 and passes on the task's response 2 and extended 5, after
        // the single poll that found it.
        QTest::newRow("215 task failed") << QByteArray("fail 215") << item << 0
                                         << QByteArray("{\"extended\":5,\"response\":2}") << false
                                         << QList<quint16>({215, 212});
        QTest::newRow("216 refused") << QByteArray("refuse 216") << item << 0
                                     << QByteArray("{\"extended\":0,\"response\":1}") << false
                                     << QList<quint16>({215, 212, 216});
        QTest::newRow("216 task failed") << QByteArray("fail 216") << item << 0
                                         << QByteArray("{\"extended\":5,\"response\":2}") << false
                                         << QList<quint16>({215, 212, 216, 212});
        // No answer to a poll gives -4 with a null reply, and the task stays 99.
        QTest::newRow("no answer to a query")
            << QByteArray("silent 212") << item << -4 << QByteArray() << false << QList<quint16>({215, 212});
        // The ofd_inn check comes only after 215 and its poll have gone out. The call then returns
        // -8 with a null reply and writes 0 into the task.
        QTest::newRow("217 refused by the library") << QByteArray() << QByteArray("{\"ofd_inn\":\"1\"}") << -8
                                                    << QByteArray() << true << QList<quint16>({215, 212});
        // A null request, as JSON or as a pointer, is refused before any frame, and both
        // out-parameters are left as they were.
        QTest::newRow("null request") << QByteArray() << QByteArray("null") << -8 << None << false << QList<quint16>();
        QTest::newRow("null pointer") << QByteArray() << QByteArray(NullPointer) << -8 << None << false
                                      << QList<quint16>();
        // Unparsable JSON and a non-string item text both give -11, a null reply and task 0, also
        // before any frame.
        QTest::newRow("not JSON") << QByteArray() << QByteArray("{\"a\":") << -11 << QByteArray() << true
                                  << QList<quint16>();
        QTest::newRow("item text not a string")
            << QByteArray() << QByteArray("{\"fns_site\":5}") << -11 << QByteArray() << true << QList<quint16>();
        // Text nested 200000 levels deep still ends in success, with the same traffic as a request
        // with no keys.
        QTest::newRow("deeply nested") << QByteArray() << QByteArray(200000, '[') + QByteArray(200000, ']') << 0 << Ok
                                       << true << QList<quint16>({215, 212, 217});
        // Length limits are checked before the first frame: 65530 bytes of item text or 70000
        // bytes of e-mail are refused with -8 naming the key.
        QTest::newRow("item text too long") << QByteArray() << "{\"sale_address\":\"" + QByteArray(65530, 'a') + "\"}"
                                            << -8 << QByteArray("[\"sale_address\"]") << false << QList<quint16>();
        QTest::newRow("completion text too long")
            << QByteArray() << "{\"company_name\":\"A\",\"sender_email\":\"" + QByteArray(70000, 'a') + "\"}" << -8
            << QByteArray("[\"sender_email\"]") << false << QList<quint16>();
    }

    void earlyStops()
    {
        QFETCH(QByteArray, scenario);
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QByteArray, reply);
        QFETCH(bool, taskWritten);
        QFETCH(QList<quint16>, sent);

        const int handle = openFake();
        // Shared by both "fail" scenarios. Rows with an empty scenario keep the default fake,
        // where every task ends well at once.
        FakeRegisterTasks::Outcome failed;
        failed.response = 2;
        failed.extended = 5;
        if (scenario == "refuse 215")
            tasks->setAccept(215, 1);
        else if (scenario == "fail 215")
            tasks->setOutcome(215, failed);
        else if (scenario == "refuse 216")
            tasks->setAccept(216, 1);
        else if (scenario == "fail 216")
            tasks->setOutcome(216, failed);
        else if (scenario == "silent 212")
            fake.enqueue(212, FakeReply::make(FakeReply::Silent));

        // Sentinels, so that the checks below can tell "left as it was" from "set to null" and
        // from "set".
        quint32 task = 99;
        const char* replyText = "untouched";
        // A row whose request equals NullPointer passes a real null pointer instead of its text.
        const char* json = request == NullPointer ? nullptr : request.constData();
        QCOMPARE(velmora3_fremu_registration(handle, 2000, &task, json, &replyText), result);
        // None means the reply pointer must be unchanged, an empty expectation means it must be
        // null, and anything else is the exact text.
        if (reply == None)
            QCOMPARE(QByteArray(replyText), QByteArray("untouched"));
        else if (reply.isEmpty())
            QCOMPARE(replyText, nullptr);
        else
            QCOMPARE(QByteArray(replyText), reply);
        // On success the exact task number is not checked, only that it was written with a nonzero
        // value. Otherwise it must be 0 if written, or still 99.
        if (result == 0 && taskWritten)
            QVERIFY(task != 99u && task != 0u);
        else
            QCOMPARE(task, taskWritten ? 0u : 99u);
        QCOMPARE(commandsOf(fake.requests()), sent);
        velmora3_close(handle);
    }

    // A velmora3_close beside the call: the call returns -1 with its out-parameters as they
    // were, and nothing is sent after the request during which the handle went.
    void closedDuringTheSequence_data()
    {
        // closeAt is the command code whose arrival at the fake triggers velmora3_close on the
        // handle.
        QTest::addColumn<quint16>("closeAt");
        QTest::addColumn<QList<quint16>>("sent");
        QTest::newRow("215") << quint16(215) << QList<quint16>({215});
        // The close comes on the first poll, while 215's task is still running. Nothing is sent
        // after that poll.
        QTest::newRow("a poll") << quint16(212) << QList<quint16>({215, 212});
        // 215's task needs two polls (one running, one done) before the item's 216 goes out.
        QTest::newRow("216") << quint16(216) << QList<quint16>({215, 212, 212, 216});
        // The device received everything; its reply has nowhere to be kept.
        QTest::newRow("217") << quint16(217) << QList<quint16>({215, 212, 212, 216, 212, 217});
    }
    void closedDuringTheSequence()
    {
        QFETCH(quint16, closeAt);
        QFETCH(QList<quint16>, sent);
        const int handle = openFake();
        // 215 runs for one poll, so that the close on a poll finds a task still running.
        FakeRegisterTasks::Outcome slow;
        slow.runningPolls = 1;
        tasks->setOutcome(215, slow);
        // exchange closes the handle on the first matching request only. In the "a poll" row that
        // is the first of the polls.
        std::atomic<bool> closed{false};
        fake.setObserver([&](const FakeRequest& r) {
            if (r.command == closeAt && !closed.exchange(true))
                velmora3_close(handle);
        });

        quint32 task = 99;
        const char* reply = "untouched";
        QCOMPARE(velmora3_fremu_registration(handle, 2000, &task, "{\"company_name\":\"A\"}", &reply), -1);
        // The observer captures closeAt and closed by reference, so it is removed before these
        // locals end.
        fake.setObserver(nullptr);
        QVERIFY(closed.load());
        QCOMPARE(task, 99u);
        QCOMPARE(QByteArray(reply), QByteArray("untouched"));
        QCOMPARE(commandsOf(fake.requests()), sent);
    }

    // A device that keeps reporting a task as running does not hold the caller endless.
    void pollingIsBounded()
    {
        const int handle = openFake();
        FakeRegisterTasks::Outcome endless;
        // The task reports running for as many polls as an int can count, so it never ends by
        // itself.
        endless.runningPolls = std::numeric_limits<int>::max();
        tasks->setOutcome(215, endless);
        // 700 is far below init's 600000, so the wait stops well inside the 5000 checked below.
        setRegistrationPollLimit(700);

        quint32 task = 99;
        const char* reply = "untouched";
        QElapsedTimer clock;
        clock.start();
        // Giving up on the task is reported as -4 with a null reply and the task left at 99, and
        // 217 is never sent.
        QCOMPARE(velmora3_fremu_registration(handle, 2000, &task, "{}", &reply), -4);
        QVERIFY(clock.elapsed() < 5000);
        QCOMPARE(reply, nullptr);
        QCOMPARE(task, 99u);
        const QList<FakeRequest> sent = fake.requests();
        // The number of polls depends on timing, so only a lower bound is checked: 215 and at
        // least two polls.
        QVERIFY(sent.size() >= 3);
        QVERIFY(fake.requests(217).isEmpty());
        velmora3_close(handle);
    }

    // Response reads response and extended from a reply text. Anything but a JSON object with both
    // numbers gives -1 for both.
    void responseReader_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("response");
        QTest::addColumn<int>("extended");
        QTest::newRow("done") << Ok << 0 << 0;
        // The same running reply that the sale test gets from the receipt's first query.
        QTest::newRow("running") << QByteArray("{\"extended\":103,\"response\":3}") << 3 << 103;
        QTest::newRow("missing keys") << QByteArray("{\"data\":null}") << -1 << -1;
        QTest::newRow("null values") << QByteArray("{\"extended\":null,\"response\":null}") << -1 << -1;
        QTest::newRow("not an object") << QByteArray("[0,0]") << -1 << -1;
        QTest::newRow("not JSON") << QByteArray("{") << -1 << -1;
    }

    void responseReader()
    {
        QFETCH(QByteArray, text);
        QFETCH(int, response);
        QFETCH(int, extended);
        const velmora::Response r(text.constData());
        QCOMPARE(r.response, response);
        QCOMPARE(r.extended, extended);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFremuRegistration)
#include "tst_fremuregistration.moc"
