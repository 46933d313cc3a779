// A whole sale through the C interface against a register scripted with the register
// emulation's task rules: every request's bytes and every reply text are checked.

#include "fakeregister.h"
#include "fakeregistertasks.h"
#include "fremucalls.h"
#include "testenv.h"
#include "velmora3.h"

#include <QtTest>

using namespace faketlv;

class TestFremuSale : public QObject
{
    Q_OBJECT

private slots:
    // One slot runs a whole shift with a three-item receipt, checking each reply as it comes and
    // the full frame log at the end.
    void wholeSale()
    {
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        // The open's command 1 is answered with tag 6 "00107", and every later frame then carries
        // that value in its serial field.
        fake.setHandler(1, [](const FakeRequest&) { return FakeReply::ok(text(6, "00107")); });
        FakeRegisterTasks tasks;
        // Commands 201, 202 and 210 are not given task behaviour here: enter and exit send no task
        // number, and 210 gets a direct handler.
        tasks.install(fake, {203, 204, 205, 206, 208, 209});
        // The receipt's task is still running at the first question, then ends with its
        // fiscal document.
        FakeRegisterTasks::Outcome receipt;
        receipt.runningPolls = 1;
        // When the receipt's task ends, tags 58, 59, 60 and 43 become fd_date, fd_number, fd_sign
        // and shift_id in the query reply. The nested tag 103 with 109 and 110 becomes sales with
        // check_count and check_total.
        receipt.data = u32(58, 1765711200) + u32(59, 41) + u32(60, 3141592653u) + u16(43, 12)
                       + item(103, u16(109, 1) + u64(110, 15000));
        tasks.setOutcome(209, receipt);
        // get_money reports this tag 15 value as shift_cash.
        fake.setHandler(210, [](const FakeRequest&) { return FakeReply::ok(u64(15, 65000)); });

        const QByteArray ok = "{\"extended\":0,\"response\":0}";
        const char* reply = nullptr;
        const int handle = velmora3_open(fake.address().toUtf8().constData(), 2000, &reply);
        // 1 because this is the process's first open.
        QCOMPARE(handle, 1);
        quint32 task = 0;

        // enter returns the plain done reply and writes no task number.
        QCOMPARE(velmora3_fremu_enter(handle, 2000, &reply), 0);
        QCOMPARE(QByteArray(reply), ok);

        // Task commands number their tasks from 1 in call order: the shift is 1, the document 2,
        // the items 3 to 5, the close 6, the X report 7 and the shift close 8.
        QCOMPARE(velmora3_fremu_open_shift(handle, 2000, &task, "{\"user_id\":1,\"user_name\":\"Иванов\"}", &reply), 0);
        QCOMPARE(task, 1u);
        QCOMPARE(QByteArray(reply), ok);

        QCOMPARE(velmora3_fremu_open_doc(handle, 2000, &task, "{\"doc_kind\":1,\"taxcode\":1,\"user_id\":1}", &reply),
                 0);
        QCOMPARE(task, 2u);
        QCOMPARE(QByteArray(reply), ok);

        // The third item has no dept_id and adds item_disc_abs 0, so its frame omits tag 36 and
        // includes tag 39 with 0.
        const char* items[] = {
            "{\"dept_id\":1,\"tax_id\":1,\"price\":5000,\"quant\":1000,\"intcode\":\"001\",\"name\":\"Хлеб\"}",
            "{\"dept_id\":1,\"tax_id\":2,\"price\":2500,\"quant\":2000,\"intcode\":\"002\",\"name\":\"Молоко\"}",
            "{\"tax_id\":6,\"price\":5000,\"quant\":1000,\"intcode\":\"\",\"name\":\"Сыр\",\"item_disc_abs\":0}",
        };
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(velmora3_fremu_add_item(handle, 2000, &task, items[i], &reply), 0);
            QCOMPARE(task, quint32(3 + i));
            QCOMPARE(QByteArray(reply), ok);
        }

        QCOMPARE(velmora3_fremu_close_doc(handle, 2000, &task, "{\"cash\":15000}", &reply), 0);
        QCOMPARE(task, 6u);
        QCOMPARE(QByteArray(reply), ok);

        // The first query finds the receipt still running (response 3, extended 103). The second
        // finds it done and returns its data.
        QCOMPARE(velmora3_fremu_query(handle, 2000, 6, &reply), 0);
        QCOMPARE(QByteArray(reply), QByteArray("{\"extended\":103,\"response\":3}"));
        QCOMPARE(velmora3_fremu_query(handle, 2000, 6, &reply), 0);
        QCOMPARE(QByteArray(reply),
                 QByteArray("{\"data\":{\"fd_date\":1765711200,\"fd_number\":41,\"fd_sign\":3141592653,"
                            "\"sales\":{\"check_count\":1,\"check_total\":15000},\"shift_id\":12},"
                            "\"extended\":0,\"response\":0}"));

        QCOMPARE(velmora3_fremu_report_x(handle, 2000, &task, &reply), 0);
        QCOMPARE(task, 7u);
        QCOMPARE(QByteArray(reply), ok);

        // get_money takes no task number and answers from the 210 handler's tag 15.
        QCOMPARE(velmora3_fremu_get_money(handle, 2000, &reply), 0);
        QCOMPARE(QByteArray(reply), QByteArray("{\"data\":{\"shift_cash\":65000},\"extended\":0,\"response\":0}"));

        QCOMPARE(velmora3_fremu_close_shift(handle, 2000, &task, "{\"user_id\":1}", &reply), 0);
        QCOMPARE(task, 8u);
        QCOMPARE(QByteArray(reply), ok);

        QCOMPARE(velmora3_fremu_exit(handle, 2000, &reply), 0);
        QCOMPARE(QByteArray(reply), ok);

        // Every frame, in order: command code and body.
        const QByteArray ivanov("\xC8\xE2\xE0\xED\xEE\xE2");
        // user_id travels as tag 13, user_name as 50, doc_kind as 14 and taxcode as 27. The item
        // fields go as tags 36, 51, 37, 38, 39, 40 and 41, and cash as tag 31.
        const QList<QPair<quint16, QByteArray>> expected = {
            {1, QByteArray()},
            {201, QByteArray()},
            {203, u32(53, 1) + u16(13, 1) + item(50, ivanov)},
            {205, u32(53, 2) + u16(14, 1) + u8(27, 1) + u16(13, 1)},
            {206, u32(53, 3) + u8(36, 1) + u8(51, 1) + u64(37, 5000) + u64(38, 1000) + item(40, "001")
                      + item(41, "\xD5\xEB\xE5\xE1")},
            {206, u32(53, 4) + u8(36, 1) + u8(51, 2) + u64(37, 2500) + u64(38, 2000) + item(40, "002")
                      + item(41, "\xCC\xEE\xEB\xEE\xEA\xEE")},
            {206, u32(53, 5) + u8(51, 6) + u64(37, 5000) + u64(38, 1000) + u64(39, 0) + item(40, "")
                      + item(41, "\xD1\xFB\xF0")},
            {209, u32(53, 6) + u64(31, 15000)},
            {212, u32(53, 6)},
            {212, u32(53, 6)},
            {208, u32(53, 7)},
            {210, QByteArray()},
            {204, u32(53, 8) + u16(13, 1)},
            {202, QByteArray()},
        };
        const QList<FakeRequest> requests = fake.requests();
        QCOMPARE(requests.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const FakeRequest& r = requests.at(i);
            // The index is the failure message, so a bad frame can be found in the list above.
            QVERIFY2(r.frameOk, qPrintable(QString::number(i)));
            QCOMPARE(r.command, expected.at(i).first);
            // Bodiless commands (1, 201, 210, 202) must send no body section at all, not an empty
            // one.
            QCOMPARE(r.hasBody, !expected.at(i).second.isEmpty());
            QCOMPARE(r.body.toHex(), expected.at(i).second.toHex());
            // Every frame but the opening one names the device's serial.
            QCOMPARE(r.hasSerial, i != 0);
            if (i != 0)
                QCOMPARE(r.serial, QByteArray("00107"));
        }
        // Closing returns 0 after a run that used the handle for fourteen frames.
        QCOMPARE(velmora3_close(handle), 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFremuSale)
#include "tst_fremusale.moc"
