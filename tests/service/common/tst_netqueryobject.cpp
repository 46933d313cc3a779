/*
 * Runs NetQueryObject against FakeQuery and a fake device in two ways: under a modal
 * ProgressDialog when it gets a window, or without a window, reporting through signals only. Each
 * test makes the runner a child of a fresh window and watches its signals with QSignalSpy. Where a
 * dialog appears, testmodal::whenShown installs a handler that acts while run() is blocked in the
 * dialog, so by the time run() returns the query has ended. MessageBox records the boxes it shows
 * and takes its answers from answerNext. In the success and cancel cases, QPointer checks that the
 * query and the runner delete themselves later, which QTRY_VERIFY waits for while it processes
 * events.
 */
#include "common/netqueryobject.h"
#include "fakequery.h"
#include "fakeregister.h"
#include "modal.h"
#include "net/netcontroller.h"
#include "net/netquerygetstate.h"
#include "testenv.h"
#include "widgets/messagebox.h"
#include "widgets/progressdialog.h"

#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

class TestNetQueryObject : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void successUnderDialog();
    void errorBox_data();
    void errorBox();
    void emptyReply();
    void cancelStopsQuery_data();
    void cancelStopsQuery();
    void notCancelableWaitsForEnd();
    void windowless();
    void windowlessError();
    void fakeRegister();

private:
    // The runner's parent and the window passed to run(); init creates a new one for every test
    // function and data row.
    QWidget* window = nullptr;
};

void TestNetQueryObject::init()
{
    // Starts the record of shown boxes afresh, so shown() in each row counts only that row's
    // boxes.
    MessageBox::clear();
    window = new QWidget;
}

void TestNetQueryObject::cleanup()
{
    // Torn down before the check: a failed row must not leave its window to the next.
    delete window;
    window = nullptr;
    // Every answer queued with answerNext must have been used by a box; a leftover answer means a
    // box the test expected never appeared.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestNetQueryObject::successUnderDialog()
{
    // No steps are scripted, so the query does nothing by itself; the dialog handler below drives
    // connect, progress and success by hand.
    auto* query = new FakeQuery;
    auto* runner = new NetQueryObject(window);
    QPointer<FakeQuery> queryAlive(query);
    QPointer<NetQueryObject> runnerAlive(runner);
    QSignalSpy finished(runner, &NetQueryObject::finished);
    QSignalSpy cancelled(runner, &NetQueryObject::cancelled);

    bool checked = false;
    // Runs once the progress dialog is shown, while run() is still blocked in it. A failed
    // QCOMPARE inside only returns from the lambda, so the check of checked after run() proves the
    // handler got to its end.
    testmodal::whenShown<ProgressDialog>([&](ProgressDialog* dialog) {
        QCOMPARE(dialog->labelText(), QStringLiteral("Подключение к ККТ..."));
        QVERIFY(dialog->findChild<QPushButton*>());
        // A maximum of 0 keeps the bar in busy mode with no percentage until the first progress
        // report sets a real maximum.
        QCOMPARE(dialog->maximum(), 0);
        QVERIFY(!dialog->bar->isTextVisible());

        query->emitConnected();
        QCOMPARE(dialog->labelText(), QStringLiteral("Обмен данными..."));

        // The maximum comes from the first report; later maxima move only the value.
        query->emitProgress(3, 40);
        QCOMPARE(dialog->maximum(), 40);
        QCOMPARE(dialog->value(), 3);
        QVERIFY(dialog->bar->isTextVisible());
        QCOMPARE(dialog->bar->alignment(), Qt::AlignCenter);

        // 100 % is not the end: the dialog stays up and keeps its value.
        query->emitProgress(40, 40);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->value(), 40);
        // The value may drop from 40 to 5; the dialog shows it as given and is still up.
        query->emitProgress(5, 99);
        QCOMPARE(dialog->maximum(), 40);
        QCOMPARE(dialog->value(), 5);
        QVERIFY(dialog->isVisible());
        QCOMPARE(finished.count(), 0);

        // Ending the query is what releases the dialog's wait and lets run() return.
        query->succeed(R"({"fd_mode":1})");
        checked = true;
    });
    // The title becomes the title of any box the run shows, and the last argument gives the dialog
    // its cancel button; notCancelableWaitsForEnd passes false and finds no button.
    runner->run(query, window, QStringLiteral("Загрузка из ККТ"), true);

    QVERIFY(checked);
    QCOMPARE(finished.count(), 1);
    // The reply bytes reach finished exactly as the query delivered them.
    QCOMPARE(finished.at(0).at(0).toByteArray(), QByteArray(R"({"fd_mode":1})"));
    QCOMPARE(cancelled.count(), 0);
    // A normal end does not call stop on the query.
    QCOMPARE(query->stopCalls, 0);
    QVERIFY(MessageBox::shown().isEmpty());
    // Deletion is deferred, so QTRY_VERIFY keeps processing events until both pointers are null.
    QTRY_VERIFY(queryAlive.isNull());
    QTRY_VERIFY(runnerAlive.isNull());
}

void TestNetQueryObject::errorBox_data()
{
    // Each error code 1 to 4 is matched with the box text the runner shows for it; windowlessError
    // shows that NetQuery::NoData is code 4 and gives the same text as the last row.
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::newRow("network") << 1 << QStringLiteral("Ошибка сети");
    QTest::newRow("protocol") << 2 << QStringLiteral("Ошибка протокола передачи данных");
    QTest::newRow("operation") << 3 << QStringLiteral("Ошибка выполнения операции");
    QTest::newRow("no data") << 4 << QStringLiteral("Нет данных");
}

void TestNetQueryObject::errorBox()
{
    QFETCH(int, code);
    QFETCH(QString, text);
    auto* query = new FakeQuery;
    // The query connects and then fails with the row's code, with no dialog handler involved.
    query->connectStep()->failStep(code);
    auto* runner = new NetQueryObject(window);
    QPointer<NetQueryObject> runnerAlive(runner);
    QSignalSpy finished(runner, &NetQueryObject::finished);
    QSignalSpy error(runner, &NetQueryObject::error);

    // The critical box is modal, and this queued answer closes it without user input.
    MessageBox::answerNext(QMessageBox::Ok);
    runner->run(query, window, QStringLiteral("Выгрузка в ККТ"), false);

    const auto shown = MessageBox::shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, QMessageBox::Critical);
    QCOMPARE(shown[0].title, QStringLiteral("Выгрузка в ККТ"));
    QCOMPARE(shown[0].text, text);
    QCOMPARE(shown[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(finished.count(), 0);
    // With a window, the failure is reported by the box alone: neither finished nor error is
    // emitted.
    QCOMPARE(error.count(), 0);
    // The runner deletes itself after a failure as well.
    QTRY_VERIFY(runnerAlive.isNull());
}

void TestNetQueryObject::emptyReply()
{
    auto* query = new FakeQuery;
    // Success with no body: finished still fires once and carries an empty byte array.
    query->succeedStep();
    auto* runner = new NetQueryObject(window);
    QSignalSpy finished(runner, &NetQueryObject::finished);
    runner->run(query, window, QStringLiteral("Запись"), true);
    QCOMPARE(finished.count(), 1);
    QVERIFY(finished.at(0).at(0).toByteArray().isEmpty());
}

void TestNetQueryObject::cancelStopsQuery_data()
{
    QTest::addColumn<bool>("byEscape");
    QTest::newRow("cancel button") << false;
    QTest::newRow("escape key") << true;
}

void TestNetQueryObject::cancelStopsQuery()
{
    QFETCH(bool, byEscape);
    auto* query = new FakeQuery;
    query->connectStep(); // and then nothing: the device keeps the query waiting
    auto* runner = new NetQueryObject(window);
    QPointer<FakeQuery> queryAlive(query);
    QPointer<NetQueryObject> runnerAlive(runner);
    QSignalSpy finished(runner, &NetQueryObject::finished);
    QSignalSpy cancelled(runner, &NetQueryObject::cancelled);

    // Both ways of cancelling must lead to the same end: one stop call, one cancelled signal and
    // one warning box.
    testmodal::whenShown<ProgressDialog>([&](ProgressDialog* dialog) {
        if (byEscape)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->findChild<QPushButton*>()->click();
    });
    // Used by the warning box shown after the cancel.
    MessageBox::answerNext(QMessageBox::Ok);
    runner->run(query, window, QStringLiteral("Закрытие смены"), true);

    // After stop, the query reaches its ended state, so it can be deleted with the runner.
    QCOMPARE(query->stopCalls, 1);
    QVERIFY(query->isEnded());
    // A cancel emits cancelled in place of finished.
    QCOMPARE(cancelled.count(), 1);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Закрытие смены"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Операция прервана"));
    QTRY_VERIFY(queryAlive.isNull());
    QTRY_VERIFY(runnerAlive.isNull());
}

void TestNetQueryObject::notCancelableWaitsForEnd()
{
    auto* query = new FakeQuery;
    auto* runner = new NetQueryObject(window);
    QSignalSpy finished(runner, &NetQueryObject::finished);
    int shownTimes = 0;

    // Each whenShown handler serves one showing of the dialog. After Escape and after close() the
    // runner shows the dialog again, and the nested handler waits for that showing. A count of 3
    // proves that both attempts brought the dialog back.
    testmodal::whenShown<ProgressDialog>([&](ProgressDialog* dialog) {
        ++shownTimes;
        QVERIFY(!dialog->findChild<QPushButton*>());
        // Neither Escape nor the window's close command ends the wait or the query.
        QTest::keyClick(dialog, Qt::Key_Escape);
        testmodal::whenShown<ProgressDialog>([&](ProgressDialog* again) {
            ++shownTimes;
            again->close();
            testmodal::whenShown<ProgressDialog>([&](ProgressDialog*) {
                ++shownTimes;
                // Only the query's own end releases the wait.
                query->succeed(R"({"ok":true})");
            });
        });
    });
    runner->run(query, window, QStringLiteral("Регистрация"), false);

    QCOMPARE(shownTimes, 3);
    // Without a cancel button, the query is never stopped.
    QCOMPARE(query->stopCalls, 0);
    QCOMPARE(finished.count(), 1);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestNetQueryObject::windowless()
{
    auto* query = new FakeQuery;
    // The steps play out from the event loop after run() has returned: connect, two progress
    // reports, then success with a body.
    query->connectStep()->progressStep(1, 2)->progressStep(2, 2)->succeedStep(R"({"data":"AA=="})");
    auto* runner = new NetQueryObject(window);
    QPointer<FakeQuery> queryAlive(query);
    QPointer<NetQueryObject> runnerAlive(runner);
    QSignalSpy connected(runner, &NetQueryObject::connected);
    QSignalSpy updated(runner, &NetQueryObject::updated);
    QSignalSpy finished(runner, &NetQueryObject::finished);
    QSignalSpy error(runner, &NetQueryObject::error);

    // With no window there is no dialog and no box; the results arrive only as signals.
    runner->run(query);
    QCOMPARE(query->runCalls, 1);
    QCOMPARE(finished.count(), 0); // returns at once

    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).toByteArray(), QByteArray(R"({"data":"AA=="})"));
    QCOMPARE(connected.count(), 1);
    // updated fires once per progress report with (value, maximum); the second report is (2, 2).
    QCOMPARE(updated.count(), 2);
    QCOMPARE(updated.at(1).at(0).toInt(), 2);
    QCOMPARE(updated.at(1).at(1).toInt(), 2);
    QCOMPARE(error.count(), 0);
    QVERIFY(MessageBox::shown().isEmpty());
    QTRY_VERIFY(queryAlive.isNull());
    QTRY_VERIFY(runnerAlive.isNull());
}

void TestNetQueryObject::windowlessError()
{
    auto* query = new FakeQuery;
    // The query fails at once, before any connect step.
    query->failStep(NetQuery::NoData);
    auto* runner = new NetQueryObject(window);
    QSignalSpy finished(runner, &NetQueryObject::finished);
    QSignalSpy error(runner, &NetQueryObject::error);
    runner->run(query);
    // Without a window, a failure becomes error(code, text) carrying the same text the box would
    // show.
    QTRY_COMPARE(error.count(), 1);
    QCOMPARE(error.at(0).at(0).toInt(), 4);
    QCOMPARE(error.at(0).at(1).toString(), QStringLiteral("Нет данных"));
    QCOMPARE(finished.count(), 0);
    // A windowless failure shows no box.
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestNetQueryObject::fakeRegister()
{
    // FakeRegister answers over a real socket; start() must return nonzero for the rest of the
    // test to mean anything.
    FakeRegister device;
    QVERIFY(device.start() != 0);
    NetController controller;
    // Points the controller at the fake device's address.
    controller.setDevice(device.address(), QStringLiteral("0001"));

    // A state reply read through the real query and the real socket.
    device.enqueue(NetQueryGetState::Command, FakeReply::ok(faketlv::u8(26, 2) + faketlv::u8(27, 4)));
    auto* runner = new NetQueryObject(window);
    QSignalSpy finished(runner, &NetQueryObject::finished);
    // getState() builds a real query, which the runner takes over and runs under the dialog.
    runner->run(controller.getState(), window, QStringLiteral("Чтение состояния"), true);
    QCOMPARE(finished.count(), 1);
    const QByteArray state = finished.at(0).at(0).toByteArray();
    // On failure, VERIFY2 prints the whole reply.
    QVERIFY2(state.contains("\"taxcode\":4"), state.constData());
    QVERIFY(MessageBox::shown().isEmpty());

    // The device drops the connection: one network error box.
    device.enqueue(NetQueryGetState::Command, FakeReply::make(FakeReply::Close));
    // The first runner deletes itself after its run, so the second run needs a new one.
    runner = new NetQueryObject(window);
    QSignalSpy failed(runner, &NetQueryObject::finished);
    MessageBox::answerNext(QMessageBox::Ok);
    runner->run(controller.getState(), window, QStringLiteral("Чтение состояния"), true);
    // A dropped connection gives the network error text, the same text as code 1 in errorBox.
    QCOMPARE(failed.count(), 0);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка сети"));
}

VELMORA_TEST_GUI_MAIN(TestNetQueryObject)
#include "tst_netqueryobject.moc"
