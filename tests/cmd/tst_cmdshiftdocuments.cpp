// The shift document commands driven in process against the fake register, for the counts
// and ranges that the command line never hands them.

#include "cmd/cmdlast.h"
#include "cmdfixtures.h"
#include "cmdprocess.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace cmdfixtures;
using cmdprocess::FakeProcess;
using cmdprocess::Json;

namespace {

// Shifts 3, 6 and 8, one document each, at 100, 150 and 200.
Json script()
{
    // Shift i starts at 100 + 50·i and spans 50, so the documents sit at 100, 150 and 200. Each is
    // the first document of its shift.
    QByteArray records;
    Json documents = Json::array();
    const QList<int> numbers{3, 6, 8};
    for (int i = 0; i < numbers.size(); ++i) {
        Shift s;
        s.number = numbers.at(i);
        s.first = quint32(100 + 50 * i);
        s.last = s.first + 50;
        s.opened = packed(QDate(2024, 3, 15), QTime(9, 0));
        records += legacyRecord(s);
        Document d;
        d.number = quint32(i + 1);
        d.shift = quint16(s.number);
        d.when = s.opened;
        documents.push_back(
            {{"address", s.first}, {"type", 1}, {"size", 50}, {"base64", document(d).toBase64().toStdString()}});
    }
    // repeat makes the fake give this reply to every command-1 request, not just the first.
    const Json info = Json::array({{{"tag", 1}, {"u16", 0x2037}}, {{"tag", 2}, {"u16", 60}}, {{"tag", 3}, {"u16", 0}}});
    return {{"replies", Json::array({{{"command", 1}, {"repeat", true}, {"body", info}}})},
            {"shift_records", {{"base64", records.toBase64().toStdString()}}},
            {"document_memory", {{"size", 4096}, {"documents", documents}}}};
}

} // namespace

class TestCmdShiftDocuments : public QObject
{
    Q_OBJECT

private slots:
    void lastCount_data();
    void lastCount();
};

void TestCmdShiftDocuments::lastCount_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<quint64>>("addresses");
    // The command walks from the newest shift, so a count of 1 fetches only the shift at 200.
    QTest::newRow("1") << 1 << QList<quint64>{200};
    QTest::newRow("2") << 2 << QList<quint64>{200, 150};
    // Counting down from 0 passes 0 at once: every shift, as for a negative count.
    QTest::newRow("0") << 0 << QList<quint64>{200, 150, 100};
    // A negative count takes every shift, the same as 0.
    QTest::newRow("-1") << -1 << QList<quint64>{200, 150, 100};
}

void TestCmdShiftDocuments::lastCount()
{
    QFETCH(int, count);
    QFETCH(QList<quint64>, addresses);
    FakeProcess fake;
    QVERIFY(fake.start(script()));
    CmdLast command(fake.address(), QStringLiteral("1"), QString(), count, false, true);
    QSignalSpy finished(&command, &Cmd::finished);
    QTimer::singleShot(0, &command, &Cmd::run);
    // The test waits on the event loop, so the command runs through the singleShot queued just
    // above.
    QVERIFY(finished.wait(60000));
    // Compares against the first documents query of each connection, so the list shows which
    // shifts were read and in what order.
    QCOMPARE(cmdprocess::fetchedShiftAddresses(fake), addresses);
    QCOMPARE(finished.size(), 1);
}

VELMORA_TEST_GUILESS_MAIN(TestCmdShiftDocuments)
#include "tst_cmdshiftdocuments.moc"
