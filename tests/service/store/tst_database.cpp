// The two connections of the local store, their tables and the direct queries.
#include "storetest.h"
#include "testenv.h"

#include <QFile>
#include <QFileInfo>

namespace {

// The tables as every file of this program holds them, in the order of creation.
const QStringList localStatements = {
    "create table if not exists account(login text not null primary key, pwd text)",
    "create table if not exists org(id integer primary key autoincrement, name text not null, inn text not null, info blob)",
    "create table if not exists device(id integer primary key autoincrement, serial text not null, version text not null, org_id integer not null, info blob, ipaddr text, comment text, foreign key (org_id) references org(id) on delete cascade)",
    "create table if not exists profile(dev_id integer primary key, config blob, config_date integer, config_task integer, state blob, state_date integer, logo blob, foreign key (dev_id) references device(id) on delete cascade)",
    "create table if not exists goods(dev_id integer not null, intcode text not null, barcode text, name text, unit text, unit_id integer, price double, excise double, country integer, dept_id integer not null, goods_tag integer default 1, primary key (dev_id, intcode), foreign key (dev_id) references device(id) on delete cascade)",
    "create table if not exists ofd(id integer primary key autoincrement, name text not null, inn text, site text, url text, port integer)",
    "create table if not exists agents(id integer primary key autoincrement, agent_type integer not null, name_op text, inn_op text, address_op text, phone_trop text, phone_prop text, phone_pa text, action_pa text, name_ship text, phone_ship text,inn_ship text)",
    "create table if not exists clients(id integer primary key autoincrement, name text, inn text, contacts text)",
    "create table if not exists oism(id integer primary key autoincrement, name text, url text, port integer)",
    "create table if not exists okp(id integer primary key autoincrement, name text, url text, port integer)",
};

// The cloud connection holds this table besides the local ones other than account;
// initCreatesFolderAndBothSchemas expects it right after profile.
const QString taskStatement =
    "create table if not exists task(dev_id integer not null, account_id integer not null, task_id integer not null, status integer, primary key (dev_id, account_id))";

// sqlite_master keeps the text with its head rewritten.
QStringList stored(const QStringList& statements)
{
    QStringList out;
    // s is a copy, since replace changes the string in place.
    for (QString s : statements)
        out.append(s.replace("create table if not exists ", "CREATE TABLE "));
    return out;
}

QStringList tablesOf(const QSqlDatabase& db)
{
    QStringList out;
    // sqlite_sequence is left out, as SQLite makes it itself for autoincrement tables; order by
    // rowid keeps creation order for comparison with the lists above.
    for (const QVariantList& row :
         rowsOf(db, "select sql from sqlite_master where type='table' and name<>'sqlite_sequence' order by rowid"))
        out.append(row.first().toString());
    return out;
}

// Org 1 owning device 5 with a profile and two goods rows sharing one barcode, so a barcode count
// for device 5 is 2 and a device delete has children to cascade to.
void addDeviceWithProfileAndGoods(const QSqlDatabase& db)
{
    QVERIFY(execSql(db, "insert into org(id, name, inn) values (1, 'Org', '7700000000')"));
    QVERIFY(execSql(db, "insert into device(id, serial, version, org_id) values (5, '0001', '3.64.120', 1)"));
    QVERIFY(execSql(db, "insert into profile(dev_id, config) values (5, x'0102')"));
    QVERIFY(execSql(db, "insert into goods(dev_id, intcode, barcode, dept_id) values (5, '1', '4600000000001', 1)"));
    QVERIFY(execSql(db, "insert into goods(dev_id, intcode, barcode, dept_id) values (5, '2', '4600000000001', 1)"));
}

} // namespace

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    // Runs first: nothing has been made current yet.
    void beforeUseLocalEveryQueryFailsWithConnectionError()
    {
        // Built without init, so the test calls init itself and never calls useLocal.
        TempStore store(false);
        QCOMPARE(velmora::db::init(store.path), 0);
        QVERIFY(velmora::db::connectionName().isEmpty());
        QVERIFY(!velmora::db::database().isValid());
        // With no current connection the deletes report 1 while the count gives 0, the same as no
        // match.
        QCOMPARE(velmora::db::deleteAgents(), 1);
        QCOMPARE(velmora::db::deleteClient(1), 1);
        QCOMPARE(velmora::db::deleteGoodsByDevice(1), 1);
        QCOMPARE(velmora::db::countGoodsByBarcodeAndDevice("1", 1), 0);
        // "local" is there all the same.
        QVERIFY(velmora::db::localDatabase().isOpen());
    }

    void initCreatesFolderAndBothSchemas()
    {
        TempStore store(false);
        // The data folder does not exist yet; init must create it.
        QVERIFY(!QFileInfo::exists(QFileInfo(store.path).path()));
        QCOMPARE(velmora::db::init(store.path), 0);
        QVERIFY(QFileInfo(store.path).isFile());
        QCOMPARE(QFile::permissions(QFileInfo(store.path).path()) & 0x0077,
                 QFileDevice::Permissions()); // no group or other bits
        QCOMPARE(tablesOf(velmora::db::localDatabase()), stored(localStatements));

        // The cloud schema is the local one without account and with task inserted fourth, after
        // org, device and profile.
        QStringList cloud = localStatements.mid(1);
        cloud.insert(3, taskStatement);
        QCOMPARE(tablesOf(QSqlDatabase::database("cloud")), stored(cloud));
        QCOMPARE(QSqlDatabase::database("cloud").databaseName(), QString(":memory:"));
        // init leaves the current connection as it was.
        QVERIFY(velmora::db::connectionName().isEmpty());
    }

    void initKeepsOlderTables()
    {
        TempStore store(false);
        // The private folder is made first so the older-style file can be created in it.
        QVERIFY(velmora::db::makePrivatePath(QFileInfo(store.path).path()));
        {
            QSqlDatabase old = QSqlDatabase::addDatabase("QSQLITE", "old");
            old.setDatabaseName(store.path);
            QVERIFY(old.open());
            QVERIFY(execSql(old, "create table goods(dev_id integer not null, intcode text not null, name text)"));
            old.close();
        }
        QSqlDatabase::removeDatabase("old");
        QCOMPARE(velmora::db::init(store.path), 0);
        const QList<QVariantList> goods =
            rowsOf(velmora::db::localDatabase(), "select sql from sqlite_master where name='goods'");
        // The older goods table keeps its three columns: create if not exists leaves an existing
        // table alone.
        QCOMPARE(goods.first().first().toString(),
                 QString("CREATE TABLE goods(dev_id integer not null, intcode text not null, name text)"));
        // Ten tables, as many as localStatements, so the missing ones were still added.
        QCOMPARE(tablesOf(velmora::db::localDatabase()).size(), 10);
    }

    void failingOpenCreatesNoCloudConnection()
    {
        QTemporaryDir dir;
        QFile blocker(dir.path() + "/file");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // A plain file stands where the folder should be, so init returns 1.
        QCOMPARE(velmora::db::init(dir.path() + "/file/velmoraservice.db"), 1);
        // The local connection stays registered after the failure until close removes it; cloud is
        // never added.
        QVERIFY(QSqlDatabase::contains("local"));
        QVERIFY(!QSqlDatabase::contains("cloud"));
        velmora::db::close();
        QVERIFY(!QSqlDatabase::contains("local"));
    }

    void garbageFileFailsWithStatementError()
    {
        TempStore store(false);
        QVERIFY(velmora::db::makePrivatePath(QFileInfo(store.path).path()));
        QFile file(store.path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        file.close();
        // A file of non-database bytes makes init return 2 rather than the 1 of a failed open.
        QCOMPARE(velmora::db::init(store.path), 2);
        QVERIFY(!QSqlDatabase::contains("cloud"));
    }

    void currentConnection()
    {
        TempStore store;
        QCOMPARE(velmora::db::connectionName(), QString("local"));
        QCOMPARE(velmora::db::database().connectionName(), QString("local"));
        // useCloud switches what database() returns; localDatabase stays on the file.
        velmora::db::useCloud();
        QCOMPARE(velmora::db::connectionName(), QString("cloud"));
        QCOMPARE(velmora::db::database().databaseName(), QString(":memory:"));
        QCOMPARE(velmora::db::localDatabase().databaseName(), store.path);
        velmora::db::useLocal();
        QCOMPARE(velmora::db::database().databaseName(), store.path);
    }

    void goodsQueries()
    {
        TempStore store;
        const QSqlDatabase db = velmora::db::database();
        addDeviceWithProfileAndGoods(db);
        QVERIFY(execSql(db, "insert into device(id, serial, version, org_id) values (6, '0002', '3.64.120', 1)"));
        QVERIFY(
            execSql(db, "insert into goods(dev_id, intcode, barcode, dept_id) values (6, '1', '4600000000001', 1)"));

        QCOMPARE(velmora::db::countGoodsByBarcodeAndDevice("4600000000001", 5), 2);
        QCOMPARE(velmora::db::countGoodsByBarcodeAndDevice("4600000000001", 6), 1);
        // A quoted text matches no barcode; the count is 0 and not every row.
        QCOMPARE(velmora::db::countGoodsByBarcodeAndDevice("' or 1=1 --", 5), 0);
        QCOMPARE(velmora::db::deleteGoodsByDevice(5), 0);
        QCOMPARE(scalar(db, "select count(*) from goods").toInt(), 1);
        // Deleting for a device with no goods is not an error.
        QCOMPARE(velmora::db::deleteGoodsByDevice(99), 0);

        QVERIFY(execSql(db, "drop table goods"));
        // With the table dropped the count still gives 0, so it cannot tell a failure from no
        // match; the delete reports the failure as 2.
        QCOMPARE(velmora::db::countGoodsByBarcodeAndDevice("4600000000001", 6), 0);
        QCOMPARE(velmora::db::deleteGoodsByDevice(6), 2);
    }

    void directoryDeletes()
    {
        TempStore store;
        const QSqlDatabase db = velmora::db::database();
        for (int id : {1, 2, 3}) {
            QVERIFY(execSql(db, QString("insert into agents(id, agent_type) values (%1, 1)").arg(id)));
            QVERIFY(execSql(db, QString("insert into clients(id, name) values (%1, 'c')").arg(id)));
        }
        // Deleting an id that is absent also returns 0.
        QCOMPARE(velmora::db::deleteAgent(2), 0);
        QCOMPARE(velmora::db::deleteClient(3), 0);
        QCOMPARE(velmora::db::deleteAgent(42), 0);
        QCOMPARE(velmora::db::deleteClient(42), 0);
        // Only agent 2 and client 3 went.
        QCOMPARE(scalar(db, "select group_concat(id) from agents").toString(), QString("1,3"));
        QCOMPARE(scalar(db, "select group_concat(id) from clients").toString(), QString("1,2"));
        QCOMPARE(velmora::db::deleteAgents(), 0);
        QCOMPARE(velmora::db::deleteClients(), 0);
        QCOMPARE(scalar(db, "select count(*) from agents").toInt() + scalar(db, "select count(*) from clients").toInt(),
                 0);

        QVERIFY(execSql(db, "drop table clients"));
        // A missing table turns both the bulk and the single delete into 2.
        QCOMPARE(velmora::db::deleteClients(), 2);
        QCOMPARE(velmora::db::deleteClient(1), 2);
    }

    void cascadesOnLocalOnly()
    {
        TempStore store;
        addDeviceWithProfileAndGoods(velmora::db::database());
        QVERIFY(execSql(velmora::db::database(), "delete from device where id=5"));
        // On local the device delete cascades to its profile and goods.
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from profile").toInt(), 0);
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from goods").toInt(), 0);
        // Organisation deletes reach the devices too.
        QVERIFY(execSql(velmora::db::database(),
                        "insert into device(id, serial, version, org_id) values (7, '3', '3.64.1', 1)"));
        // Deleting the organisation cascades to device 7 through org_id.
        QVERIFY(execSql(velmora::db::database(), "delete from org"));
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from device").toInt(), 0);

        velmora::db::useCloud();
        addDeviceWithProfileAndGoods(velmora::db::database());
        QVERIFY(execSql(velmora::db::database(), "delete from device where id=5"));
        // On cloud the same delete leaves the profile and goods rows: no cascade runs there.
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from profile").toInt(), 1);
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from goods").toInt(), 2);
    }

    void closeDropsTheCurrentHandle()
    {
        {
            TempStore store;
            QVERIFY(velmora::db::database().isOpen());
        }
        // The destructor's close removed both connections.
        QVERIFY(!QSqlDatabase::contains("local"));
        QVERIFY(!QSqlDatabase::contains("cloud"));
        // The name stays "local", but queries through it now fail with 1.
        QCOMPARE(velmora::db::connectionName(), QString("local"));
        QCOMPARE(velmora::db::deleteAgents(), 1);
    }

    void heldAloneKeepsOthersOut()
    {
        TempStore store;
        QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other");
        other.setDatabaseName(store.path);
        // A zero busy timeout makes the other connection fail at once instead of waiting for the
        // lock.
        other.setConnectOptions("QSQLITE_BUSY_TIMEOUT=0");
        QVERIFY(other.open());
        {
            // Holding the file alone still lets the holder write.
            QCOMPARE(velmora::db::holdLocalAlone(), 0);
            // Not even a read gets through, and the holder goes on as usual.
            QSqlQuery read(other);
            QVERIFY(!read.exec("select count(*) from org"));
            QVERIFY(velmora::db::lockedOut(read.lastError()));
            QVERIFY(execSql(velmora::db::localDatabase(), "insert into org(id, name, inn) values (1, 'Org', '1')"));
            // After release, the other connection can write again.
            velmora::db::releaseLocal();
            QVERIFY(execSql(other, "insert into org(id, name, inn) values (2, 'Other', '2')"));

            // The other way round: refused, and told as held; what the other program began
            // it can still finish.
            QVERIFY(execSql(other, "begin immediate"));
            QVERIFY(execSql(other, "insert into org(id, name, inn) values (3, 'Third', '3')"));
            // Without waiting, holdLocalAlone fails at once instead of blocking until the commit.
            QVERIFY(execSql(velmora::db::localDatabase(), "PRAGMA busy_timeout = 0"));
            QSqlError error;
            QVERIFY(velmora::db::holdLocalAlone(&error) != 0);
            QVERIFY(velmora::db::lockedOut(error));
            QVERIFY(execSql(other, "commit"));
            // Rows 1, 2 and 3 are all there.
            QCOMPARE(scalar(velmora::db::localDatabase(), "select count(*) from org").toInt(), 3);
            // A statement's own failure is not a held file.
            QSqlQuery wrong(velmora::db::localDatabase());
            QVERIFY(!wrong.exec("select * from no_such_table"));
            QVERIFY(!velmora::db::lockedOut(wrong.lastError()));
        }
        other.close();
        // The handle is dropped before removeDatabase, which expects no QSqlDatabase still using
        // the connection.
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase("other");
    }
};

VELMORA_TEST_GUILESS_MAIN(TestDatabase)
#include "tst_database.moc"
