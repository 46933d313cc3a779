/*
 * Tests CloudTask::fromReply on task objects from the server, covering the id, the text fields and
 * the optional timestamps. Other checks cover the refusal of malformed replies and the helpers
 * that title task types and states and tell which states are final. fromReply throws a nlohmann
 * exception for each reply it refuses. read on a bad object leaves the record as it was, even when
 * some fields in that object are valid.
 */
#include "cloud/cloudtask.h"
#include "testenv.h"

#include <QtTest>

class TestCloudTask : public QObject
{
    Q_OBJECT

private slots:
    void readTask();
    void badTasks_data();
    void badTasks();
    void titles_data();
    void titles();
};

void TestCloudTask::readTask()
{
    // Missing timestamps give invalid QDateTime values, not defaults.
    const CloudTask plain = CloudTask::fromReply(R"({"id":7,"taskType":"raw_get_state","taskState":"ready"})");
    QCOMPARE(plain.id, qint64(7));
    QCOMPARE(plain.taskType, QString("raw_get_state"));
    QCOMPARE(plain.taskState, QString("ready"));
    QVERIFY(!plain.createdTs.isValid());
    QVERIFY(!plain.modifiedTs.isValid());
    QCOMPARE(cloudTaskTypeTitle(plain), QString("Получение состояния ККТ"));
    // Only the exact text "ready" gets this title, and titles() shows it is not a final state.
    QCOMPARE(cloudTaskStateTitle(plain.taskState), QString("ожидает"));

    // A fractional id is truncated, a null type reads as empty, and unknown keys such as "extra"
    // are ignored.
    const CloudTask full = CloudTask::fromReply(R"({"id":7.9,"taskType":null,
        "taskState":"completed","createdTs":"2023-05-06T07:08:09.100200+03:00",
        "modifiedTs":"2023-05-06T07:08:10.999999Z","extra":[1]})");
    QCOMPARE(full.id, qint64(7));
    QCOMPARE(full.taskType, QString());
    QCOMPARE(cloudTaskTypeTitle(full), QString());
    // The offset is applied, so 07:08:09 at +03:00 equals 04:08:09 UTC, and the fraction is cut to
    // milliseconds: 100200 microseconds give 100.
    QCOMPARE(full.createdTs, QDateTime(QDate(2023, 5, 6), QTime(4, 8, 9, 100), Qt::UTC));
    // The parsed value keeps the sender's offset and is not converted to UTC.
    QCOMPARE(full.createdTs.offsetFromUtc(), 3 * 3600);
    // 999999 microseconds truncate to 999 ms rather than rounding up to the next second.
    QCOMPARE(full.modifiedTs, QDateTime(QDate(2023, 5, 6), QTime(7, 8, 10, 999), Qt::UTC));
    QVERIFY(cloudTaskStateIsFinal(full.taskState));

    const CloudTask big = CloudTask::fromReply(R"({"id":5000000000})");
    QCOMPARE(big.id, qint64(5000000000LL));
}

void TestCloudTask::badTasks_data()
{
    QTest::addColumn<QByteArray>("reply");
    // Every row must make fromReply throw: bad or empty text, a non-object, a missing or
    // non-numeric id, or a non-string type or time.
    QTest::newRow("not JSON") << QByteArray("<html>");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("array") << QByteArray(R"([{"id":1}])");
    QTest::newRow("no id") << QByteArray(R"({"taskType":"raw_get_state"})");
    QTest::newRow("text id") << QByteArray(R"({"id":"1"})");
    QTest::newRow("boolean id") << QByteArray(R"({"id":true})");
    QTest::newRow("numeric type") << QByteArray(R"({"id":1,"taskType":3})");
    QTest::newRow("numeric time") << QByteArray(R"({"id":1,"createdTs":3})");
}

void TestCloudTask::badTasks()
{
    QFETCH(QByteArray, reply);
    CloudTask task;
    // Preset values show whether read changed the record.
    task.id = 99;
    task.taskType = "kept";
    bool raised = false;
    try {
        task = CloudTask::fromReply(reply);
    } catch (const nlohmann::json::exception&) {
        raised = true;
    }
    QVERIFY(raised);
    // A bad task object changes nothing of a record read into.
    try {
        // Parsing with exceptions off gives a discarded value for bad text instead of throwing;
        // any exception read raises is ignored, since only the fields are checked.
        task.read(nlohmann::json::parse(reply.toStdString(), nullptr, false));
    } catch (const nlohmann::json::exception&) {
    }
    // Rows with a valid id but a bad later field must still keep 99, so read assigns nothing
    // unless the whole object passes.
    QCOMPARE(task.id, qint64(99));
    QCOMPARE(task.taskType, QString("kept"));
}

void TestCloudTask::titles_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("typeTitle");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("stateTitle");
    QTest::addColumn<bool>("final");
    QTest::newRow("config read") << "raw_config_read"
                                 << "Загрузка конфигурации"
                                 << "created"
                                 << "создана" << false;
    QTest::newRow("config write") << "raw_config_write"
                                  << "Выгрузка конфигурации"
                                  << "started"
                                  << "выполняется" << false;
    QTest::newRow("registration") << "raw_registration"
                                  << "Регистрация ККТ"
                                  << "failed"
                                  << "провалена" << true;
    QTest::newRow("reg write") << "raw_reg_write"
                               << "Редактирование регистрационных данных"
                               << "cancelled"
                               << "отменена" << true;
    QTest::newRow("state") << "raw_get_state"
                           << "Получение состояния ККТ"
                           << "completed"
                           << "выполнена" << true;
    // Matching is case sensitive; unmatched types and states are shown as given and are not final.
    QTest::newRow("case differs") << "RAW_GET_STATE"
                                  << "RAW_GET_STATE"
                                  << "Ready"
                                  << "Ready" << false;
    QTest::newRow("unknown") << "firmware"
                             << "firmware"
                             << "paused"
                             << "paused" << false;
}

void TestCloudTask::titles()
{
    QFETCH(QString, type);
    QFETCH(QString, typeTitle);
    QFETCH(QString, state);
    QFETCH(QString, stateTitle);
    QFETCH(bool, final);
    // Only taskType is set, because cloudTaskTypeTitle takes a whole task while the state helpers
    // take the state text.
    CloudTask task;
    task.taskType = type;
    QCOMPARE(cloudTaskTypeTitle(task), typeTitle);
    QCOMPARE(cloudTaskStateTitle(state), stateTitle);
    QCOMPARE(cloudTaskStateIsFinal(state), final);
}

VELMORA_TEST_GUILESS_MAIN(TestCloudTask)
#include "tst_cloudtask.moc"
