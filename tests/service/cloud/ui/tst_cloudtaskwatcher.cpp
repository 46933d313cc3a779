/*
 * Drives the task watcher and the device status object that queues tasks for it against a fake
 * cloud server. script() installs a handler that answers each task path with a scripted sequence
 * of states, repeating the last, and 404 for unknown paths. Tests start a watch directly or
 * through addTask, then wait for the change, message and completed, failed or cancelled signals
 * and count the GET polls the server saw. They show that only changes of state are reported, a
 * final state stops the timer, answers arriving after a stop or for an earlier watch are dropped,
 * an unreadable answer costs just one poll, and no new poll starts while one is in flight.
 */
#include "cloud/ui/cloudtaskwatcher.h"
#include "cloud/ui/devicecloudstatus.h"
#include "cloudtasktest.h"
#include "testenv.h"

#include <QAtomicInt>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using namespace cloudtest;

class TestCloudTaskWatcher : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void firstAnswerIsReported();
    void sameStateIsNotReportedAgain();
    void startedToCompleted();
    void finalStates_data();
    void finalStates();
    void stopWhileIdle();
    void bigTaskIdInPath();
    void answersAfterStopAreIgnored();
    void answerOfAnEarlierWatchIsIgnored();
    void unreadableAnswerIsAFailedPoll_data();
    void unreadableAnswerIsAFailedPoll();
    void queueIsWatchedInOrder();
    void onePollAtATime();

private:
    // Answers the polls of each task with its states in turn, the last one again and again.
    void script(const QMap<QString, QList<FakeCloudAnswer>>& answers);

    // One fake server for the whole case, bound in initTestCase and cleared before each test.
    FakeCloudServer server;
};

void TestCloudTaskWatcher::initTestCase()
{
    QVERIFY(useServer(server));
}

void TestCloudTaskWatcher::init()
{
    // Each test starts with no scripted handler, no recorded requests and the default transfer
    // time-out, since onePollAtATime lowers the time-out.
    server.clear();
    CloudController::instance()->setTransferTimeout(CloudController::DefaultTransferTimeout);
}

void TestCloudTaskWatcher::script(const QMap<QString, QList<FakeCloudAnswer>>& answers)
{
    // The poll counter and its mutex are held by shared_ptr so every copy of the handler shares
    // one counter; the mutex guards it against overlapping handler calls.
    auto polls = std::make_shared<QMap<QString, int>>();
    auto mutex = std::make_shared<QMutex>();
    server.setHandler([answers, polls, mutex](const FakeCloudRequest& r) {
        QMutexLocker lock(mutex.get());
        const QList<FakeCloudAnswer> list = answers.value(r.path);
        // A path with no script gets a 404 with a JSON error body.
        if (list.isEmpty())
            return FakeCloudAnswer::withStatus(404, R"({"error":"no such task"})");
        // Counts polls per path; with three scripted answers, polls 0, 1 and 2 get each in turn
        // and poll 5 gets the last, because qMin(5, 2) is 2.
        const int n = (*polls)[r.path]++;
        return list.at(qMin(n, list.size() - 1));
    });
}

// Wraps one task JSON in a successful answer.
static FakeCloudAnswer state(qint64 id, const char* type, const char* taskState)
{
    return FakeCloudAnswer::ok(task(id, type, taskState));
}

// addTask with nothing watched starts polling at once; the first answer is reported even though no
// state was known before it.
void TestCloudTaskWatcher::firstAnswerIsReported()
{
    script({{"/api/task/5", {state(5, "raw_config_read", "created")}}});
    DeviceCloudStatus status;
    QSignalSpy messages(&status, QOverload<const QString&, int>::of(&DeviceCloudStatus::showMessage));
    status.addTask(5);
    QTRY_COMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QString("Загрузка конфигурации создана"));
    // The second message argument is 0 for this report.
    QCOMPARE(messages.at(0).at(1).toInt(), 0);
    // Created is not final, so the timer keeps running and the task stays watched.
    QVERIFY(status.watcher()->timerId() != 0);
    QCOMPARE(status.watcher()->watchedTask()->id, qint64(5));
    const FakeCloudRequest poll = server.lastRequest();
    QCOMPARE(poll.verb, QByteArray("GET"));
    // Polls are plain GETs carrying Basic authorization.
    QVERIFY(poll.header("Authorization").startsWith("Basic "));
}

void TestCloudTaskWatcher::sameStateIsNotReportedAgain()
{
    script({{"/api/task/6", {state(6, "raw_get_state", "ready")}}});
    CloudTaskWatcher watcher;
    QSignalSpy changes(&watcher, &CloudTaskWatcher::changeState);
    watcher.startWatch(6, 20);
    // With a 20 ms interval the answer ready is seen at least four times, yet reported once.
    QTRY_VERIFY(countOf(server, "GET /api/task/6") >= 4);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), QString("ready"));
}

void TestCloudTaskWatcher::startedToCompleted()
{
    // Two started answers then completed: the repeat is silent, and the completed answer ends the
    // watch.
    script({{"/api/task/42",
             {state(42, "raw_get_state", "started"), state(42, "raw_get_state", "started"),
              state(42, "raw_get_state", "completed")}}});
    DeviceCloudStatus status;
    status.pollInterval = 20;
    QSignalSpy messages(&status, QOverload<const QString&, int>::of(&DeviceCloudStatus::showMessage));
    QSignalSpy completed(&status, &DeviceCloudStatus::completedTask);
    status.addTask(42);
    QTRY_COMPARE(completed.count(), 1);
    // The completed signal carries the localized type name, the raw type and the id.
    QCOMPARE(completed.at(0).at(0).toString(), QString("Получение состояния ККТ"));
    QCOMPARE(completed.at(0).at(1).toString(), QString("raw_get_state"));
    QCOMPARE(completed.at(0).at(2).toLongLong(), 42LL);
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.at(0).at(0).toString(), QString("Получение состояния ККТ выполняется"));
    QCOMPARE(messages.at(1).at(0).toString(), QString("Получение состояния ККТ выполнена"));
    QCOMPARE(status.watcher()->timerId(), 0);
    QVERIFY(status.watcher()->watchedTask().isNull());
    const int polls = countOf(server, "GET /api/task/42");
    // Exactly three polls: the timer stops on the completed answer, so no fourth GET follows.
    QCOMPARE(polls, 3);
}

void TestCloudTaskWatcher::finalStates_data()
{
    QTest::addColumn<QByteArray>("final");
    QTest::newRow("failed") << QByteArray("failed");
    QTest::newRow("cancelled") << QByteArray("cancelled");
}

void TestCloudTaskWatcher::finalStates()
{
    QFETCH(QByteArray, final);
    // Ready first, then the final state under test.
    script({{"/api/task/7", {state(7, "raw_config_write", "ready"), state(7, "raw_config_write", final.constData())}}});
    DeviceCloudStatus status;
    status.pollInterval = 20;
    QSignalSpy failed(&status, &DeviceCloudStatus::failedTask);
    QSignalSpy cancelled(&status, &DeviceCloudStatus::cancelledTask);
    QSignalSpy completed(&status, &DeviceCloudStatus::completedTask);
    status.addTask(7);
    // Exactly one of the failed and cancelled signals fires, matching the final state, and
    // completed never does.
    QSignalSpy& ended = final == "failed" ? failed : cancelled;
    QTRY_COMPARE(ended.count(), 1);
    QCOMPARE(ended.at(0).at(0).toString(), QString("Выгрузка конфигурации"));
    QCOMPARE(failed.count() + cancelled.count(), 1);
    QCOMPARE(completed.count(), 0);
    QCOMPARE(status.watcher()->timerId(), 0);
}

// stopWatch on a watcher that never started sends nothing and leaves it idle.
void TestCloudTaskWatcher::stopWhileIdle()
{
    CloudTaskWatcher watcher;
    watcher.stopWatch();
    QCOMPARE(watcher.timerId(), 0);
    QVERIFY(watcher.watchedTask().isNull());
    QCOMPARE(server.requests().size(), 0);
}

void TestCloudTaskWatcher::bigTaskIdInPath()
{
    // The service hands out ids beyond 32 bits: the path carries the whole id.
    script({{"/api/task/4294967301", {state(4294967301LL, "raw_get_state", "created")}}});
    CloudTaskWatcher watcher;
    QSignalSpy changes(&watcher, &CloudTaskWatcher::changeState);
    // The 10 s interval exceeds the QTRY wait, so this proves the first poll goes out at once
    // rather than on the first tick.
    watcher.startWatch(4294967301LL, 10000);
    QTRY_COMPARE(changes.count(), 1);
    QCOMPARE(watcher.watchedTask()->id, 4294967301LL);
}

void TestCloudTaskWatcher::answersAfterStopAreIgnored()
{
    // The answer is held 300 ms so the watch can be stopped while the poll is in flight.
    FakeCloudAnswer slow = state(8, "raw_get_state", "completed");
    slow.delayMs = 300;
    script({{"/api/task/8", {slow}}});
    CloudTaskWatcher watcher;
    QSignalSpy changes(&watcher, &CloudTaskWatcher::changeState);
    watcher.startWatch(8, 10000);
    // Waiting for the request to reach the server makes sure the poll is really pending when
    // stopWatch runs.
    QTRY_COMPARE(server.requests().size(), 1);
    watcher.stopWatch();
    // The poll was abandoned: its answer, due after 300 ms, is never reported.
    QTest::qWait(600);
    QCOMPARE(changes.count(), 0);
    QVERIFY(watcher.watchedTask().isNull());
}

// Task 9's failed answer is delayed past the start of a watch on task 10, so it arrives for a
// watch that no longer exists.
void TestCloudTaskWatcher::answerOfAnEarlierWatchIsIgnored()
{
    FakeCloudAnswer slow = state(9, "raw_config_read", "failed");
    slow.delayMs = 300;
    script({{"/api/task/9", {slow}}, {"/api/task/10", {state(10, "raw_config_read", "started")}}});
    DeviceCloudStatus status;
    QSignalSpy messages(&status, QOverload<const QString&, int>::of(&DeviceCloudStatus::showMessage));
    QSignalSpy failed(&status, &DeviceCloudStatus::failedTask);
    status.watcher()->startWatch(9, 10000);
    QTRY_COMPARE(server.requests().size(), 1);
    status.watcher()->startWatch(10, 10000);
    QTRY_COMPARE(messages.count(), 1);
    // Long enough for the delayed failed answer to land; it must neither add a message nor fire
    // failed.
    QTest::qWait(600);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.at(0).at(0).toString(), QString("Загрузка конфигурации выполняется"));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(status.watcher()->watchedTask()->id, qint64(10));
}

// Three kinds of bad first answer: non-JSON text, JSON without an id, and a server error.
void TestCloudTaskWatcher::unreadableAnswerIsAFailedPoll_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("not JSON") << 200 << QByteArray("<html>");
    QTest::newRow("no id") << 200 << QByteArray(R"({"taskState":"ready"})");
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"x"})");
}

void TestCloudTaskWatcher::unreadableAnswerIsAFailedPoll()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    // The second scripted answer is a normal started state, reached on the next poll.
    script({{"/api/task/11", {FakeCloudAnswer::withStatus(status, body), state(11, "raw_registration", "started")}}});
    CloudTaskWatcher watcher;
    QSignalSpy changes(&watcher, &CloudTaskWatcher::changeState);
    watcher.startWatch(11, 20);
    // The next tick polls the same task, though nothing of it has been read yet.
    QTRY_COMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toString(), QString("started"));
    QVERIFY(countOf(server, "GET /api/task/11") >= 2);
}

// Only the first added task is watched at once; later ones wait in the queue until the watched
// task ends.
void TestCloudTaskWatcher::queueIsWatchedInOrder()
{
    script({{"/api/task/1", {state(1, "raw_config_read", "started"), state(1, "raw_config_read", "completed")}},
            {"/api/task/2", {state(2, "raw_get_state", "created")}}});
    DeviceCloudStatus status;
    status.pollInterval = 20;
    QSignalSpy completed(&status, &DeviceCloudStatus::completedTask);
    QSignalSpy messages(&status, QOverload<const QString&, int>::of(&DeviceCloudStatus::showMessage));
    status.addTask(1);
    status.addTask(2);
    // Task 1 is being watched, so only task 2 is queued.
    QCOMPARE(status.queuedTasks(), QVector<qint64>{2});
    // watchNext declines while a task is still watched, and again below once the queue is empty.
    QVERIFY(!status.watchNext());
    QTRY_COMPARE(completed.count(), 1);
    // The end of the first task takes the next one.
    QTRY_COMPARE(messages.count(), 3);
    // The three messages are task 1 started, task 1 completed, and task 2 created.
    QCOMPARE(messages.at(2).at(0).toString(), QString("Получение состояния ККТ создана"));
    QVERIFY(status.queuedTasks().isEmpty());
    QVERIFY(!status.watchNext());
    const QStringList polls = seen(server);
    QVERIFY(polls.indexOf("GET /api/task/1") < polls.indexOf("GET /api/task/2"));
}

void TestCloudTaskWatcher::onePollAtATime()
{
    // A server that takes every poll and answers none: ticks come far faster than polls end.
    server.setHandler([](const FakeCloudRequest&) {
        FakeCloudAnswer never;
        never.silent = true;
        return never;
    });
    // 400 ms time-out against 20 ms ticks.
    CloudController::instance()->setTransferTimeout(400);
    CloudTaskWatcher watcher;
    QSignalSpy changes(&watcher, &CloudTaskWatcher::changeState);
    QElapsedTimer clock;
    clock.start();
    watcher.startWatch(12, 20);
    QTRY_COMPARE(server.requests().size(), 1);
    // A dozen ticks later the one poll is still the only one.
    QTest::qWait(250);
    QCOMPARE(server.requests().size(), 1);
    // Its time-out ends it; the next tick polls again.
    QTRY_COMPARE(server.requests().size(), 2);
    // The second poll can only follow the time-out of the first; 380 leaves a little margin for
    // timer jitter.
    QVERIFY(clock.elapsed() >= 380);
    QCOMPARE(changes.count(), 0);
    // A poll that times out is no change, and the timer keeps running.
    QVERIFY(watcher.timerId() != 0);
}

VELMORA_TEST_GUILESS_MAIN(TestCloudTaskWatcher)
#include "tst_cloudtaskwatcher.moc"
