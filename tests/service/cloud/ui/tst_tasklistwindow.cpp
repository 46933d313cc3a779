/*
 * Drives TaskListWindow against a FakeCloudServer with the clock fixed. It checks that the window
 * fetches one device's task list with a single PATCH, filters rows locally by state check boxes
 * and a date range, cancels a single task through a row link and all tasks after a confirmation,
 * and reports failures through MessageBox. Before each test, init resets the server and the
 * scripted message boxes and reinstalls a handler serving the seven-task list, so every test
 * starts with exactly one request once showTasks runs. The helpers read ids from the view's
 * filtered model and look up toolbar actions by their exact text.
 */
#include "cloud/ui/actiontableview.h"
#include "cloud/ui/cloudtasklist.h"
#include "cloud/ui/cloudtasklistmodel.h"
#include "cloud/ui/tasklistwindow.h"
#include "cloudtasktest.h"
#include "core/clock.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QSignalSpy>
#include <QToolBar>
#include <QtTest>

using namespace cloudtest;

class TestTaskListWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void layout();
    void showFetchesAndFilters();
    void stateBoxesRefilterWithoutRequest();
    void dateRange();
    void linkCancelsAtOnce();
    void badLinkTargetsAreIgnored_data();
    void badLinkTargetsAreIgnored();
    void cancelAllAsksFirst();
    void failedRefreshKeepsRows();
    void failedCancelDoesNotRefresh();
    void unreadableListIsReported();
    void closeHides();

private:
    // The ids shown, in view order.
    static QList<qint64> shownIds(const TaskListWindow& window);
    // Returns the first toolbar action whose text matches exactly, or null when none does.
    static QAction* action(const TaskListWindow& window, const QString& text);
    void serveList(const QByteArray& tasks);

    // One server is shared by every test function; initTestCase binds it once through useServer,
    // and init clears it before each test.
    FakeCloudServer server;
};

namespace {

// Tasks 11 to 13 are in states that have not finished, and 14 to 16 each carry one finished state.
// Both timestamps of task 17 fall on the day before the fixed clock's day. With the default
// filters only 11, 12 and 13 are shown.
const QByteArray Tasks = list({
    task(11, "raw_config_read", "created", ts("2026-12-10", 9), ts("2026-12-10", 9)),
    task(12, "raw_config_write", "ready", ts("2026-12-10", 9), ts("2026-12-10", 10)),
    task(13, "raw_get_state", "started", ts("2026-12-10", 9), ts("2026-12-10", 11)),
    task(14, "raw_get_state", "completed", ts("2026-12-10", 8), ts("2026-12-10", 9)),
    task(15, "raw_registration", "failed", ts("2026-12-10", 8), ts("2026-12-10", 9)),
    task(16, "raw_reg_write", "cancelled", ts("2026-12-10", 8), ts("2026-12-10", 9)),
    task(17, "raw_config_read", "ready", ts("2026-12-09", 8), ts("2026-12-09", 9)),
});

} // namespace

void TestTaskListWindow::initTestCase()
{
    QVERIFY(useServer(server));
    // A fixed clock makes both date edits start on the same known day and keeps the date filter
    // deterministic; cleanupTestCase restores the real clock.
    Clock::setFixed(QDateTime(QDate(2026, 12, 10), QTime(12, 0), Qt::UTC));
}

void TestTaskListWindow::cleanupTestCase()
{
    Clock::reset();
}

void TestTaskListWindow::init()
{
    server.clear();
    MessageBox::clear();
    // Each test gets the default list; unreadableListIsReported replaces it by calling serveList
    // again before it creates its window.
    serveList(Tasks);
}

void TestTaskListWindow::serveList(const QByteArray& tasks)
{
    // The lambda captures the list by value, so the handler stays valid after the argument is
    // gone. Every other path, cancel and cancel_all_tasks included, gets an empty success, and
    // that is why the cancel tests see a refresh follow.
    server.setHandler([tasks](const FakeCloudRequest& r) {
        if (r.path.endsWith("/get_tasks"))
            return FakeCloudAnswer::ok(tasks);
        return FakeCloudAnswer::ok();
    });
}

QList<qint64> TestTaskListWindow::shownIds(const TaskListWindow& window)
{
    QList<qint64> ids;
    // The view's model is the filtered one, so the ids reflect the state and date filters.
    // taskModel() keeps every fetched row: 7 rows against 3 shown.
    const QAbstractItemModel* model = window.view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        ids.append(model->index(row, 0).data().toLongLong());
    return ids;
}

QAction* TestTaskListWindow::action(const TaskListWindow& window, const QString& text)
{
    for (QAction* a : window.findChild<QToolBar*>()->actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

void TestTaskListWindow::layout()
{
    TaskListWindow window;
    // Before showTasks the window is hidden, targets device 0 and has sent nothing.
    QVERIFY(!window.isVisible());
    QCOMPARE(window.windowTitle(), QString("Список задач"));
    QCOMPARE(window.size(), QSize(640, 480));
    QCOMPARE(window.deviceId(), qint64(0));
    QCOMPARE(server.requests().size(), 0);

    auto* toolBar = window.findChild<QToolBar*>();
    QVERIFY(toolBar);
    QCOMPARE(toolBar->iconSize(), QSize(40, 40));
    QVERIFY(!toolBar->isMovable());
    QVERIFY(!toolBar->isFloatable());
    QVERIFY(!toolBar->toggleViewAction()->isVisible());
    const QList<QAction*> actions = toolBar->actions();
    QCOMPARE(actions.size(), 3);
    QCOMPARE(actions[0]->text(), QString("Обновить"));
    QVERIFY(actions[1]->isSeparator());
    QCOMPARE(actions[2]->text(), QString("Снять все задачи"));
    QVERIFY(!actions[0]->icon().isNull());
    QVERIFY(!actions[2]->icon().isNull());

    const QList<QCheckBox*> boxes = window.findChildren<QCheckBox*>();
    QCOMPARE(boxes.size(), 3);
    QCOMPARE(boxes[0]->text(), QString("завершенные"));
    QCOMPARE(boxes[1]->text(), QString("с ошибкой"));
    QCOMPARE(boxes[2]->text(), QString("отмененные"));
    // Both date edits default to the fixed clock's day, which is why only the last day's tasks are
    // shown at first.
    for (QDateEdit* edit : window.findChildren<QDateEdit*>())
        QCOMPARE(edit->date(), QDate(2026, 12, 10));
    // Sorting is off, so view order is the order the server returned.
    QVERIFY(!window.view()->isSortingEnabled());
}

void TestTaskListWindow::showFetchesAndFilters()
{
    TaskListWindow window;
    window.showTasks(77);
    QVERIFY(window.isVisible());
    QCOMPARE(window.deviceId(), qint64(77));
    const FakeCloudRequest request = server.lastRequest();
    QCOMPARE(request.verb, QByteArray("PATCH"));
    QCOMPARE(request.path, QString("/api/kkt/77/get_tasks"));
    // The empty task_state list asks for every state at once. State filtering is then done on the
    // client, and stateBoxesRefilterWithoutRequest relies on that.
    QCOMPARE(request.body, QByteArray(R"({"task_state":[]})"));
    QCOMPARE(window.taskModel()->rowCount(), 7);
    QCOMPARE(shownIds(window), (QList<qint64>{11, 12, 13}));
    // Links only for the tasks that have not started.
    const QAbstractItemModel* shown = window.view()->model();
    // Column 5 carries a link whose href is the task id, but only for created and ready tasks; the
    // started task 13 gets an empty cell.
    QVERIFY(shown->index(0, 5).data().toString().contains("href=\"11\""));
    QVERIFY(shown->index(1, 5).data().toString().contains("href=\"12\""));
    QCOMPARE(shown->index(2, 5).data().toString(), QString());

    action(window, "Обновить")->trigger();
    // Refresh repeats the same PATCH; countOf counts the requests that match the "VERB path"
    // string.
    QCOMPARE(countOf(server, "PATCH /api/kkt/77/get_tasks"), 2);
}

void TestTaskListWindow::stateBoxesRefilterWithoutRequest()
{
    TaskListWindow window;
    window.showTasks(77);
    const QList<QCheckBox*> boxes = window.findChildren<QCheckBox*>();
    // Each box shows one finished state. Box 0 adds 14 (completed), boxes 1 and 2 add 15 and 16,
    // and a second click on box 0 removes 14 again, all without a new request.
    QTest::mouseClick(boxes[0], Qt::LeftButton);
    QCOMPARE(shownIds(window), (QList<qint64>{11, 12, 13, 14}));
    QTest::mouseClick(boxes[1], Qt::LeftButton);
    QTest::mouseClick(boxes[2], Qt::LeftButton);
    QCOMPARE(shownIds(window), (QList<qint64>{11, 12, 13, 14, 15, 16}));
    QTest::mouseClick(boxes[0], Qt::LeftButton);
    QCOMPARE(shownIds(window), (QList<qint64>{11, 12, 13, 15, 16}));
    QCOMPARE(server.requests().size(), 1);
}

void TestTaskListWindow::dateRange()
{
    TaskListWindow window;
    window.showTasks(77);
    const QList<QDateEdit*> edits = window.findChildren<QDateEdit*>();
    QCOMPARE(edits.size(), 2);
    // Moving the start one day earlier brings in task 17, which is not finished and so passes the
    // state filter.
    edits[0]->setDate(QDate(2026, 12, 9));
    QCOMPARE(shownIds(window), (QList<qint64>{11, 12, 13, 17}));
    // A start after the end leaves nothing, without a warning.
    edits[0]->setDate(QDate(2026, 12, 11));
    QCOMPARE(shownIds(window), QList<qint64>{});
    QCOMPARE(MessageBox::shown().size(), 0);
    QCOMPARE(server.requests().size(), 1);
}

void TestTaskListWindow::linkCancelsAtOnce()
{
    TaskListWindow window;
    window.showTasks(77);
    // The window must be exposed so that linkPoint can map row 1's link (task 12) to viewport
    // coordinates; a negative x means no link was found.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ActionTableView* view = window.view();
    const QPoint pos = linkPoint(view, view->model()->index(1, 5));
    QVERIFY(pos.x() >= 0);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, pos);
    // QTRY waits because the cancel and the refresh it triggers complete asynchronously. The next
    // checks fix the order as fetch, cancel, fetch, and the cancel body as an empty JSON object.
    QTRY_COMPARE(countOf(server, "PATCH /api/kkt/77/get_tasks"), 2);
    const QStringList requests = seen(server);
    QCOMPARE(requests,
             (QStringList{"PATCH /api/kkt/77/get_tasks", "PATCH /api/task/12/cancel", "PATCH /api/kkt/77/get_tasks"}));
    QCOMPARE(server.requests().at(1).body, QByteArray("{}"));
    QCOMPARE(MessageBox::shown().size(), 0);
}

void TestTaskListWindow::badLinkTargetsAreIgnored_data()
{
    // Each row is a link target that is not a usable positive 64-bit id: zero, text, empty, or too
    // large to fit.
    QTest::addColumn<QString>("link");
    QTest::newRow("zero") << "0";
    QTest::newRow("text") << "abc";
    QTest::newRow("empty") << "";
    QTest::newRow("beyond 64 bits") << "99999999999999999999";
}

void TestTaskListWindow::badLinkTargetsAreIgnored()
{
    QFETCH(QString, link);
    TaskListWindow window;
    window.showTasks(77);
    // Emitting the signal directly skips the click. After the short wait, only the initial fetch
    // may have been sent.
    emit window.view()->linkActivated(link);
    QTest::qWait(50);
    QCOMPARE(server.requests().size(), 1);
}

void TestTaskListWindow::cancelAllAsksFirst()
{
    TaskListWindow window;
    window.showTasks(77);
    // answerNext scripts the reply to the next question, so No declines without user input and the
    // 50 ms wait confirms that nothing is sent.
    MessageBox::answerNext(QMessageBox::No);
    action(window, "Снять все задачи")->trigger();
    const MessageBox::Shown question = MessageBox::lastShown();
    QCOMPARE(question.icon, QMessageBox::Question);
    QCOMPARE(question.title, QString("Снять все задачи"));
    QCOMPARE(question.text, QString("Снять ВСЕ задачи (в том числе выполняющиеся). Вы уверены?"));
    QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    QTest::qWait(50);
    QCOMPARE(server.requests().size(), 1);

    MessageBox::answerNext(QMessageBox::Yes);
    action(window, "Снять все задачи")->trigger();
    // With Yes the window sends cancel_all_tasks with an empty body and then refreshes, so waiting
    // for the second fetch also covers the cancel.
    QTRY_COMPARE(countOf(server, "PATCH /api/kkt/77/get_tasks"), 2);
    QCOMPARE(seen(server).at(1), QString("PATCH /api/kkt/77/cancel_all_tasks"));
    QCOMPARE(server.requests().at(1).body, QByteArray("{}"));
}

void TestTaskListWindow::failedRefreshKeepsRows()
{
    TaskListWindow window;
    window.showTasks(77);
    // The enqueued 500 answers the refresh in place of the handler; the error is shown, and the
    // model keeps its 7 earlier rows.
    server.enqueue(FakeCloudAnswer::withStatus(500));
    MessageBox::answerNext(QMessageBox::Ok);
    action(window, "Обновить")->trigger();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QString("Обновление списка задач"));
    QCOMPARE(MessageBox::lastShown().text, QString("Ошибка сервера. Повторите попытку через 10 сек"));
    QCOMPARE(window.taskModel()->rowCount(), 7);
}

void TestTaskListWindow::failedCancelDoesNotRefresh()
{
    TaskListWindow window;
    window.showTasks(77);
    // A 403 with an error field: the box shows the server's error text under the window title, and
    // no refresh follows a failed cancel.
    server.enqueue(FakeCloudAnswer::withStatus(403, R"({"error":"Нет прав"})"));
    MessageBox::answerNext(QMessageBox::Ok);
    emit window.view()->linkActivated("12");
    QCOMPARE(MessageBox::lastShown().title, QString("Список задач"));
    QCOMPARE(MessageBox::lastShown().text, QString("Нет прав"));
    QTest::qWait(50);
    QCOMPARE(seen(server), (QStringList{"PATCH /api/kkt/77/get_tasks", "PATCH /api/task/12/cancel"}));
}

void TestTaskListWindow::unreadableListIsReported()
{
    // The second entry has a null id. The readable first row is still shown, and the bad-reply
    // message is reported during showTasks, which is why the answer is scripted before it.
    serveList(list({task(11, "raw_config_read", "created", ts("2026-12-10"), ts("2026-12-10")), "{\"id\":null}"}));
    TaskListWindow window;
    MessageBox::answerNext(QMessageBox::Ok);
    window.showTasks(77);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().text, cloudBadReplyText());
    QCOMPARE(shownIds(window), QList<qint64>{11});
}

void TestTaskListWindow::closeHides()
{
    // QPointer detects deletion. After deferred deletes are flushed the window still exists, so
    // close only hides it; the test then deletes it itself.
    QPointer<TaskListWindow> window = new TaskListWindow;
    window->showTasks(77);
    QVERIFY(window->close());
    QVERIFY(!window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(window);
    delete window.data();
}

VELMORA_TEST_GUI_MAIN(TestTaskListWindow)
#include "tst_tasklistwindow.moc"
