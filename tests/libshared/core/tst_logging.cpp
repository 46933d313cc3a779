/*
 * Drives the log writer through its open, severity and close calls and checks the files it leaves
 * behind. Each test opens a file in its own folder under the test root, raises the severity if it
 * wants output, writes through the macros, and closes the file before reading it back. Cleanup
 * then closes again and sets the severity back to None, so every test starts silent.
 */
#include "core/appidentity.h"
#include "core/logging.h"
#include "testenv.h"

#include <QtTest>

class TestLogging : public QObject
{
    Q_OBJECT
private:
    static QByteArray readAll(const QString& path)
    {
        QFile f(path);
        // A file that cannot be opened reads as empty, so a log that was never created also passes
        // the silent check.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    // QtTest runs this after each test function, so an open file or a raised severity never
    // carries into the next test.
    void cleanup()
    {
        velmora::log::close();
        velmora::log::setMaxSeverity(velmora::log::Severity::None);
    }

    void programLogLivesInDataFolder()
    {
        QCOMPARE(velmora::log::programLogPath("Velmora Service", "velmoracmd.log"),
                 AppIdentity::dataDir("Velmora Service") + "/logs/velmoracmd.log");
        // The path begins with the folder that testenv::programData() returns.
        QVERIFY(velmora::log::programLogPath("Velmora Service", "x.log").startsWith(testenv::programData()));
    }

    void silentByDefault()
    {
        const QString path = testenv::root() + "/logs-a/test.log";
        QVERIFY(velmora::log::open(path));
        // Opening alone leaves the severity at None, so even an error line is dropped.
        QCOMPARE(velmora::log::maxSeverity(), velmora::log::Severity::None);
        VLOG_FUNC();
        VLOG_ERROR("nothing");
        velmora::log::close();
        QVERIFY(readAll(path).isEmpty());
    }

    void raisedSeverityWritesFunctionLines()
    {
        const QString path = testenv::root() + "/logs-b/test.log";
        QVERIFY(velmora::log::open(path));
        velmora::log::setMaxSeverity(velmora::log::Severity::Debug);
        // The function line carries the calling function's name, which the check below looks for;
        // Verbose lies beyond Debug and is dropped.
        VLOG_FUNC();
        VLOG(velmora::log::Severity::Verbose, "too detailed");
        velmora::log::close();
        const QByteArray text = readAll(path);
        QVERIFY2(text.contains("raisedSeverityWritesFunctionLines"), text.constData());
        QVERIFY(!text.contains("too detailed"));
    }

    void csvWhenNameSaysSo()
    {
        const QString path = testenv::root() + "/logs-c/test.csv";
        QVERIFY(velmora::log::open(path));
        velmora::log::setMaxSeverity(velmora::log::Severity::Info);
        VLOG_INFO("hello");
        velmora::log::close();
        const QList<QByteArray> lines = readAll(path).split('\n');
        QVERIFY(lines.size() >= 2);
        // A file ending in .csv gets a header row first, and each entry then has six fields split
        // by five semicolons, with the message last and quoted.
        QCOMPARE(lines[0], QByteArray("Date;Time;Severity;TID;Function;Message"));
        QVERIFY(lines[1].endsWith(";\"hello\""));
        QCOMPARE(lines[1].count(';'), 5);
    }

    void rollsAtSize()
    {
        const QString dir = testenv::root() + "/logs-d";
        velmora::log::FileOptions options;
        options.maxFileSize = 1000;
        options.maxFiles = 3;
        QVERIFY(velmora::log::open(dir + "/roll.log", options));
        velmora::log::setMaxSeverity(velmora::log::Severity::Info);
        // 200 lines of 40 characters come to at least 8000 bytes, far more than three 1000-byte
        // files hold, so older files must be dropped to leave exactly three, none past the limit.
        for (int i = 0; i < 200; ++i)
            VLOG_INFO(QString(40, 'x'));
        velmora::log::close();
        const QStringList files = QDir(dir).entryList(QDir::Files);
        QCOMPARE(files.size(), 3);
        for (const QString& f : files)
            QVERIFY(QFileInfo(dir + "/" + f).size() <= 1000);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLogging)
#include "tst_logging.moc"
