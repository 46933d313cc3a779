// Start-up of the local store, its questions and messages in the service utility's boxes:
// files of every older schema version, newer and damaged files, the user's answers, and
// restoring the critical copy when a conversion fails.
#include "app/servicestartup.h"
#include "core/appidentity.h"
#include "core/clock.h"
#include "core/wholefile.h"
#include "killedwriter.h"
#include "store/backup.h"
#include "store/startup.h"
#include "storetest.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using velmora::service::openDatabase;

namespace {

// Each call to newApp bumps this counter, so every case gets an application name, and with it a
// data folder, of its own; the first name is "Startup Test 1", the next "Startup Test 2".
int appCounter = 0;

QString newApp()
{
    return QStringLiteral("Startup Test %1").arg(++appCounter);
}

// A file that cannot be opened reads as an empty array, so a missing file compares equal to an
// empty one.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs statements on a file (its folder made when missing) through a connection of the
// test's own, in one transaction.
bool onFile(const QString& path, const QStringList& statements)
{
    // The folder is made first because SQLite will not create missing folders; ok is chained with
    // && so the first failure skips every later step, including the commit.
    bool ok = QDir().mkpath(QFileInfo(path).path());
    {
        // The connection lives in its own block so the handle is gone before removeDatabase, which
        // Qt wants with no copy of the connection still alive; the fixed name "fixture" means
        // calls cannot nest.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(path);
        ok = ok && db.open() && db.transaction();
        for (const QString& s : statements)
            ok = ok && execSql(db, s);
        ok = ok && db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase("fixture");
    return ok;
}

// The tables of a file written by the program of that schema version, one row in each.
QStringList fixture(unsigned int version)
{
    // This clause ends each create statement that uses it, closing its parenthesis, so the profile
    // and goods strings end with a comma just before it.
    const QString fk = " foreign key (dev_id) references device(id) on delete cascade)";
    QStringList s;
    s << "create table account(login text not null primary key, pwd text)";
    s << "create table org(id integer primary key autoincrement, name text not null, inn text not null, info blob)";
    s << QString(
             "create table device(id integer primary key autoincrement, serial text not null, version text not null, "
             "org_id integer not null, info blob, ipaddr text,%1 foreign key (org_id) references org(id) on delete cascade)")
             .arg(version >= 2 ? " comment text," : "");
    // For version 8 and later the text becomes "... state_date integer, logo blob," and then the
    // foreign key clause; below 8 it is "state_date integer," and then the clause.
    s << QString(
             "create table profile(dev_id integer primary key, config blob, config_date integer, config_task integer, "
             "state blob, state_date integer,%1")
                 .arg(version >= 8 ? " logo blob," : "")
             + fk;
    // The four arguments fill %1 to %4 in order: unit comes at version 4, excise at 9, unit_id and
    // country at 10. Version 9, for example, gives unit and excise but neither unit_id nor
    // country.
    s << QString(
             "create table goods(dev_id integer not null, intcode text not null, barcode text, name text,%1%2 price double,%3%4 "
             "dept_id integer not null, goods_tag integer default 1, primary key (dev_id, intcode),")
                 .arg(version >= 4 ? " unit text," : "", version >= 10 ? " unit_id integer," : "",
                      version >= 9 ? " excise double," : "", version >= 10 ? " country integer," : "")
             + fk;
    if (version >= 3)
        s << "create table ofd(id integer primary key autoincrement, name text not null, inn text, site text, url text, port integer)";
    if (version >= 5)
        s << QString(
                 "create table agents(id integer primary key autoincrement, agent_type integer not null, name_op text, "
                 "inn_op text, address_op text, phone_trop text, phone_prop text, phone_pa text, action_pa text, "
                 "name_ship text, phone_ship text%1)")
                 .arg(version >= 7 ? ",inn_ship text" : "");
    if (version >= 6)
        s << "create table clients(id integer primary key autoincrement, name text, inn text, contacts text)";

    // The fixed id 1 lets device point at the organisation and profile and goods point at the
    // device without looking the ids up.
    s << "insert into org(id, name, inn) values (1, 'Организация', '7700000000')";
    s << "insert into device(id, serial, version, org_id) values (1, '0001234567', '3.64.120', 1)";
    s << "insert into profile(dev_id, config) values (1, x'0102')";
    s << "insert into goods(dev_id, intcode, name, price, dept_id) values (1, '10', 'Товар', 12.5, 1)";
    if (version >= 3)
        s << "insert into ofd(name) values ('ОФД')";
    if (version >= 5)
        s << "insert into agents(agent_type, name_op) values (1, 'Агент')";
    if (version >= 6)
        s << "insert into clients(name) values ('Клиент')";
    // Set as the last statement of the transaction, so the file reports a schema version only if
    // every table and row before it was written.
    s << QString("PRAGMA user_version = %1").arg(version);
    return s;
}

// Column 1 of each table_info row is the column name; a table that does not exist gives no rows,
// so an empty list also means the table is missing.
QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    QStringList out;
    for (const QVariantList& row : rowsOf(db, QString("PRAGMA table_info(%1)").arg(table)))
        out << row.at(1).toString();
    return out;
}

// Sorting by name keeps whole-list comparisons independent of the order the file system lists
// entries in.
QStringList filesIn(const QString& dir, const QString& pattern)
{
    return QDir(dir).entryList({pattern}, QDir::Files, QDir::Name);
}

// A folder in which nothing new can be made while the object lives: the owner's write
// permission taken away, and for a user whom permissions do not stop, the immutable flag.
// closed() tells whether it worked here.
class ClosedFolder
{
public:
    // The permissions are read in the initialiser list, before the constructor body changes them,
    // so reopen can put back exactly what was there.
    explicit ClosedFolder(const QString& path) : path(path), before(QFile::permissions(path))
    {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
        // A user that permissions do not stop can still write the probe; only then is the
        // immutable flag tried, and immutable records whether it took, so it is cleared only when
        // this object set it.
        if (!refusesNewFiles())
            immutable = setImmutable(true);
    }
    ~ClosedFolder() { reopen(); }

    bool closed() const { return refusesNewFiles(); }
    // Safe to call twice: the early call in a test and the later one from the destructor;
    // immutable is reset so the flag is not cleared a second time.
    void reopen()
    {
        if (immutable)
            setImmutable(false);
        immutable = false;
        QFile::setPermissions(path, before);
    }

private:
    // Any failure to create the probe counts as refusal; a probe that was made is removed again so
    // it cannot show up in later folder listings.
    bool refusesNewFiles() const
    {
        QFile probe(path + "/.probe");
        if (!probe.open(QIODevice::WriteOnly))
            return true;
        probe.remove();
        return false;
    }
    // Reads the flags, changes only the immutable bit and writes them back, so other flags are
    // kept; returns false when the folder cannot be opened or the file system or user refuses the
    // ioctl.
    bool setImmutable(bool on) const
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok) {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close(fd);
        return ok;
    }

    QString path;
    QFileDevice::Permissions before;
    bool immutable = false;
};

// Opens a copy or a database file on a connection of the test's own.
struct FileDb {
    QSqlDatabase db;
    explicit FileDb(const QString& path)
    {
        db = QSqlDatabase::addDatabase("QSQLITE", "filedb");
        db.setDatabaseName(path);
        // Read-only, so looking at a copy or at the file cannot change its bytes.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        db.open();
    }
    ~FileDb()
    {
        db.close();
        // The handle is emptied before removeDatabase, as Qt requires no live copy of a connection
        // being removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("filedb");
    }
};

// A connection of another program to the database file; it waits for no lock.
struct OtherConnection {
    QSqlDatabase db;
    explicit OtherConnection(const QString& path)
    {
        db = QSqlDatabase::addDatabase("QSQLITE", "other");
        db.setDatabaseName(path);
        // A busy timeout of zero makes a lock conflict fail at once instead of waiting, so a test
        // holding a lock cannot hang.
        db.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        db.open();
    }
    ~OtherConnection() { end(); }
    // Returns early once the connection is gone, so an explicit end() followed by the destructor
    // does no harm.
    void end()
    {
        if (!db.isValid())
            return;
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    }
};

// The one critical box a failed conversion ends with.
void expectConversionFailureBox(int result)
{
    // Two boxes: the conversion question answered first, then the critical one checked here.
    QCOMPARE(MessageBox::shown().size(), 2);
    const MessageBox::Shown box = MessageBox::lastShown();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QString("Проверка версии БД"));
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // The exit code is part of the text, so the box shows the same number the start returned.
    QVERIFY2(box.text.contains(QString("(код %1)").arg(result)), qPrintable(box.text));
}

// Each case: a data folder of its own, the clock fixed, the store closed afterwards.
struct Start {
    // Members are set in declaration order, so path is built from the app name just made.
    QString app = newApp();
    QString path = databaseFilePath(app);

    Start()
    {
        MessageBox::clear();
        // A fixed clock makes backup names predictable: the day's copy ends in 20240416 and timed
        // names in 20240416T100000.
        Clock::setFixed(QDateTime(QDate(2024, 4, 16), QTime(10, 0, 0), Qt::LocalTime));
    }
    ~Start()
    {
        // Closing the store here lets the next case open a different data folder.
        velmora::db::close();
        Clock::reset();
        MessageBox::clear();
    }
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { killedwriter::serveIfAsked(); }

    void paths()
    {
        // The database sits under the program data folder, then the organisation name, then the
        // application name.
        QCOMPARE(databaseFilePath("Velmora Service"),
                 testenv::programData() + "/Velmora Engineering/Velmora Service/velmoraservice.db");
        QCOMPARE(backupDir("Velmora Service"), testenv::programData() + "/Velmora Engineering/Velmora Service/backup");
    }

    // Thirty rows: every version from 1 to 10, each with the three answers.
    void olderVersions_data()
    {
        QTest::addColumn<unsigned int>("version");
        QTest::addColumn<int>("answer");
        for (unsigned int v = 1; v <= 10; ++v) {
            QTest::addRow("version %u, yes", v) << v << int(QMessageBox::Yes);
            QTest::addRow("version %u, no", v) << v << int(QMessageBox::No);
            QTest::addRow("version %u, cancel", v) << v << int(QMessageBox::Cancel);
        }
    }
    void olderVersions()
    {
        QFETCH(unsigned int, version);
        QFETCH(int, answer);
        Start start;
        QVERIFY(onFile(start.path, fixture(version)));
        MessageBox::answerNext(QMessageBox::StandardButton(answer));
        // Whatever the answer, exactly one question box is expected, and the existing rows stay
        // readable.
        const int result = openDatabase(start.app);

        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Shown box = MessageBox::lastShown();
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.title, QString("Проверка версии БД"));
        QCOMPARE(box.text, QString("Версия БД (%1) устарела. Конвертировать до 11?").arg(version));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

        const QSqlDatabase db = velmora::db::localDatabase();
        QCOMPARE(scalar(db, "select name from org").toString(), QString("Организация"));
        QCOMPARE(scalar(db, "select serial from device").toString(), QString("0001234567"));
        QCOMPARE(scalar(db, "select config from profile").toByteArray(), QByteArray::fromHex("0102"));
        QCOMPARE(scalar(db, "select name from goods").toString(), QString("Товар"));
        if (version >= 5)
            QCOMPARE(scalar(db, "select name_op from agents").toString(), QString("Агент"));
        if (version >= 6)
            QCOMPARE(scalar(db, "select name from clients").toString(), QString("Клиент"));
        const QStringList critical = filesIn(backupDir(start.app), "critical_backup_*.bak");

        // No and Cancel are both a refusal: result -1, version unchanged and no copy of any kind.
        if (answer != QMessageBox::Yes) {
            QCOMPARE(result, -1);
            QCOMPARE(velmora::db::getVersion(), version);
            QVERIFY(critical.isEmpty());
            // No day's copy of a file the program cannot work with.
            QVERIFY(filesIn(backupDir(start.app), "velmora_backup_*.bak").isEmpty());
            // Either the store is not on the "local" connection or that connection is no longer
            // valid.
            QVERIFY(velmora::db::connectionName() != "local" || !velmora::db::database().isValid());
            return;
        }
        QCOMPARE(result, 0);
        QCOMPARE(velmora::db::getVersion(), 11u);
        QCOMPARE(velmora::db::connectionName(), QString("local"));
        // Exactly one critical copy, named from the fixed clock.
        QCOMPARE(critical, QStringList{"critical_backup_20240416T100000.bak"});
        // The day's copy is of the converted file.
        {
            // The day's copy is read in a block so its "filedb" connection is removed before the
            // checks below.
            FileDb copy(backupDir(start.app) + "/velmora_backup_20240416.bak");
            QCOMPARE(scalar(copy.db, "PRAGMA user_version").toInt(), 11);
            QVERIFY(columnsOf(copy.db, "goods").contains("unit_id"));
            QCOMPARE(scalar(copy.db, "select name from goods").toString(), QString("Товар"));
        }
        // After conversion every column and table added up to version 10 exists; oism and okp come
        // from no fixture version, so they must have been made by the conversion.
        QVERIFY(columnsOf(db, "device").contains("comment"));
        for (const char* column : {"unit", "unit_id", "excise", "country"})
            QVERIFY2(columnsOf(db, "goods").contains(column), column);
        QVERIFY(columnsOf(db, "profile").contains("logo"));
        QVERIFY(columnsOf(db, "agents").contains("inn_ship"));
        for (const char* table : {"ofd", "clients", "oism", "okp"})
            QVERIFY2(!columnsOf(db, table).isEmpty(), table);
    }

    void stepsRunTwiceDoNoHarm()
    {
        // A version-7 file that already has the logo column, a version-5 one whose agents
        // already have the supplier's taxpayer id.
        for (unsigned int version : {7u, 5u}) {
            Start start;
            QStringList statements = fixture(version);
            statements.insert(
                0, version == 7
                       ? "create table profile(dev_id integer primary key, config blob, config_date integer, "
                         "config_task integer, state blob, state_date integer, logo blob)"
                       : "create table agents(id integer primary key autoincrement, agent_type integer not null, "
                         "name_op text, inn_op text, address_op text, phone_trop text, phone_prop text, "
                         "phone_pa text, action_pa text, name_ship text, phone_ship text, inn_ship text)");
            // The replacement was inserted at index 0, so every fixture statement moved down one:
            // profile, fourth in the fixture, is now at 4; for version 5 the fixture lists
            // account, org, device, profile, goods, ofd and agents, so agents is now at 7.
            statements.removeAt(version == 7 ? 4 : 7); // the fixture's own table of that name
            QVERIFY(onFile(start.path, statements));
            MessageBox::answerNext(QMessageBox::Yes);
            QCOMPARE(openDatabase(start.app), 0);
            QCOMPARE(velmora::db::getVersion(), 11u);
        }
    }

    void currentVersion()
    {
        Start start;
        // init and setVersion(11) give a current file, so the start that follows asks nothing.
        QVERIFY(velmora::db::init(start.path) == 0);
        QCOMPARE(velmora::db::setVersion(11), 0);
        velmora::db::close();
        QCOMPARE(openDatabase(start.app), 0);
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(velmora::db::connectionName(), QString("local"));
        QCOMPARE(velmora::db::database().databaseName(), start.path);
        // A daily copy was made on the way.
        QCOMPARE(filesIn(backupDir(start.app), "*.bak"), QStringList{"velmora_backup_20240416.bak"});
    }

    // A restore of the database that was killed on its way leaves a hidden copy of the whole
    // database beside it: it goes at the next start. One still being written stays.
    void killedRestoreLeavesNothingBehind()
    {
        Start start;
        QVERIFY(QDir().mkpath(QFileInfo(start.path).absolutePath()));
        // The returned name is that of the hidden file left by the killed writer; it must be
        // non-empty for the case to mean anything.
        const QString killed = killedwriter::leave(start.path);
        QVERIFY(!killed.isEmpty());
        QVERIFY(velmora::db::init(start.path) == 0);
        QCOMPARE(velmora::db::setVersion(11), 0);
        velmora::db::close();
        const QDir data(QFileInfo(start.path).absolutePath());
        const QStringList hidden{QStringLiteral(".velmoraservice.db.*")};
        QVERIFY(data.entryList(hidden, QDir::Files | QDir::Hidden).contains(killed));
        // A WholeFile held open on the database makes a second hidden copy, one still being
        // written.
        WholeFile writing(start.path);
        QVERIFY(writing.open());
        // After removing the killed writer's file, exactly one hidden file must remain: the one
        // the open WholeFile holds.
        QStringList held = data.entryList(hidden, QDir::Files | QDir::Hidden);
        held.removeOne(killed);
        QCOMPARE(held.size(), 1);

        QCOMPARE(openDatabase(start.app), 0);
        QVERIFY(MessageBox::shown().isEmpty());
        // Equal listings mean the killed writer's file is gone and the open one stays.
        QCOMPARE(data.entryList(hidden, QDir::Files | QDir::Hidden), held);
        // Cancelling leaves the database as it was for the Start destructor.
        writing.cancel();
    }

    void newerVersionRefused_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12") << 12 << "12";
        // -1 stored as unsigned becomes 4294967295 on a 32-bit unsigned int, so a negative stored
        // value counts as newer than 11 and the box shows that number.
        QTest::newRow("negative") << -1 << "4294967295";
    }
    void newerVersionRefused()
    {
        QFETCH(int, stored);
        QFETCH(QString, shown);
        Start start;
        QVERIFY(velmora::db::init(start.path) == 0);
        QCOMPARE(velmora::db::setVersion(unsigned(stored)), 0);
        velmora::db::close();
        // Read after closing, so the comparison at the end proves the refusal wrote nothing to the
        // file.
        const QByteArray before = bytesOf(start.path);
        MessageBox::answerNext(QMessageBox::Ok);
        QCOMPARE(openDatabase(start.app), -1);
        const MessageBox::Shown box = MessageBox::lastShown();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QString("Проверка версии БД"));
        QCOMPARE(box.text, QString("Несовместимая версия БД (%1, требуется 11 или меньше)").arg(shown));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        velmora::db::close();
        QCOMPARE(bytesOf(start.path), before);
    }

    void missingFileIsCreated()
    {
        Start start;
        MessageBox::answerNext(QMessageBox::Yes);
        QCOMPARE(openDatabase(start.app), 0);
        const MessageBox::Shown box = MessageBox::lastShown();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QString("Проверка версии БД"));
        QCOMPARE(box.text, QString("БД отсутствует или повреждена. Пересоздать БД?"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(velmora::db::getVersion(), 11u);
        QCOMPARE(velmora::db::connectionName(), QString("local"));
        // The mask 0x0077 covers Qt's group and other permission bits: the data folder must give
        // nothing to anyone but its owner.
        QCOMPARE(QFile::permissions(QFileInfo(start.path).path()) & 0x0077, QFileDevice::Permissions());

        // Nothing is moved aside: the one copy is the day's, a whole database of this version
        // with every table of the file.
        const QString dataDir = AppIdentity::dataDir(start.app);
        // Only the live file and the day's copy exist under the data folder.
        QCOMPARE(filesUnder(dataDir), QStringList({"backup/velmora_backup_20240416.bak", "velmoraservice.db"}));
        const QSqlDatabase live = velmora::db::localDatabase();
        const QString tables = "select name from sqlite_master where type='table' order by name";
        FileDb copy(backupDir(start.app) + "/velmora_backup_20240416.bak");
        QCOMPARE(scalar(copy.db, "PRAGMA user_version").toInt(), 11);
        QCOMPARE(scalar(copy.db, "PRAGMA integrity_check").toString(), QString("ok"));
        // The copy holds the same list of tables as the live file, and there are at least ten.
        QCOMPARE(rowsOf(copy.db, tables), rowsOf(live, tables));
        QVERIFY(rowsOf(copy.db, tables).size() >= 10);
    }

    void declinedFirstStartThenAccepted()
    {
        // The file a declined first start leaves holds nothing: the next start, accepted,
        // makes it anew without moving anything aside.
        Start start;
        MessageBox::answerNext(QMessageBox::No);
        // The declined start leaves a file behind, and the accepted start makes it anew instead of
        // moving it aside as damaged.
        QCOMPARE(openDatabase(start.app), -1);
        velmora::db::close();
        MessageBox::answerNext(QMessageBox::Yes);
        QCOMPARE(openDatabase(start.app), 0);
        QCOMPARE(velmora::db::getVersion(), 11u);
        QCOMPARE(filesUnder(AppIdentity::dataDir(start.app)),
                 QStringList({"backup/velmora_backup_20240416.bak", "velmoraservice.db"}));
    }

    void missingFileDeclined()
    {
        Start start;
        // The box is closed without pressing a button, which also counts as a refusal.
        MessageBox::answerNextClosed();
        QCOMPARE(openDatabase(start.app), -1);
        // The file init made stays, at version 0.
        QCOMPARE(velmora::db::getVersion(), 0u);
    }

    void garbageFileSurvivesRecreation()
    {
        Start start;
        QVERIFY(QDir().mkpath(QFileInfo(start.path).path()));
        // 8192 bytes filled by a formula of their index, so the file is not a database but is the
        // same on every run.
        QByteArray garbage(8192, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char(i * 31 + 7);
        {
            QFile file(start.path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(garbage);
        }
        MessageBox::answerNext(QMessageBox::No);
        QCOMPARE(openDatabase(start.app), -1);
        // Declining leaves the file byte for byte as it was.
        QCOMPARE(bytesOf(start.path), garbage);
        velmora::db::close();

        MessageBox::answerNext(QMessageBox::Yes);
        QCOMPARE(openDatabase(start.app), 0);
        QCOMPARE(velmora::db::getVersion(), 11u);
        // Accepting moves the old file into the backup folder under a damaged_ name with the fixed
        // time, bytes unchanged, then makes a new store.
        const QStringList aside = filesIn(backupDir(start.app), "damaged_*.db");
        QCOMPARE(aside, QStringList{"damaged_20240416T100000.db"});
        QCOMPARE(bytesOf(backupDir(start.app) + "/" + aside.first()), garbage);
    }

    void recreationThatCannotMoveTheFileAside()
    {
        Start start;
        QVERIFY(QDir().mkpath(QFileInfo(start.path).path()));
        {
            QFile file(start.path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(4096, 'g'));
            // A plain file takes the backup folder's name, so the damaged database cannot be moved
            // aside; both files close at the end of this block.
            QFile blocker(backupDir(start.app));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        MessageBox::answerNext(QMessageBox::Yes);
        MessageBox::answerNext(QMessageBox::Ok);
        QCOMPARE(openDatabase(start.app), -1);
        const MessageBox::Shown box = MessageBox::lastShown();
        // This box has no icon and the application name as its title, unlike the version check
        // boxes.
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.title, start.app);
        QCOMPARE(box.text, QString("Не могу удалить файл БД"));
        // The unmovable file stays as it was.
        QCOMPARE(bytesOf(start.path), QByteArray(4096, 'g'));
    }

    void criticalCopyFails()
    {
        Start start;
        QVERIFY(onFile(start.path, fixture(9)));
        {
            // The file in place of the backup folder stops the critical copy from being written.
            QFile blocker(backupDir(start.app));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        MessageBox::answerNext(QMessageBox::Yes);
        MessageBox::answerNext(QMessageBox::Ok);
        const int result = openDatabase(start.app);
        // A failed conversion returns a code from 1 to 4, not -1.
        QVERIFY(result >= 1 && result <= 4);
        expectConversionFailureBox(result);
        QCOMPARE(
            MessageBox::lastShown().text,
            QString("Не удалось создать резервную копию БД в папке %1 перед конвертацией из версии 9 в 11 (код %2).\n"
                    "БД не изменена.")
                .arg(backupDir(start.app))
                .arg(result));
        // The start went no further: the version is still 9 and goods has no country column, which
        // the step to 10 would add.
        QCOMPARE(velmora::db::getVersion(), 9u);
        QVERIFY(!columnsOf(velmora::db::localDatabase(), "goods").contains("country"));
    }

    void failedStepRestoresTheCriticalCopy()
    {
        Start start;
        // A version-1 file whose device table is a view: the comment column cannot be added.
        QStringList statements = fixture(1);
        // The real table is renamed device_data and a view named device takes its place, so adding
        // a column to device fails on the first step, since a view cannot be altered.
        statements.replaceInStrings("create table device(", "create table device_data(");
        statements.replaceInStrings("insert into device(", "insert into device_data(");
        // Index 3 puts the view right after the device_data create statement at index 2.
        statements.insert(3, "create view device as select * from device_data");
        statements.replaceInStrings("references device(id)", "references device_data(id)");
        QVERIFY(onFile(start.path, statements));
        MessageBox::answerNext(QMessageBox::Yes);
        MessageBox::answerNext(QMessageBox::Ok);
        // Code 2 is expected for a failed step, and the "local" connection is gone afterwards.
        QCOMPARE(openDatabase(start.app), 2);
        QVERIFY(!QSqlDatabase::contains("local"));
        const QString critical = backupDir(start.app) + "/critical_backup_20240416T100000.bak";
        expectConversionFailureBox(2);
        QCOMPARE(MessageBox::lastShown().text, QString("Не удалось конвертировать БД из версии 1 в 11: ошибка на шаге "
                                                       "«добавление столбца comment в таблицу device» (код 2).\n"
                                                       "БД восстановлена из резервной копии %1.")
                                                   .arg(critical));
        // The file was put back from the critical copy byte for byte.
        QCOMPARE(bytesOf(start.path), bytesOf(critical));
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(start.path);
        QVERIFY(db.open());
        QCOMPARE(scalar(db, "PRAGMA user_version").toInt(), 1);
        QCOMPARE(scalar(db, "select serial from device").toString(), QString("0001234567"));
        // Nothing of the steps before the failed one is left.
        QVERIFY(!columnsOf(db, "goods").contains("unit"));
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("check");
    }

    void heldDatabaseIsLeftUntouched_data()
    {
        QTest::addColumn<QString>("hold");
        QTest::addColumn<QString>("text");
        // In the texts below %1 takes the exit code and %2 the file path, filled in as
        // text.arg(result).arg(path).
        const QString tail =
            " (код %1).\nБД не изменена. Закройте другие программы, работающие с БД, и запустите программу снова.";
        QTest::newRow("another program writes")
            << "writer"
            << "БД %2 занята другой программой: конвертировать её из версии 10 в 11 нельзя" + tail;
        QTest::newRow("another program reads")
            << "reader"
            << "БД %2 занята другой программой: конвертировать её из версии 10 в 11 нельзя" + tail;
        // A second instance of this program in the middle of its own conversion.
        QTest::newRow("another instance converts")
            << "alone"
            << "БД %2 занята другой программой: прочитать её версию нельзя" + tail;
    }
    void heldDatabaseIsLeftUntouched()
    {
        QFETCH(QString, hold);
        QFETCH(QString, text);
        Start start;
        QVERIFY(onFile(start.path, fixture(10)));
        // A second real connection to the file, as a sqlite3 shell or another instance of the
        // program has. Every table of this version exists, so that opening the file needs no
        // write.
        OtherConnection other(start.path);
        QVERIFY(execSql(
            other.db,
            "create table if not exists oism(id integer primary key autoincrement, name text, url text, port integer)"));
        QVERIFY(execSql(
            other.db,
            "create table if not exists okp(id integer primary key autoincrement, name text, url text, port integer)"));
        if (hold == "writer") {
            // begin immediate takes SQLite's reserved lock, so the start can read but not write.
            QVERIFY(execSql(other.db, "begin immediate"));
            QVERIFY(execSql(other.db, "insert into org(id, name, inn) values (2, 'Другая', '7700000002')"));
        } else if (hold == "reader") {
            // The select inside an open transaction keeps a shared lock on the file.
            QVERIFY(execSql(other.db, "begin"));
            QCOMPARE(scalar(other.db, "select count(*) from org").toInt(), 1);
        } else {
            // In exclusive locking mode the lock taken by begin exclusive stays after the commit,
            // so the start cannot even read the version, which is why this row expects a different
            // text.
            QVERIFY(execSql(other.db, "PRAGMA locking_mode = EXCLUSIVE"));
            QVERIFY(execSql(other.db, "begin exclusive"));
            QVERIFY(execSql(other.db, "commit"));
        }
        // Read through QFile, which SQLite's locks do not block.
        const QByteArray before = bytesOf(start.path);

        MessageBox::answerNext(QMessageBox::Ok);
        const int result = openDatabase(start.app);
        QStringList texts;
        for (const MessageBox::Shown& box : MessageBox::shown())
            texts << box.text;
        // On failure the message lists every box text to help find what went wrong.
        QVERIFY2(result >= 1 && result <= 4,
                 qPrintable(QString("result %1 after %2").arg(result).arg(texts.join(" | "))));
        // One box, no question: nothing can be done with the file now.
        QCOMPARE(texts.size(), 1);
        const MessageBox::Shown box = MessageBox::lastShown();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QString("Проверка версии БД"));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // arg(result) fills %1 in the tail, then arg(path) fills %2.
        QCOMPARE(box.text, text.arg(result).arg(start.path));
        velmora::db::close();
        // Nothing converted, nothing copied, nothing put in its place.
        QCOMPARE(bytesOf(start.path), before);
        // No copy was made: the backup folder is empty or missing.
        QVERIFY(filesUnder(backupDir(start.app)).isEmpty());

        // The other program goes on, and its work lands in the file.
        if (hold == "reader") {
            QVERIFY(execSql(other.db, "rollback"));
            QVERIFY(execSql(other.db, "insert into org(id, name, inn) values (2, 'Другая', '7700000002')"));
        } else if (hold == "writer") {
            QVERIFY(execSql(other.db, "commit"));
        } else {
            QVERIFY(execSql(other.db, "insert into org(id, name, inn) values (2, 'Другая', '7700000002')"));
        }
        // Ending the connection releases its lock before the file is opened again for the checks.
        other.end();
        FileDb file(start.path);
        QCOMPARE(scalar(file.db, "select name from org where id = 2").toString(), QString("Другая"));
        // The version stays at 10: the start changed nothing.
        QCOMPARE(scalar(file.db, "PRAGMA user_version").toInt(), 10);
    }

    void conversionGivesTheFileBack()
    {
        // While converting, the program has the file alone; afterwards others can write again.
        Start start;
        QVERIFY(onFile(start.path, fixture(9)));
        MessageBox::answerNext(QMessageBox::Yes);
        QCOMPARE(openDatabase(start.app), 0);
        QCOMPARE(velmora::db::getVersion(), 11u);
        // With a zero busy timeout, this insert succeeds only if the started program gave up its
        // exclusive hold.
        OtherConnection other(start.path);
        QVERIFY(execSql(other.db, "insert into org(id, name, inn) values (2, 'Другая', '7700000002')"));
        other.end();
        // The program's own connection sees the other program's row: two organisations.
        QCOMPARE(scalar(velmora::db::localDatabase(), "select count(*) from org").toInt(), 2);
    }

    void failedRestoreIsTold()
    {
        // The data folder takes no new file: the conversion cannot write its journal, and the
        // critical copy cannot be put back in place of the file.
        Start start;
        QVERIFY(onFile(start.path, fixture(10)));
        // The backup folder is made before the data folder is closed, so the critical copy can
        // still be written inside it.
        QVERIFY(QDir().mkpath(backupDir(start.app)));
        const QByteArray before = bytesOf(start.path);
        ClosedFolder folder(QFileInfo(start.path).path());
        // Skipped where neither taking the write permission nor the immutable flag stops new
        // files.
        if (!folder.closed())
            QSKIP("no way to close a folder to this user");
        MessageBox::answerNext(QMessageBox::Yes);
        MessageBox::answerNext(QMessageBox::Ok);
        const int result = openDatabase(start.app);
        // Reopened right after the start, so the checks below and the Start destructor can use the
        // folder.
        folder.reopen();
        QVERIFY(result >= 1 && result <= 4);
        expectConversionFailureBox(result);
        const QString critical = backupDir(start.app) + "/critical_backup_20240416T100000.bak";
        QCOMPARE(
            MessageBox::lastShown().text,
            QString("Не удалось конвертировать БД из версии 10 в 11: ошибка на шаге «создание таблицы oism» (код %1).\n"
                    "Восстановить БД из резервной копии не удалось: файл %2 оставлен как есть.\n"
                    "Резервная копия: %3")
                .arg(result)
                .arg(start.path, critical));
        // The copy named in the box is there, whole.
        FileDb copy(critical);
        QCOMPARE(scalar(copy.db, "PRAGMA user_version").toInt(), 10);
        QCOMPARE(scalar(copy.db, "select serial from device").toString(), QString("0001234567"));
        // The file was left as it was: the failed restore did not touch it.
        QCOMPARE(bytesOf(start.path), before);
    }

    void replaceFileKeepsTheTargetOnFailure()
    {
        QTemporaryDir dir;
        const QString target = dir.path() + "/target.db";
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("current");
        file.close();
        // A missing source makes replaceFile return false and leaves the target's contents as they
        // were.
        QVERIFY(!velmora::db::replaceFile(dir.path() + "/missing.bak", target));
        QCOMPARE(bytesOf(target), QByteArray("current"));
        QFile src(dir.path() + "/copy.bak");
        QVERIFY(src.open(QIODevice::WriteOnly));
        src.write("restored");
        src.close();
        QVERIFY(velmora::db::replaceFile(src.fileName(), target));
        QCOMPARE(bytesOf(target), QByteArray("restored"));
        // The folder holds exactly two files afterwards.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
};

VELMORA_TEST_GUI_MAIN(TestStartup)
#include "tst_startup.moc"
