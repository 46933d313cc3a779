// Start-up of the local store: files of every older schema version, newer and damaged
// files, the user's answers, and restoring the critical copy when a conversion fails.
#include "appidentity.h"
#include "backup.h"
#include "clock.h"
#include "messagebox.h"
#include "startup.h"
#include "storetest.h"
#include "testenv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

namespace {

// The counter gives each Start a distinct application name, and so a data folder of its own, so
// that no case sees another case's files.
int appCounter = 0;

QString newApp()
{
    return QStringLiteral("Startup Test %1").arg(++appCounter);
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs statements on a file (its folder made when missing) through a connection of the
// test's own, in one transaction.
bool onFile(const QString& path, const QStringList& statements)
{
    // The folder is created first, because the test path may not exist yet.
    bool ok = QDir().mkpath(QFileInfo(path).path());
    {
        // The connection lives in an inner block, so its handle is destroyed before
        // removeDatabase; otherwise Qt reports that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "fixture");
        db.setDatabaseName(path);
        // The ok chain short-circuits: once a step fails, the remaining statements and the commit
        // are skipped, and false is returned.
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
    // The shared tail closes both the profile and the goods statements with a cascading foreign
    // key to device.
    const QString fk = " foreign key (dev_id) references device(id) on delete cascade)";
    QStringList s;
    s << "create table account(login text not null primary key, pwd text)";
    s << "create table org(id integer primary key autoincrement, name text not null, inn text not null, info blob)";
    // The comment column of device exists from version 2 on.
    s << QString("create table device(id integer primary key autoincrement, serial text not null, version text not null, "
                 "org_id integer not null, info blob, ipaddr text,%1 foreign key (org_id) references org(id) on delete cascade)")
             .arg(version >= 2 ? " comment text," : "");
    // From version 8 on, profile gains the logo column before the foreign-key tail.
    s << QString("create table profile(dev_id integer primary key, config blob, config_date integer, config_task integer, "
                 "state blob, state_date integer,%1") .arg(version >= 8 ? " logo blob," : "") + fk;
    // The goods columns depend on the version: unit from 4, excise from 9, and unit_id and country
    // from 10. For version 9, that gives unit and excise but neither unit_id nor country.
    s << QString("create table goods(dev_id integer not null, intcode text not null, barcode text, name text,%1%2 price double,%3%4 "
                 "dept_id integer not null, goods_tag integer default 1, primary key (dev_id, intcode),")
                 .arg(version >= 4 ? " unit text," : "", version >= 10 ? " unit_id integer," : "",
                      version >= 9 ? " excise double," : "", version >= 10 ? " country integer," : "") + fk;
    if (version >= 3)
        s << "create table ofd(id integer primary key autoincrement, name text not null, inn text, site text, url text, port integer)";
    if (version >= 5)
        s << QString("create table agents(id integer primary key autoincrement, agent_type integer not null, name_op text, "
                     "inn_op text, address_op text, phone_trop text, phone_prop text, phone_pa text, action_pa text, "
                     "name_ship text, phone_ship text%1)").arg(version >= 7 ? ",inn_ship text" : "");
    if (version >= 6)
        s << "create table clients(id integer primary key autoincrement, name text, inn text, contacts text)";

    // Each table gets one known row, so the tests can check that the conversion kept the data.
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
    // user_version is the number the start-up reads as the schema version of the file.
    s << QString("PRAGMA user_version = %1").arg(version);
    return s;
}

QStringList columnsOf(const QSqlDatabase& db, const QString& table)
{
    QStringList out;
    for (const QVariantList& row : rowsOf(db, QString("PRAGMA table_info(%1)").arg(table)))
        out << row.at(1).toString();
    return out;
}

QStringList filesIn(const QString& dir, const QString& pattern)
{
    // The names are sorted, so a list can be compared against an exact expected list.
    return QDir(dir).entryList({pattern}, QDir::Files, QDir::Name);
}

// Each case: a data folder of its own, the clock fixed, the store closed afterwards.
struct Start {
    // The member initialisers run before the constructor body, so the path is already derived from
    // the new app name.
    QString app = newApp();
    QString path = databaseFilePath(app);

    Start()
    {
        MessageBox::clear();
        // The clock is fixed, so backup names are predictable, for example
        // critical_backup_20240416T100000.bak.
        Clock::setFixed(QDateTime(QDate(2024, 4, 16), QTime(10, 0, 0), Qt::LocalTime));
    }
    ~Start()
    {
        // The store is closed before the clock is reset, so the next case does not find this
        // case's file still held open.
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
    // The data file and the backup folder both sit under the program-data folder, in
    // per-application subfolders.
    void paths()
    {
        QCOMPARE(databaseFilePath("Velmora Service"),
                 testenv::programData() + "/Velmora Engineering/Velmora Service/velmoraservice.db");
        QCOMPARE(backupDir("Velmora Service"), testenv::programData() + "/Velmora Engineering/Velmora Service/backup");
    }

    // Each of the ten older versions is paired with all three answers, which gives 30 rows.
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
        // openDatabase reports with an int: 0 is success, -1 is a declined or refused start, and
        // other values are failures during conversion.
        const int result = openDatabase(start.app);

        // Exactly one question is asked, whatever the version.
        QCOMPARE(MessageBox::shown().size(), 1);
        const MessageBox::Shown box = MessageBox::lastShown();
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.title, QString("Проверка версии БД"));
        QCOMPARE(box.text, QString("Версия БД (%1) устарела. Конвертировать до 11?").arg(version));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);

        // The local connection is read whether or not the user agreed, so the original data must
        // be intact in both cases.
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

        // On No or Cancel, nothing is converted or copied, and the store is either not on local or
        // not valid.
        if (answer != QMessageBox::Yes) {
            QCOMPARE(result, -1);
            QCOMPARE(velmora::db::getVersion(), version);
            QVERIFY(critical.isEmpty());
            QVERIFY(velmora::db::connectionName() != "local" || !velmora::db::database().isValid());
            return;
        }
        QCOMPARE(result, 0);
        QCOMPARE(velmora::db::getVersion(), 11u);
        QCOMPARE(velmora::db::connectionName(), QString("local"));
        // Before converting, one critical copy is made, named after the fixed clock.
        QCOMPARE(critical, QStringList{"critical_backup_20240416T100000.bak"});
        // After conversion, every column added in a later version is present, whatever version the
        // file started from.
        QVERIFY(columnsOf(db, "device").contains("comment"));
        for (const char* column : {"unit", "unit_id", "excise", "country"})
            QVERIFY2(columnsOf(db, "goods").contains(column), column);
        QVERIFY(columnsOf(db, "profile").contains("logo"));
        QVERIFY(columnsOf(db, "agents").contains("inn_ship"));
        // table_info on a missing table gives an empty list, so a non-empty list proves that the
        // table was created.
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
            // The replacement table is put first, so it exists before the fixture's own statements
            // run.
            statements.insert(0, version == 7 ? "create table profile(dev_id integer primary key, config blob, config_date integer, "
                                                "config_task integer, state blob, state_date integer, logo blob)"
                                              : "create table agents(id integer primary key autoincrement, agent_type integer not null, "
                                                "name_op text, inn_op text, address_op text, phone_trop text, phone_prop text, "
                                                "phone_pa text, action_pa text, name_ship text, phone_ship text, inn_ship text)");
            // After the insert at 0, index 4 is the fixture's profile statement for version 7, and
            // index 7 is its agents statement for version 5 (account, org, device, profile, goods
            // and ofd come before it). Removing it avoids creating the table twice.
            statements.removeAt(version == 7 ? 4 : 7); // the fixture's own table of that name
            QVERIFY(onFile(start.path, statements));
            MessageBox::answerNext(QMessageBox::Yes);
            // The conversion must succeed even though a column it would add is already there.
            QCOMPARE(openDatabase(start.app), 0);
            QCOMPARE(velmora::db::getVersion(), 11u);
        }
    }

    void currentVersion()
    {
        Start start;
        // A file made by init and stamped 11 needs no conversion.
        QVERIFY(velmora::db::init(start.path) == 0);
        QCOMPARE(velmora::db::setVersion(11), 0);
        velmora::db::close();
        QCOMPARE(openDatabase(start.app), 0);
        // A current file opens without any question.
        QVERIFY(MessageBox::shown().isEmpty());
        QCOMPARE(velmora::db::connectionName(), QString("local"));
        QCOMPARE(velmora::db::database().databaseName(), start.path);
        // A daily copy was made on the way.
        QCOMPARE(filesIn(backupDir(start.app), "*.bak"), QStringList{"velmora_backup_20240416.bak"});
    }

    void newerVersionRefused_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("12") << 12 << "12";
        // -1 is stored through unsigned(-1), which reads back as 4294967295 in the message.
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
        // The file's bytes are captured beforehand, to show that the refusal leaves them
        // untouched.
        const QByteArray before = bytesOf(start.path);
        MessageBox::answerNext(QMessageBox::Ok);
        QCOMPARE(openDatabase(start.app), -1);
        const MessageBox::Shown box = MessageBox::lastShown();
        QCOMPARE(box.icon, QMessageBox::Critical);
        QCOMPARE(box.title, QString("Проверка версии БД"));
        QCOMPARE(box.text, QString("Несовместимая версия БД (%1, требуется 11 или меньше)").arg(shown));
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        // The store is closed before the bytes are read again.
        velmora::db::close();
        QCOMPARE(bytesOf(start.path), before);
    }

    void missingFileIsCreated()
    {
        Start start;
        // A missing file is treated like a damaged one, and a Yes recreates it at version 11.
        MessageBox::answerNext(QMessageBox::Yes);
        QCOMPARE(openDatabase(start.app), 0);
        const MessageBox::Shown box = MessageBox::lastShown();
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.title, QString("Проверка версии БД"));
        QCOMPARE(box.text, QString("БД отсутствует или повреждена. Пересоздать БД?"));
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(velmora::db::getVersion(), 11u);
        QCOMPARE(velmora::db::connectionName(), QString("local"));
        // Masking with 0x0077 keeps the group and other permission bits; none may be set on the
        // data folder.
        QCOMPARE(QFile::permissions(QFileInfo(start.path).path()) & 0x0077, QFileDevice::Permissions());
    }

    void missingFileDeclined()
    {
        Start start;
        // Closing the box without choosing a button counts as declining, and the start returns -1.
        MessageBox::answerNextClosed();
        QCOMPARE(openDatabase(start.app), -1);
        // The file init made stays, at version 0.
        QCOMPARE(velmora::db::getVersion(), 0u);
    }

    void garbageFileSurvivesRecreation()
    {
        Start start;
        QVERIFY(QDir().mkpath(QFileInfo(start.path).path()));
        // A deterministic 8192-byte pattern is written as the data file, so that any copy can be
        // compared byte for byte.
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
        // When recreation is declined, the file is left exactly as it was.
        QCOMPARE(bytesOf(start.path), garbage);
        velmora::db::close();

        MessageBox::answerNext(QMessageBox::Yes);
        QCOMPARE(openDatabase(start.app), 0);
        QCOMPARE(velmora::db::getVersion(), 11u);
        const QStringList aside = filesIn(backupDir(start.app), "damaged_*.db");
        // When recreation is accepted, the old file is moved into the backup folder under a name
        // with the clock's time, with its content unchanged.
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
            // A plain file at the backup folder's path stops the folder from being created, so the
            // damaged file cannot be moved aside.
            QFile blocker(backupDir(start.app));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        MessageBox::answerNext(QMessageBox::Yes);
        // Two answers are queued: Yes to recreate, then Ok for the error that follows.
        MessageBox::answerNext(QMessageBox::Ok);
        QCOMPARE(openDatabase(start.app), -1);
        const MessageBox::Shown box = MessageBox::lastShown();
        QCOMPARE(box.icon, QMessageBox::NoIcon);
        QCOMPARE(box.title, start.app);
        QCOMPARE(box.text, QString("Не могу удалить файл БД"));
        // When the file cannot be moved aside, it is left in place untouched.
        QCOMPARE(bytesOf(start.path), QByteArray(4096, 'g'));
    }

    void criticalCopyFails()
    {
        Start start;
        QVERIFY(onFile(start.path, fixture(9)));
        {
            // The plain file blocks the backup folder, so the critical copy cannot be written.
            QFile blocker(backupDir(start.app));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        MessageBox::answerNext(QMessageBox::Yes);
        const int result = openDatabase(start.app);
        QVERIFY(result >= 1 && result <= 4);
        // The version stays at 9 and no country column appears, so the conversion does not start
        // without its critical copy.
        QCOMPARE(velmora::db::getVersion(), 9u);
        QVERIFY(!columnsOf(velmora::db::localDatabase(), "goods").contains("country"));
    }

    void failedStepRestoresTheCriticalCopy()
    {
        Start start;
        // A version-1 file whose device table is a view: the comment column cannot be added.
        QStringList statements = fixture(1);
        // device becomes a table named device_data, with a view called device placed right after
        // it, at index 3 after account, org and device_data, so that adding a column to device
        // fails.
        statements.replaceInStrings("create table device(", "create table device_data(");
        statements.replaceInStrings("insert into device(", "insert into device_data(");
        statements.insert(3, "create view device as select * from device_data");
        statements.replaceInStrings("references device(id)", "references device_data(id)");
        QVERIFY(onFile(start.path, statements));
        MessageBox::answerNext(QMessageBox::Yes);
        // The failing step makes openDatabase return 2, and afterwards no local connection is left
        // registered.
        QCOMPARE(openDatabase(start.app), 2);
        QVERIFY(!QSqlDatabase::contains("local"));
        const QString critical = backupDir(start.app) + "/critical_backup_20240416T100000.bak";
        // The data file is byte-identical to the critical copy, which shows that it was restored
        // after the failure.
        QCOMPARE(bytesOf(start.path), bytesOf(critical));
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "check");
        db.setDatabaseName(start.path);
        QVERIFY(db.open());
        QCOMPARE(scalar(db, "PRAGMA user_version").toInt(), 1);
        QCOMPARE(scalar(db, "select serial from device").toString(), QString("0001234567"));
        // Nothing of the steps before the failed one is left.
        QVERIFY(!columnsOf(db, "goods").contains("unit"));
        db.close();
        // The handle is reset before removeDatabase, so no copy still refers to the connection.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase("check");
    }

    void failedVersionWriteRestoresTheCriticalCopy()
    {
        Start start;
        QVERIFY(onFile(start.path, fixture(10)));
        // Another program holds the file's write lock: every table exists, but the version
        // cannot be written.
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(start.path);
        QVERIFY(other.open());
        // The tables that version 11 adds are created in advance, so the only write left to fail
        // is the version stamp.
        QVERIFY(execSql(other, "create table if not exists oism(id integer primary key autoincrement, name text, url text, port integer)"));
        QVERIFY(execSql(other, "create table if not exists okp(id integer primary key autoincrement, name text, url text, port integer)"));
        // begin immediate takes the write lock and holds it, so writes through the store's
        // connection fail until the rollback.
        QVERIFY(execSql(other, "begin immediate"));
        MessageBox::answerNext(QMessageBox::Yes);
        const int result = openDatabase(start.app);
        QVERIFY(result >= 1 && result <= 4);
        // The lock is released before the file's bytes are compared.
        execSql(other, "rollback");
        other.close();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
        const QString critical = backupDir(start.app) + "/critical_backup_20240416T100000.bak";
        QCOMPARE(bytesOf(start.path), bytesOf(critical));
        QVERIFY(!QSqlDatabase::contains("local"));
    }

    void replaceFileKeepsTheTargetOnFailure()
    {
        QTemporaryDir dir;
        const QString target = dir.path() + "/target.db";
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("current");
        file.close();
        // A missing source makes replaceFile return false, and the target keeps its content.
        QVERIFY(!velmora::db::replaceFile(dir.path() + "/missing.bak", target));
        QCOMPARE(bytesOf(target), QByteArray("current"));
        QFile src(dir.path() + "/copy.bak");
        QVERIFY(src.open(QIODevice::WriteOnly));
        src.write("restored");
        src.close();
        QVERIFY(velmora::db::replaceFile(src.fileName(), target));
        QCOMPARE(bytesOf(target), QByteArray("restored"));
        // After a successful replace, the folder holds exactly two files.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
    }
};

// This test class runs with a GUI application.
VELMORA_TEST_GUI_MAIN(TestStartup)
#include "tst_startup.moc"
