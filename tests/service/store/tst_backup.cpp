// Backup copies of the local database and their rotation, for fixed dates.
#include "core/appidentity.h"
#include "core/clock.h"
#include "store/backup.h"
#include "storetest.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

int appCounter = 0;

// A store of its own for every case: a program name of its own gives a data folder of its own.
struct BackupStore {
    QString app = QStringLiteral("Backup Test %1").arg(++appCounter);
    QString dir = backupDir(app);

    BackupStore()
    {
        velmora::db::init(AppIdentity::dataDir(app) + "/velmoraservice.db");
        execSql(velmora::db::localDatabase(), "insert into org(id, name, inn) values (1, 'Org', '1')");
    }
    ~BackupStore()
    {
        velmora::db::close();
        Clock::reset();
    }

    // Every file under the backup folder, hidden ones included.
    QStringList files() const { return filesUnder(dir); }

    void place(const QStringList& relative) const
    {
        for (const QString& name : relative) {
            QDir().mkpath(QFileInfo(dir + "/" + name).path());
            QFile file(dir + "/" + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old copy");
        }
    }
};

// The hidden files of a folder.
QStringList hiddenIn(const QString& dir)
{
    QStringList hidden = QDir(dir).entryList({".*"}, QDir::Files | QDir::Hidden);
    return hidden;
}

// Dates a file back by a year: whatever removes it, it is not its age.
bool makeOld(const QString& path)
{
    const timeval times[2] = {{::time(nullptr) - 366 * 86400, 0}, {::time(nullptr) - 366 * 86400, 0}};
    return ::utimes(QFile::encodeName(path).constData(), times) == 0;
}

void setToday(const QDate& date, const QTime& time = QTime(9, 30))
{
    Clock::setFixed(QDateTime(date, time, Qt::LocalTime));
}

// While it lives, no file of this process grows past the limit: a write beyond it fails as
// on a full disk.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &previous);
        std::signal(SIGXFSZ, previousHandler);
    }

private:
    rlimit previous{};
    void (*previousHandler)(int) = nullptr;
};

} // namespace

class TestBackup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Started as the writer of copyKilledOnItsWayGoesAtTheNextRotation: copies until killed.
        const QString from = qEnvironmentVariable("VELMORA_COPY_FROM");
        if (from.isEmpty())
            return;
        const QString to = qEnvironmentVariable("VELMORA_COPY_TO");
        if (velmora::db::init(from) != 0)
            ::_exit(2);
        for (;;) {
            velmora::db::backup(to);
            QFile::remove(to);
        }
    }

    void rotation_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        // A Monday in the first week of January: a yearly copy and the daily one; nothing goes.
        QTest::newRow("first monday of january")
            << QDate(2025, 1, 6) << QStringList{"velmora_backup_20241230.bak", "yearly/velmora_backup_20240101.bak"}
            << QStringList{"velmora_backup_20241230.bak", "velmora_backup_20250106.bak",
                           "yearly/velmora_backup_20240101.bak", "yearly/velmora_backup_20250106.bak"};
        // The first Monday of another month: the monthly copy of the same day a year ago goes,
        // the one of another day stays, as does last Monday's daily copy.
        QTest::newRow("first monday of june")
            << QDate(2024, 6, 3)
            << QStringList{"monthly/velmora_backup_20230603.bak", "monthly/velmora_backup_20230605.bak",
                           "velmora_backup_20240527.bak"}
            << QStringList{"monthly/velmora_backup_20230605.bak", "monthly/velmora_backup_20240603.bak",
                           "velmora_backup_20240527.bak", "velmora_backup_20240603.bak"};
        // A later Monday: the weekly copy of 28 days ago goes.
        QTest::newRow("later monday") << QDate(2024, 4, 15)
                                      << QStringList{"weekly/velmora_backup_20240318.bak",
                                                     "weekly/velmora_backup_20240325.bak",
                                                     "velmora_backup_20240408.bak"}
                                      << QStringList{"velmora_backup_20240408.bak", "velmora_backup_20240415.bak",
                                                     "weekly/velmora_backup_20240325.bak",
                                                     "weekly/velmora_backup_20240415.bak"};
        // A Tuesday: the daily copy of last Tuesday goes.
        QTest::newRow("tuesday") << QDate(2024, 4, 16)
                                 << QStringList{"velmora_backup_20240408.bak", "velmora_backup_20240409.bak"}
                                 << QStringList{"velmora_backup_20240408.bak", "velmora_backup_20240416.bak"};
        // The day after a missed Monday: no weekly copy; last Monday's daily copy stays for good.
        QTest::newRow("tuesday after a missed monday")
            << QDate(2024, 4, 23) << QStringList{"velmora_backup_20240415.bak", "velmora_backup_20240416.bak"}
            << QStringList{"velmora_backup_20240415.bak", "velmora_backup_20240423.bak"};
        // The very first start, on a Monday: the folders come into being.
        QTest::newRow("first start on a monday")
            << QDate(2024, 4, 15) << QStringList()
            << QStringList{"velmora_backup_20240415.bak", "weekly/velmora_backup_20240415.bak"};
    }
    void rotation()
    {
        QFETCH(QDate, today);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        BackupStore store;
        store.place(before);
        setToday(today);
        QCOMPARE(rotateBackups(store.app), 0);
        QCOMPARE(store.files(), after);
        // The copies are databases with the rows.
        const QString todays = store.dir + "/" + backupFileName(today);
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy");
        copy.setDatabaseName(todays);
        QVERIFY(copy.open());
        QCOMPARE(scalar(copy, "select name from org").toString(), QString("Org"));
        copy.close();
        copy = QSqlDatabase();
        QSqlDatabase::removeDatabase("copy");
        // Carrying remembered logins, the folders are the user's alone.
        QCOMPARE(QFile::permissions(store.dir) & 0x0077, QFileDevice::Permissions());
        if (before.isEmpty())
            QCOMPARE(QFile::permissions(store.dir + "/weekly") & 0x0077, QFileDevice::Permissions());
    }

    void secondStartOnTheSameDay()
    {
        BackupStore store;
        setToday(QDate(2024, 4, 16));
        QCOMPARE(rotateBackups(store.app), 0);
        QFile first(store.dir + "/velmora_backup_20240416.bak");
        QVERIFY(first.open(QIODevice::ReadOnly));
        const QByteArray bytes = first.readAll();
        first.close();
        execSql(velmora::db::localDatabase(), "insert into org(id, name, inn) values (2, 'Later', '2')");
        store.place({"velmora_backup_20240409.bak"});
        Clock::advance(3600);
        QCOMPARE(rotateBackups(store.app), 0);
        QVERIFY(first.open(QIODevice::ReadOnly));
        QCOMPARE(first.readAll(), bytes);
        QVERIFY(store.files().contains("velmora_backup_20240409.bak"));
    }

    void criticalCopies()
    {
        BackupStore store;
        setToday(QDate(2024, 1, 31), QTime(15, 30, 45));
        QString path;
        QCOMPARE(criticalBackup(store.app, path), 0);
        QCOMPARE(path, store.dir + "/critical_backup_20240131T153045.bak");
        QVERIFY(QFileInfo(path).size() > 0);
        // A second one within the same second finds its name taken.
        QString again;
        QVERIFY(criticalBackup(store.app, again) != 0);
        QCOMPARE(again, path);
        // The refused copy leaves nothing behind, under any name.
        QCOMPARE(store.files(), QStringList{"critical_backup_20240131T153045.bak"});
        Clock::advance(1);
        QCOMPARE(criticalBackup(store.app, again), 0);
        QCOMPARE(QFileInfo(again).fileName(), QString("critical_backup_20240131T153046.bak"));
    }

    void cutCopyLeavesNoBackupName()
    {
        BackupStore store;
        const QSqlDatabase db = velmora::db::localDatabase();
        QVERIFY(execSql(db, "create table filler(data blob)"));
        for (int i = 0; i < 64; ++i)
            QVERIFY(execSql(db, "insert into filler values (randomblob(4096))"));
        store.place({"velmora_backup_20240409.bak"});
        setToday(QDate(2024, 4, 16));
        {
            // The disk fills in the middle of every copy.
            FileSizeLimit full(64 * 1024);
            QVERIFY(rotateBackups(store.app) != 0);
            QString critical;
            QVERIFY(criticalBackup(store.app, critical) != 0);
            QVERIFY(!critical.isEmpty());
        }
        // Nothing under a backup name, nothing half-written under another, last week's copy kept.
        QCOMPARE(store.files(), QStringList{"velmora_backup_20240409.bak"});

        // With room again the day's copy is made: the cut one did not count as done.
        QCOMPARE(rotateBackups(store.app), 0);
        QCOMPARE(store.files(), QStringList{"velmora_backup_20240416.bak"});
        QSqlDatabase copy = QSqlDatabase::addDatabase("QSQLITE", "copy");
        copy.setDatabaseName(store.dir + "/velmora_backup_20240416.bak");
        QVERIFY(copy.open());
        QCOMPARE(scalar(copy, "select count(*) from filler").toInt(), 64);
        QCOMPARE(scalar(copy, "PRAGMA integrity_check").toString(), QString("ok"));
        copy.close();
        copy = QSqlDatabase();
        QSqlDatabase::removeDatabase("copy");
    }

    void abandonedCopiesGoAtTheNextRotation()
    {
        BackupStore store;
        setToday(QDate(2024, 4, 16));
        // What copies killed on their way leave: hidden files of a whole or a half database.
        const QStringList abandoned = {
            ".velmora_backup_20240415.bak.a1B2c3", ".velmora_backup_20240415.bak.a1B2c3-journal",
            "weekly/.velmora_backup_20240408.bak.Zz9Yy8", ".critical_backup_20240416T093000.bak.Qw12Er",
            "monthly/.velmora_backup_20240401.bak.oRphAn-journal"};
        // Not the program's own.
        const QStringList foreign = {".velmora_backup_20240415.bak", ".hidden", "notes.txt",
                                     ".velmora_backup_x.bak.a1B2c3", "weekly/.lock"};
        // One that another instance is writing at this moment, however old it looks.
        const QString writing = ".velmora_backup_20240416.bak.Wr1t3s";
        store.place(abandoned + foreign + QStringList{writing, writing + "-journal"});
        QVERIFY(makeOld(store.dir + "/" + writing));
        const int writer = ::open(QFile::encodeName(store.dir + "/" + writing).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(writer >= 0);
        QCOMPARE(::flock(writer, LOCK_EX | LOCK_NB), 0);

        QCOMPARE(rotateBackups(store.app), 0);
        QStringList expected = foreign + QStringList{writing, writing + "-journal", "velmora_backup_20240416.bak"};
        expected.sort();
        QCOMPARE(store.files(), expected);

        // The writer is gone: its files go at the next rotation.
        ::close(writer);
        QCOMPARE(rotateBackups(store.app), 0);
        expected.removeOne(writing);
        expected.removeOne(writing + "-journal");
        QCOMPARE(store.files(), expected);
    }

    void copyKilledOnItsWayGoesAtTheNextRotation()
    {
        BackupStore store;
        const QSqlDatabase db = velmora::db::localDatabase();
        QVERIFY(execSql(db, "create table filler(data blob)"));
        QVERIFY(execSql(db, "begin"));
        for (int i = 0; i < 2048; ++i)
            QVERIFY(execSql(db, "insert into filler values (randomblob(4096))"));
        QVERIFY(execSql(db, "commit"));
        const QString elsewhere = store.dir + "/velmora_backup_20000101.bak";
        QVERIFY(QDir().mkpath(store.dir));
        QTemporaryDir childTemp(testenv::root() + "/child-XXXXXX");
        // Another process copies the database again and again and is killed in the middle of
        // a copy; the odd kill that falls between two copies is tried again.
        // What the kill leaves: the copy cut short, with the journal SQLite keeps beside it
        // while it writes.
        const QRegularExpression copyName("^\\.velmora_backup_20000101\\.bak\\.[A-Za-z]{6}$");
        QStringList cut;
        for (int attempt = 0; attempt < 5 && cut.filter(copyName).isEmpty(); ++attempt) {
            QProcess writer;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("VELMORA_COPY_FROM", AppIdentity::dataDir(store.app) + "/velmoraservice.db");
            env.insert("VELMORA_COPY_TO", elsewhere);
            env.insert("TMPDIR", childTemp.path());
            writer.setProcessEnvironment(env);
            // Any test function: the writer does its work in initTestCase.
            writer.start(QCoreApplication::applicationFilePath(), {"criticalCopies"});
            QVERIFY(writer.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(!hiddenIn(store.dir).isEmpty(), 30000);
            ::kill(pid_t(writer.processId()), SIGKILL);
            QVERIFY(writer.waitForFinished());
            cut = hiddenIn(store.dir);
            QFile::remove(elsewhere);
        }
        QVERIFY2(!cut.filter(copyName).isEmpty(), qPrintable(cut.join(", ")));
        setToday(QDate(2024, 4, 16));
        QCOMPARE(rotateBackups(store.app), 0);
        QCOMPARE(store.files(), QStringList{"velmora_backup_20240416.bak"});
    }

    void failedCopyRemovesNothing()
    {
        BackupStore store;
        store.place({"velmora_backup_20240409.bak"});
        // Today's name leads nowhere: the copy fails, and last week's copy stays.
        QVERIFY(QFile::link(store.dir + "/no-such-folder/x.bak", store.dir + "/velmora_backup_20240416.bak"));
        setToday(QDate(2024, 4, 16));
        QVERIFY(dailyBackup(store.app) != 0);
        QVERIFY(store.files().contains("velmora_backup_20240409.bak"));
        // A subfolder that cannot be made.
        QFile blocker(store.dir + "/weekly");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        setToday(QDate(2024, 4, 15));
        QVERIFY(weeklyBackup(store.app) != 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestBackup)
#include "tst_backup.moc"
