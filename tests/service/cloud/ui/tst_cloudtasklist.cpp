/*
 * Exercises the task table model, its proxy filter and the task list that picks configuration,
 * state and pending tasks out of service replies. Each test builds a JSON reply with the shared
 * list and task helpers, feeds it to setTasks, then reads back cells by role, filtered ids or
 * picked tasks. The model resets once per setTasks call and reports whether the whole reply was
 * read, keeping rows read before an unreadable item. The list keeps its state task across replies
 * unless a newer one arrives, recomputes the configuration pick and pending set each time, and
 * leaves everything untouched when a reply is unreadable.
 */
#include "cloud/ui/cloudtasklist.h"
#include "cloud/ui/cloudtasklistfiltermodel.h"
#include "cloud/ui/cloudtasklistmodel.h"
#include "cloudtasktest.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QtTest>

using namespace cloudtest;

class TestCloudTaskList : public QObject
{
    Q_OBJECT

private slots:
    void modelColumns();
    void modelHeadersAndFlags();
    void actionLinks_data();
    void actionLinks();
    void emptyReplies_data();
    void emptyReplies();
    void unreadableReplyKeepsWhatWasRead();
    void filter_data();
    void filter();
    void listPicksTasks();
    void listKeepsStateTaskAcrossReplies();
    void listWaitingWriteRules();
    void listIgnoresUnreadableReply();
};

void TestCloudTaskList::modelColumns()
{
    CloudTaskListModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The first id exceeds 32 bits, so the checks below show it is kept whole as a qint64; the
    // second task has an unknown type and no times.
    QVERIFY(model.setTasks(
        list({task(5000000000LL, "raw_config_read", "completed", ts("2026-12-01", 9), ts("2026-12-01", 10)),
              task(12, "custom_type", "ready")})));
    // One reset per setTasks call, however many rows it brings.
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 6);

    // Reads one cell; the role defaults to display, so edit-role checks pass it explicitly.
    auto at = [&](int row, int column, int role = Qt::DisplayRole) {
        return model.data(model.index(row, column), role);
    };
    QCOMPARE(at(0, 0), QVariant(qint64(5000000000LL)));
    QCOMPARE(at(0, 0, Qt::EditRole), QVariant(qint64(5000000000LL)));
    // Display gives the localized name of a known type and state, while edit gives the raw service
    // string.
    QCOMPARE(at(0, 1).toString(), QString("Загрузка конфигурации"));
    QCOMPARE(at(0, 1, Qt::EditRole).toString(), QString("raw_config_read"));
    QCOMPARE(at(0, 2).toString(), QString("выполнена"));
    QCOMPARE(at(0, 2, Qt::EditRole).toString(), QString("completed"));
    // Times are compared against cloudDateTime of the same text, so both sides go through one
    // parser.
    QCOMPARE(at(0, 3).toDateTime(), cloudDateTime(ts("2026-12-01", 9)));
    QCOMPARE(at(0, 4, Qt::EditRole).toDateTime(), cloudDateTime(ts("2026-12-01", 10)));
    // A completed task has no action; the ready task below gets a link whose href is its id.
    QCOMPARE(at(0, 5).toString(), QString());
    // An unknown type has no localized name and is shown raw.
    QCOMPARE(at(1, 1).toString(), QString("custom_type"));
    QCOMPARE(at(1, 2).toString(), QString("ожидает"));
    // A task sent without a creation time yields an invalid QDateTime, not an epoch value.
    QVERIFY(!at(1, 3).toDateTime().isValid());
    QCOMPARE(at(1, 5).toString(), QString("<a href=\"12\">Снять задачу</a>"));
    QVERIFY(!at(0, 1, Qt::ToolTipRole).isValid());
    // Column 6 is one past the last; such an index gives an invalid QVariant rather than a
    // failure.
    QVERIFY(!model.data(model.index(0, 6)).isValid());
}

void TestCloudTaskList::modelHeadersAndFlags()
{
    CloudTaskListModel model;
    const QStringList headers = {"Номер", "Тип", "Состояние", "Дата создания", "Дата модификации", "Действия"};
    for (int i = 0; i < headers.size(); ++i)
        QCOMPARE(model.headerData(i, Qt::Horizontal).toString(), headers[i]);
    // Only horizontal display-role headers for columns 0 to 5 have text; anything else is invalid.
    QVERIFY(!model.headerData(6, Qt::Horizontal).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::EditRole).isValid());
    QVERIFY(model.setTasks(list({task(1, "raw_get_state", "created")})));
    // The flags of the action column are compared as a plain int.
    QCOMPARE(int(model.flags(model.index(0, 5))), 33);
}

// Only the exact lowercase states created and ready get the cancel link; the match is
// case-sensitive, so Ready and the empty state get none.
void TestCloudTaskList::actionLinks_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("link");
    const QString link = "<a href=\"12\">Снять задачу</a>";
    QTest::newRow("created") << "created" << link;
    QTest::newRow("ready") << "ready" << link;
    for (const char* state : {"started", "completed", "failed", "cancelled", "Ready", ""})
        QTest::newRow(state) << state << QString();
}

void TestCloudTaskList::actionLinks()
{
    QFETCH(QString, state);
    QFETCH(QString, link);
    QCOMPARE(CloudTaskListModel::actionLink(12, state), link);
}

void TestCloudTaskList::emptyReplies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("empty list") << QByteArray("[]");
    QTest::newRow("null") << QByteArray("null");
}

// Both an empty array and null count as readable replies and wipe the rows of the earlier reply.
void TestCloudTaskList::emptyReplies()
{
    QFETCH(QByteArray, reply);
    CloudTaskListModel model;
    QVERIFY(model.setTasks(list({task(1, "raw_get_state", "created")})));
    QVERIFY(model.setTasks(reply));
    QCOMPARE(model.rowCount(), 0);
}

// The second item has no id, so reading stops there: task 1 is kept, task 3 is never reached, and
// setTasks returns false yet still resets once.
void TestCloudTaskList::unreadableReplyKeepsWhatWasRead()
{
    CloudTaskListModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QVERIFY(!model.setTasks(
        list({task(1, "raw_get_state", "created"), "{\"taskState\":\"ready\"}", task(3, "raw_get_state", "created")})));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(model.rowCount(), 1);
    // A non-JSON reply also returns false but clears the model, with its own reset.
    QVERIFY(!model.setTasks("<html>"));
    QCOMPARE(reset.count(), 2);
    QCOMPARE(model.rowCount(), 0);
    // An array whose item is not an object is unreadable too and leaves no rows.
    QVERIFY(!model.setTasks("[1]"));
    QCOMPARE(model.rowCount(), 0);
}

// Worked rows against the seven tasks built in filter(): the pattern is a case-insensitive regular
// expression matched anywhere in the state text, so ate picks only the two created tasks, while
// from and to bound the creation and modification dates inclusively.
void TestCloudTaskList::filter_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QList<qint64>>("shown");

    const QDate day(2026, 12, 10);
    const QString waiting = "created|ready|started";
    QTest::newRow("states only") << waiting << QDate() << QDate() << QList<qint64>{1, 2, 3, 6, 7};
    QTest::newRow("with completed") << waiting + "|completed" << QDate() << QDate() << QList<qint64>{1, 2, 3, 4, 6, 7};
    QTest::newRow("any case") << "COMPLETED" << QDate() << QDate() << QList<qint64>{4};
    QTest::newRow("anywhere in the text") << "ate" << QDate() << QDate() << QList<qint64>{1, 6};
    QTest::newRow("today, inclusive") << waiting << day << day << QList<qint64>{1, 2};
    QTest::newRow("from only") << waiting << day << QDate() << QList<qint64>{1, 2, 3};
    // With only a to bound, task 6, which has no times, still passes; with a from bound it fails,
    // because a missing creation time never meets a start date.
    QTest::newRow("to only: no modification time passes") << waiting << QDate() << day << QList<qint64>{1, 2, 6, 7};
    // A start date after the end date admits no row.
    QTest::newRow("from after to") << waiting << day.addDays(1) << day << QList<qint64>{};
}

void TestCloudTaskList::filter()
{
    QFETCH(QString, pattern);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QList<qint64>, shown);

    CloudTaskListModel model;
    // Task 1 spans the whole day from midnight to 23:59 to prove both bounds are inclusive; task 3
    // was modified the next day, task 6 has no times, and task 7 lies the day before.
    QVERIFY(model.setTasks(list({
        task(1, "raw_get_state", "created", ts("2026-12-10", 0), ts("2026-12-10", 23, 59)),
        task(2, "raw_get_state", "ready", ts("2026-12-10"), ts("2026-12-10")),
        task(3, "raw_get_state", "started", ts("2026-12-10"), ts("2026-12-11")),
        task(4, "raw_get_state", "completed", ts("2026-12-10"), ts("2026-12-10")),
        task(5, "raw_get_state", "failed", ts("2026-12-10"), ts("2026-12-10")),
        task(6, "raw_get_state", "created", QString(), QString()),
        task(7, "raw_get_state", "ready", ts("2026-12-09"), ts("2026-12-09")),
    })));
    // The filter reads state and dates from the columns named here, so they are set before the
    // source model.
    CloudTaskListFilterModel filter;
    filter.stateColumn = CloudTaskListModel::StateColumn;
    filter.fromColumn = CloudTaskListModel::CreatedColumn;
    filter.toColumn = CloudTaskListModel::ModifiedColumn;
    filter.setFilterRegExp(QRegExp(pattern, Qt::CaseInsensitive, QRegExp::RegExp));
    filter.fromDate = from;
    filter.toDate = to;
    filter.setSourceModel(&model);
    // The date bounds are plain fields, so invalidate() reruns the filter over all rows once every
    // field is in place.
    filter.invalidate();

    QList<qint64> ids;
    for (int row = 0; row < filter.rowCount(); ++row)
        ids.append(filter.data(filter.index(row, 0)).toLongLong());
    QCOMPARE(ids, shown);
}

// Pending tasks are those in created, ready or started, in reply order; the configuration pick is
// the newest completed read or write, and the state pick is the newest completed get_state task.
void TestCloudTaskList::listPicksTasks()
{
    CloudTaskList tasks;
    // Before any reply there is no configuration task.
    QVERIFY(tasks.configTask().isNull());
    QVERIFY(tasks.setTasks(list({
        task(1, "raw_config_read", "completed", {}, ts("2026-12-01", 10)),
        task(2, "raw_config_write", "completed", {}, ts("2026-12-01", 11)),
        task(3, "raw_config_read", "completed", {}, ts("2026-12-01", 11)),
        task(4, "raw_get_state", "ready"),
        task(5, "raw_registration", "started"),
        task(6, "raw_get_state", "completed", {}, ts("2026-12-01", 8)),
        task(7, "raw_get_state", "completed", {}, ts("2026-12-01", 9)),
        task(8, "raw_reg_write", "created"),
        task(9, "raw_config_read", "failed"),
    })));
    QList<qint64> pending;
    for (const CloudTaskPtr& t : tasks.pendingTasks())
        pending.append(t->id);
    // Task 4 is a waiting get_state task, so it counts as pending and is never a state candidate;
    // failed task 9 is neither.
    QCOMPARE(pending, (QList<qint64>{4, 5, 8}));
    // Equal times: the first stays.
    QCOMPARE(tasks.configTask()->id, qint64(2));
    // State tasks 6 (08:00) and 7 (09:00) are both completed; the later modification wins.
    QCOMPARE(tasks.stateTask()->id, qint64(7));
}

// The state task stays picked across replies, while the configuration pick and pending set follow
// only the latest reply.
void TestCloudTaskList::listKeepsStateTaskAcrossReplies()
{
    CloudTaskList tasks;
    QVERIFY(tasks.setTasks(
        list({task(1, "raw_config_read", "completed", {}, ts("2026-12-01")),
              task(2, "raw_get_state", "completed", {}, ts("2026-12-02")), task(3, "raw_get_state", "ready")})));
    // This reply's only state task is a day older than task 2, so task 2 stays picked.
    QVERIFY(tasks.setTasks(list({task(4, "raw_get_state", "completed", {}, ts("2026-12-01"))})));
    QCOMPARE(tasks.stateTask()->id, qint64(2));
    QVERIFY(tasks.configTask().isNull());
    QVERIFY(tasks.pendingTasks().isEmpty());
    // A newer completed state task does replace the kept one.
    QVERIFY(tasks.setTasks(list({task(5, "raw_get_state", "completed", {}, ts("2026-12-03"))})));
    QCOMPARE(tasks.stateTask()->id, qint64(5));
}

// A ready write displaces an older read, but a later ready write never displaces an earlier ready
// one.
void TestCloudTaskList::listWaitingWriteRules()
{
    CloudTaskList tasks;
    QVERIFY(tasks.setTasks(list({task(1, "raw_config_read", "completed", {}, ts("2026-12-02")),
                                 task(2, "raw_config_write", "ready", {}, ts("2026-12-01"))})));
    // The read from Dec 2 is newer than the ready write from Dec 1, so the read stays.
    QCOMPARE(tasks.configTask()->id, qint64(1));
    QVERIFY(tasks.setTasks(list({task(1, "raw_config_read", "completed", {}, ts("2026-12-01")),
                                 task(2, "raw_config_write", "ready", {}, ts("2026-12-02")),
                                 task(3, "raw_config_write", "ready", {}, ts("2026-12-03"))})));
    // Write 2 beats the older read, and write 3, though newer, cannot displace the ready write 2;
    // both ready writes are pending.
    QCOMPARE(tasks.configTask()->id, qint64(2));
    QCOMPARE(tasks.pendingTasks().size(), 2);
}

// An unreadable reply changes nothing, even the items read before the bad one.
void TestCloudTaskList::listIgnoresUnreadableReply()
{
    CloudTaskList tasks;
    QVERIFY(tasks.setTasks(
        list({task(1, "raw_config_read", "completed", {}, ts("2026-12-01")), task(2, "raw_get_state", "created")})));
    // The second item carries a text id, so the reply fails and the newer completed read 3 is not
    // taken; config stays 1 and the pending created task 2 stays.
    QVERIFY(!tasks.setTasks(list({task(3, "raw_config_read", "completed", {}, ts("2026-12-02")), "{\"id\":\"x\"}"})));
    QCOMPARE(tasks.configTask()->id, qint64(1));
    QCOMPARE(tasks.pendingTasks().size(), 1);
    QVERIFY(!tasks.setTasks("not json"));
    QCOMPARE(tasks.configTask()->id, qint64(1));
}

VELMORA_TEST_GUILESS_MAIN(TestCloudTaskList)
#include "tst_cloudtasklist.moc"
