// The object-to-table layer: registry, statement texts, record states, collections,
// keys from the sequence table and stored procedures.
#include "store/bomaccount.h"
#include "store/bomagent.h"
#include "store/bomclient.h"
#include "store/bomdevice.h"
#include "store/bomdevicebyserial.h"
#include "store/bomdevicetable.h"
#include "store/bommanager.h"
#include "store/bomofd.h"
#include "store/bomorganization.h"
#include "store/bomorganizationbyinn.h"
#include "store/bomorganizationtable.h"
#include "store/bomprofile.h"
#include "store/bomserver.h"
#include "store/perobjects.h"
#include "storetest.h"
#include "testenv.h"

#include <functional>
#include <memory>

namespace {

// A procedure with one input and one output; the store's SQLite has no procedures.
class TestProcedure : public PerStoredProcedure
{
    Q_OBJECT
    Q_PROPERTY(QVariant Input READ input WRITE setInput)
    Q_PROPERTY(QVariant Output READ output WRITE setOutput)
public:
    QVariant input() const { return m_input; }
    void setInput(const QVariant& v) { m_input = v; }
    QVariant output() const { return m_output; }
    void setOutput(const QVariant& v) { m_output = v; }

private:
    // The mappings in proceduresFail reach these through the Input and Output property names; no
    // database fills them, since every call on the procedure fails.
    QVariant m_input;
    QVariant m_output;
};

// A collection whose class was never given an item class.
class UnregisteredTable : public PerCollection
{
    Q_OBJECT
public:
    using PerCollection::PerCollection;
    // BomManager knows no item class for this collection, and collectionWithoutItemClass shows
    // select and save then refuse; this override only fills items by hand.
    QSharedPointer<PerObject> newItem() override
    {
        QSharedPointer<PerObject> item(new BomDevice(connection));
        items.append(item);
        return item;
    }
};

QString local()
{
    // The store's connection name, which every record here is bound to and which generateOID and
    // emptyTable also take.
    return velmora::db::connectionName();
}

// Inserts one organization and returns its key, or -1 when the save did not end Synced, so a
// failed write shows up as a wrong key in the callers' comparisons. setModified(true) moves the
// new record to Insert and draws its key; in a fresh store the first organization gets 0.
qint64 storeOrganization(const QString& name, const QString& inn)
{
    BomOrganization org(local());
    org.setName(name);
    org.setInn(inn);
    org.setModified(true);
    org.save();
    return org.state == PerObject::Synced ? org.id().toLongLong() : -1;
}

// Same for a device; orgId must name a stored organization, since the local connection refuses an
// org_id with no row behind it.
qint64 storeDevice(const QString& serial, qint64 orgId)
{
    BomDevice device(local());
    device.setSerial(serial);
    device.setVersion("3.64.120");
    device.setOrgId(orgId);
    device.setModified(true);
    device.save();
    return device.state == PerObject::Synced ? device.id().toLongLong() : -1;
}

} // namespace

class TestPerObjects : public QObject
{
    Q_OBJECT
private slots:
    // Registers the mappings once for all tests; the statement and collection tests read them.
    void initTestCase() { BomManager::instance()->registerClasses(); }

    void registry()
    {
        BomManager* manager = BomManager::instance();
        // Whole-registry counts: adding a record class or a foreign link changes them.
        QCOMPARE(manager->allMappings().size(), 54);
        QCOMPARE(manager->allForeigns().size(), 1);
        const MappingList links = manager->foreignsForTable("device", "BomOrganization");
        QCOMPARE(links.size(), 1);
        // The link runs from device.org_id to BomOrganization's Id property.
        QCOMPARE(links.first().column->name, QByteArray("org_id"));
        QCOMPARE(links.first().property->name, QByteArray("Id"));
        // The link holds the device mapping's own column entry.
        QVERIFY(links.first().column == manager->mappingsForClass("BomDevice").at(3).column);
        // Class names are matched case-sensitively, and profile has no link to organizations.
        QVERIFY(manager->foreignsForTable("device", "bomorganization").isEmpty());
        QVERIFY(manager->foreignsForTable("profile", "BomOrganization").isEmpty());
        QVERIFY(manager->mappingsForClass("BomNothing").isEmpty());
        QCOMPARE(manager->itemClass("BomDeviceTable"), QByteArray("BomDevice"));
        QCOMPARE(manager->itemClass("BomOrganizationTable"), QByteArray("BomOrganization"));
        // A record class is not a collection and has no item class.
        QVERIFY(manager->itemClass("BomDevice").isEmpty());
        QCOMPARE(manager->mappingsForClass("BomProfile").first().column->flags, 6);
        QVERIFY(manager->isRegisteredTable("okp"));
        QVERIFY(!manager->isRegisteredTable("goods"));
    }

    void collectionRegisteredTwiceTakesTheLastItemClass()
    {
        BomManager* manager = BomManager::instance();
        manager->addCollection("TestTwice", "BomOfd");
        manager->addCollection("TestTwice", "BomClient");
        // A second registration replaces the first rather than being refused.
        QCOMPARE(manager->itemClass("TestTwice"), QByteArray("BomClient"));
    }

    void builders()
    {
        const MappingList device = BomManager::instance()->mappingsForClass("BomDevice");
        const MappingList keys = perobjects::filterByFlags(device, BomManager::KeyFlag);
        QCOMPARE(perobjects::tableName(device), QString("device"));
        QVERIFY(perobjects::tableName(MappingList()).isNull());
        // Column lists join with bare commas, placeholders with a comma and a space; insertClause
        // puts the two together.
        QCOMPARE(perobjects::columnList(device.mid(0, 3)), QString("id,serial,version"));
        QCOMPARE(perobjects::placeholderList(device.mid(0, 3)), QString(":id, :serial, :version"));
        QCOMPARE(perobjects::insertClause(device.mid(0, 2)), QString("(id,serial) values (:id, :serial)"));
        // The set clause leaves out the key: of id, serial and version only the last two are set.
        QCOMPARE(perobjects::setClause(device.mid(0, 3)), QString("serial = :serial, version = :version"));
        QCOMPARE(perobjects::whereClause(device.mid(1, 2)), QString("where serial = :serial and version = :version"));
        // No mappings give no where clause at all, not even the keyword.
        QCOMPARE(perobjects::whereClause(MappingList()), QString());
        QCOMPARE(perobjects::filterByFlags(device, BomManager::ForeignFlag).size(), 1);
        QCOMPARE(keys.size(), 1);
        // The joined flags pick six of the seven device columns listed in the insert text below.
        QCOMPARE(perobjects::filterByFlags(device, BomManager::ColumnFlag | BomManager::KeyFlag).size(), 6);
    }

    void statements_data()
    {
        QTest::addColumn<QString>("cls");
        QTest::addColumn<QString>("select");
        QTest::addColumn<QString>("insert");
        QTest::addColumn<QString>("update");
        QTest::addColumn<QString>("remove");
        // For each class the key column alone forms the where clause of select, update and delete,
        // and update sets every other column.
        QTest::newRow("account") << "BomAccount"
                                 << "select * from account where login = :login"
                                 << "insert into account (login,pwd) values (:login, :pwd)"
                                 << "update account set pwd = :pwd where login = :login"
                                 << "delete from account where login = :login";
        QTest::newRow("organization") << "BomOrganization"
                                      << "select * from org where id = :id"
                                      << "insert into org (id,name,inn,info) values (:id, :name, :inn, :info)"
                                      << "update org set name = :name, inn = :inn, info = :info where id = :id"
                                      << "delete from org where id = :id";
        // The lookup classes key on inn and serial instead, so for them id is one more column the
        // update sets.
        QTest::newRow("organization by inn") << "BomOrganizationByInn"
                                             << "select * from org where inn = :inn"
                                             << "insert into org (id,inn) values (:id, :inn)"
                                             << "update org set id = :id where inn = :inn"
                                             << "delete from org where inn = :inn";
        QTest::newRow("device")
            << "BomDevice"
            << "select * from device where id = :id"
            << "insert into device (id,serial,version,org_id,info,ipaddr,comment) values (:id, :serial, :version, :org_id, :info, :ipaddr, :comment)"
            << "update device set serial = :serial, version = :version, org_id = :org_id, info = :info, ipaddr = :ipaddr, comment = :comment where id = :id"
            << "delete from device where id = :id";
        QTest::newRow("device by serial") << "BomDeviceBySerial"
                                          << "select * from device where serial = :serial"
                                          << "insert into device (id,serial) values (:id, :serial)"
                                          << "update device set id = :id where serial = :serial"
                                          << "delete from device where serial = :serial";
        QTest::newRow("profile")
            << "BomProfile"
            << "select * from profile where dev_id = :dev_id"
            << "insert into profile (dev_id,config,config_date,config_task,state,state_date,logo) values (:dev_id, :config, :config_date, :config_task, :state, :state_date, :logo)"
            << "update profile set config = :config, config_date = :config_date, config_task = :config_task, state = :state, state_date = :state_date, logo = :logo where dev_id = :dev_id"
            << "delete from profile where dev_id = :dev_id";
        QTest::newRow("ofd")
            << "BomOfd"
            << "select * from ofd where id = :id"
            << "insert into ofd (id,name,inn,site,url,port) values (:id, :name, :inn, :site, :url, :port)"
            << "update ofd set name = :name, inn = :inn, site = :site, url = :url, port = :port where id = :id"
            << "delete from ofd where id = :id";
        QTest::newRow("agent")
            << "BomAgent"
            << "select * from agents where id = :id"
            << "insert into agents (id,agent_type,name_op,inn_op,addrEss_op,phone_trop,phone_prop,phone_pa,action_pa,name_ship,phone_ship,inn_ship) values (:id, :agent_type, :name_op, :inn_op, :addrEss_op, :phone_trop, :phone_prop, :phone_pa, :action_pa, :name_ship, :phone_ship, :inn_ship)"
            << "update agents set agent_type = :agent_type, name_op = :name_op, inn_op = :inn_op, addrEss_op = :addrEss_op, phone_trop = :phone_trop, phone_prop = :phone_prop, phone_pa = :phone_pa, action_pa = :action_pa, name_ship = :name_ship, phone_ship = :phone_ship, inn_ship = :inn_ship where id = :id"
            << "delete from agents where id = :id";
        QTest::newRow("client") << "BomClient"
                                << "select * from clients where id = :id"
                                << "insert into clients (id,name,inn,contacts) values (:id, :name, :inn, :contacts)"
                                << "update clients set name = :name, inn = :inn, contacts = :contacts where id = :id"
                                << "delete from clients where id = :id";
        // oism and okp share one column layout, so their rows are built in a loop.
        for (const char* table : {"oism", "okp"}) {
            const QString t = table;
            QTest::newRow(table) << (t == "oism" ? "BomOism" : "BomOkp") << "select * from " + t + " where id = :id"
                                 << "insert into " + t + " (id,name,url,port) values (:id, :name, :url, :port)"
                                 << "update " + t + " set name = :name, url = :url, port = :port where id = :id"
                                 << "delete from " + t + " where id = :id";
        }
    }
    void statements()
    {
        QFETCH(QString, cls);
        QFETCH(QString, select);
        QFETCH(QString, insert);
        QFETCH(QString, update);
        QFETCH(QString, remove);
        // mappingsForClass takes the class name as Latin-1 bytes.
        const MappingList all = BomManager::instance()->mappingsForClass(cls.toLatin1().constData());
        QCOMPARE(perobjects::selectText(all), select);
        QCOMPARE(perobjects::insertText(all), insert);
        QCOMPARE(perobjects::updateText(all), update);
        QCOMPARE(perobjects::deleteText(all), remove);
    }

    void keyQueries()
    {
        BomManager* manager = BomManager::instance();
        const MappingList device = manager->mappingsForClass("BomDevice");
        // With the foreign link the key query filters on org_id; without links the text ends in a
        // space where the where clause would follow.
        QCOMPARE(perobjects::primaryKeysText(device, manager->foreignsForTable("device", "BomOrganization")),
                 QString("select id from device where org_id = :org_id"));
        QCOMPARE(perobjects::primaryKeysText(device, MappingList()), QString("select id from device "));
        QCOMPARE(perobjects::primaryKeysText(manager->mappingsForClass("BomOrganization"), MappingList()),
                 QString("select id from org "));
    }

    void saveWithoutStatementWritesNothing()
    {
        TempStore store;
        BomOfd ofd(local());
        ofd.setName("OFD");
        // A name set without setModified leaves the record New: save has nothing to run and
        // reports false.
        QVERIFY(!ofd.save());
        QCOMPARE(ofd.state, int(PerObject::New));
        // setModified(false) declares the record equal to its row, so it turns Synced without any
        // write, and save still reports false.
        ofd.setModified(false);
        QVERIFY(!ofd.save());
        QCOMPARE(ofd.state, int(PerObject::Synced));
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from ofd").toInt(), 0);
    }

    void lifecycle()
    {
        TempStore store;
        BomOfd ofd(local());
        ofd.setName("Первый ОФД");
        ofd.setPort(7777);
        ofd.setModified(true);
        // setModified(true) on a New record asks for an insert.
        QCOMPARE(ofd.state, int(PerObject::Insert));
        QVERIFY(ofd.save());
        QCOMPARE(ofd.state, int(PerObject::Synced));
        // The database numbered the row and the record knows its key.
        QCOMPARE(ofd.id().toLongLong(), 1LL);

        ofd.setUrl("ofd.example");
        ofd.setModified(true);
        // On a Synced record the same call asks for an update.
        QCOMPARE(ofd.state, int(PerObject::Update));
        QVERIFY(ofd.save());
        QCOMPARE(ofd.state, int(PerObject::Synced));

        BomOfd read(local());
        read.setId(1);
        QVERIFY(read.select());
        QCOMPARE(read.state, int(PerObject::Synced));
        QCOMPARE(read.name().toString(), QString("Первый ОФД"));
        QCOMPARE(read.url().toString(), QString("ofd.example"));
        QCOMPARE(read.port().toInt(), 7777);
        // A column never set reads back as null, not as an empty string.
        QVERIFY(read.inn().isNull());

        read.remove();
        // remove only marks the record; the row goes at the next save.
        QCOMPARE(read.state, int(PerObject::Delete));
        QVERIFY(read.save());
        QCOMPARE(read.state, int(PerObject::Deleted));
        read.remove();
        // Deleted is final: neither remove nor setModified moves it.
        QCOMPARE(read.state, int(PerObject::Deleted));
        read.setModified(true);
        QCOMPARE(read.state, int(PerObject::Deleted));
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from ofd").toInt(), 0);

        // clear is the way out of Deleted: state back to New and every property null.
        read.clear();
        QCOMPARE(read.state, int(PerObject::New));
        QVERIFY(read.id().isNull() && read.name().isNull() && read.port().isNull());
    }

    void selectWithoutRowChangesNothing()
    {
        TempStore store;
        BomClient client(local());
        client.setId(42);
        client.setName("kept");
        // False then true moves a New record through Synced to Update without touching the
        // database.
        client.setModified(false);
        client.setModified(true);
        // A select that finds no row returns false but keeps state and values and sets no error: a
        // missing row is not a failed statement.
        QVERIFY(!client.select());
        QCOMPARE(client.state, int(PerObject::Update));
        QCOMPARE(client.name().toString(), QString("kept"));
        QCOMPARE(client.id().toInt(), 42);
        QVERIFY(!client.lastError().isValid());
    }

    void updateOrDeleteOfAMissingRowFails()
    {
        TempStore store;
        BomClient client(local());
        client.setId(42);
        client.setModified(false);
        client.setModified(true);
        // An update that touches no row returns false and stays Update, again without an error.
        QVERIFY(!client.save());
        QCOMPARE(client.state, int(PerObject::Update));
        // Back to Synced so that remove can mark it Delete; the delete then also touches no row.
        client.setModified(false);
        client.remove();
        QVERIFY(!client.save());
        QCOMPARE(client.state, int(PerObject::Delete));
        QVERIFY(!client.lastError().isValid());
    }

    void deleteThenSelectMarksDeletedAndKeepsTheRow()
    {
        TempStore store;
        BomClient client(local());
        client.setName("c");
        client.setModified(true);
        QVERIFY(client.save());
        client.remove();
        // A select on a record marked Delete finds the row yet leaves the record Deleted, not
        // Synced; the row itself stays.
        QVERIFY(client.select());
        QCOMPARE(client.state, int(PerObject::Deleted));
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from clients").toInt(), 1);
    }

    void failedStatementKeepsStateAndReportsItsType()
    {
        TempStore store;
        BomDevice device(local());
        device.setSerial("0001");
        device.setVersion("3.64.120");
        device.setOrgId(99); // no such organisation: refused on "local"
        device.setModified(true);
        const QVariant id = device.id();
        // The insert is refused; state and key stay as they were, so the record can be saved again
        // once the organization exists.
        QVERIFY(!device.save());
        QCOMPARE(device.state, int(PerObject::Insert));
        QCOMPARE(device.id(), id);
        // The driver reports a failed step as a connection error.
        QCOMPARE(int(device.lastError().type()), 1);
        QVERIFY(device.lastError().databaseText().contains("FOREIGN KEY"));

        // A connection that does not exist reports a connection error.
        BomClient lost("nowhere");
        lost.setId(1);
        QVERIFY(!lost.select());
        // A select on an unknown connection name fails the same way and reports the same error
        // type.
        QCOMPARE(int(lost.lastError().type()), 1);
    }

    void markingTwiceAsksForOneKey()
    {
        TempStore store;
        // The first organization drew key 0, leaving the org sequence at 0.
        QCOMPARE(storeOrganization("A", "1"), 0LL);
        BomOrganization org(local());
        org.setName("B");
        org.setInn("2");
        org.setModified(true);
        // The second call finds a key already drawn and asks for no other: the record holds 1 and
        // the sequence stays at 1.
        org.setModified(true);
        QCOMPARE(org.id().toInt(), 1);
        QCOMPARE(scalar(velmora::db::database(), "select seq from sqlite_sequence where name='org'").toInt(), 1);
        QVERIFY(org.save());
        // The key after the one the save used.
        QCOMPARE(BomManager::instance()->generateOID("org", local()), 2);
    }

    void keysFromTheSequence()
    {
        TempStore store;
        BomManager* manager = BomManager::instance();
        QSqlError error;
        // Never used: no sequence row, key 0, nothing written.
        QCOMPARE(manager->generateOID("device", local(), &error), 0);
        QVERIFY(!error.isValid());
        // Asked again, still 0: with no sequence row nothing is written, so the same key comes
        // out.
        QCOMPARE(manager->generateOID("device", local()), 0);
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from sqlite_sequence where name='device'").toInt(),
                 0);
        QCOMPARE(storeOrganization("A", "1"), 0LL);
        // Once devices are stored they draw keys in turn: the first device gets 0, the second 1.
        QCOMPARE(storeDevice("0001", 0), 0LL);
        QCOMPARE(storeDevice("0002", 0), 1LL);
        // Handed-out keys stay reserved even without their rows.
        QCOMPARE(manager->generateOID("device", local()), 2);
        QCOMPARE(manager->generateOID("device", local()), 3);
        // Keys 2 and 3 were handed out without rows, so the next stored device gets 4.
        QCOMPARE(storeDevice("0003", 0), 4LL);
        // An unknown table and a name holding quotes both give 0 with no error, and the device
        // sequence stays at 4.
        QCOMPARE(manager->generateOID("no_table", local(), &error), 0);
        QVERIFY(!error.isValid());
        QCOMPARE(manager->generateOID("x' or '1'='1", local(), &error), 0);
        QCOMPARE(scalar(velmora::db::database(), "select seq from sqlite_sequence where name='device'").toInt(), 4);

        // A database without a sequence table: 0, and the error is there.
        QSqlDatabase bare = QSqlDatabase::addDatabase("QSQLITE", "bare");
        bare.setDatabaseName(":memory:");
        QVERIFY(bare.open());
        // With no sqlite_sequence table the lookup itself fails: 0 again, now with a statement
        // error.
        QCOMPARE(manager->generateOID("org", "bare", &error), 0);
        QCOMPARE(int(error.type()), 2);
        bare.close();
        // The handle is dropped before removeDatabase, which expects no QSqlDatabase still
        // referring to the connection.
        bare = QSqlDatabase();
        QSqlDatabase::removeDatabase("bare");
    }

    void recordWithAKeyKeepsIt()
    {
        TempStore store;
        QCOMPARE(storeOrganization("A", "1"), 0LL);
        BomOrganization org(local());
        // A key set before setModified is kept: no key is drawn, the sequence stays at the 0 the
        // first organization used, and the row goes in under 77.
        org.setId(77);
        org.setName("Cloud org");
        org.setInn("7700000000");
        org.setModified(true);
        // No key was handed out for it.
        QCOMPARE(scalar(velmora::db::database(), "select seq from sqlite_sequence where name='org'").toInt(), 0);
        QVERIFY(org.save());
        QCOMPARE(org.id().toInt(), 77);
        QCOMPARE(scalar(velmora::db::database(), "select name from org where id=77").toString(), QString("Cloud org"));
    }

    void emptyTable()
    {
        TempStore store;
        BomManager* manager = BomManager::instance();
        const qint64 org = storeOrganization("A", "1");
        storeDevice("0001", org);
        // Emptying org leaves device empty too: the device row that referred to the organization
        // is gone with it.
        QVERIFY(manager->emptyTable("org", local()));
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from device").toInt(), 0);
        QSqlError error;
        // A table outside the registry is refused with the error set.
        QVERIFY(!manager->emptyTable("nothing", local(), &error));
        QVERIFY(error.isValid());
        // A name carrying a second statement is refused as well.
        QVERIFY(!manager->emptyTable("org; drop table device", local()));
        QVERIFY(execSql(velmora::db::database(), "drop table okp"));
        // A registered table missing from the database fails at the statement: error type 2.
        QVERIFY(!manager->emptyTable("okp", local(), &error));
        QCOMPARE(int(error.type()), 2);
    }

    void deviceCollection()
    {
        TempStore store;
        const qint64 a = storeOrganization("A", "1");
        const qint64 b = storeOrganization("B", "2");
        storeDevice("a1", a);
        storeDevice("b1", b);
        storeDevice("a2", a);

        BomOrganization owner(local());
        owner.setId(a);
        QVERIFY(owner.select());
        BomDeviceTable devices(local());
        devices.owner = &owner;
        // With an owner of the linked class, select follows the org_id link and loads only that
        // organization's devices, a1 and a2.
        QVERIFY(devices.select());
        QVERIFY(devices.state);
        QCOMPARE(devices.items.size(), 2);
        auto* first = qobject_cast<BomDevice*>(devices.item(0).data());
        QVERIFY(first);
        QCOMPARE(first->serial().toString(), QString("a1"));
        // Each loaded item is given the collection's owner.
        QCOMPARE(first->owner, &owner);
        QCOMPARE(first->state, int(PerObject::Synced));

        // A second select appends the rows again.
        QVERIFY(devices.select());
        QCOMPARE(devices.items.size(), 4);
        // clear empties items and sets state false.
        devices.clear();
        QVERIFY(!devices.state);
        QVERIFY(devices.items.isEmpty());

        // Without an owner, or with an owner of another class: every row.
        BomDeviceTable all(local());
        // No owner: the key query runs without a where clause and all three devices load.
        QVERIFY(all.select());
        QCOMPARE(all.items.size(), 3);
        BomClient stranger(local());
        BomDeviceTable foreign(local());
        foreign.owner = &stranger;
        // BomClient has no link to device, so this owner adds no filter.
        QVERIFY(foreign.select());
        QCOMPARE(foreign.items.size(), 3);

        BomOrganization empty(local());
        empty.setId(12345);
        BomDeviceTable none(local());
        none.owner = &empty;
        // An owner without devices still selects successfully, with no items.
        QVERIFY(none.select());
        QVERIFY(none.state);
        QVERIFY(none.items.isEmpty());

        BomOrganizationTable orgs(local());
        QVERIFY(orgs.select());
        // The organization collection has no owner here and loads both organizations.
        QCOMPARE(orgs.items.size(), 2);
    }

    void savingACollection()
    {
        TempStore store;
        const qint64 a = storeOrganization("A", "1");
        storeDevice("a1", a);
        BomOrganization owner(local());
        owner.setId(a);
        BomDeviceTable devices(local());
        devices.owner = &owner;
        QVERIFY(devices.select());

        // newItem appends the item to the collection and hands it back for filling.
        auto added = devices.newItem().objectCast<BomDevice>();
        added->setSerial("a2");
        added->setVersion("3.64.120");
        added->setModified(true);
        // save fills org_id from the owner; the new device was never given one.
        QVERIFY(devices.save());
        QVERIFY(devices.state);
        QCOMPARE(added->orgId().toLongLong(), a);
        QCOMPARE(added->state, int(PerObject::Synced));

        // A removed item ends Deleted and a new one is not written: both make it false.
        devices.item(0)->remove();
        auto idle = devices.newItem();
        // The removed device is deleted and the idle one writes nothing, so save reports false for
        // the whole collection; only a2 is left.
        QVERIFY(!devices.save());
        QVERIFY(!devices.state);
        QCOMPARE(devices.item(0)->state, int(PerObject::Deleted));
        QCOMPARE(idle->state, int(PerObject::New));
        QCOMPARE(scalar(velmora::db::database(), "select group_concat(serial) from device").toString(), QString("a2"));

        BomDeviceTable again(local());
        again.owner = &owner;
        QVERIFY(again.select());
        // Reading back under the same owner finds the one row left.
        QCOMPARE(again.items.size(), 1);
    }

    void collectionWithoutItemClass()
    {
        TempStore store;
        UnregisteredTable table(local());
        // state is set first to show that the refusals leave it untouched.
        table.state = true;
        QVERIFY(!table.select());
        QVERIFY(!table.save());
        QVERIFY(table.state);
        QVERIFY(table.items.isEmpty());
    }

    void proceduresFail()
    {
        TempStore store;
        // Input is an in-parameter and Output an out-parameter of proc; the last argument is 0 for
        // both.
        BomManager::instance()->addMapping("TestProcedure", "proc", "Input", "a", BomManager::InParamFlag, 0);
        BomManager::instance()->addMapping("TestProcedure", "proc", "Output", "b", BomManager::OutParamFlag, 0);
        const MappingList all = BomManager::instance()->mappingsForClass("TestProcedure");
        // Only the in-parameter appears in either text.
        QCOMPARE(perobjects::executeText(all), QString("execute procedure proc(:a)"));
        QCOMPARE(perobjects::selectFromText(all), QString("select * from proc(:a) "));
        TestProcedure procedure;
        procedure.setInput(1);
        // SQLite has no procedures, so execute fails: executed stays false and lastError is set;
        // select fails the same way.
        procedure.execute();
        QVERIFY(!procedure.executed);
        QVERIFY(procedure.lastError().isValid());
        procedure.select();
        QVERIFY(!procedure.executed);
        QVERIFY(procedure.lastError().isValid());
        // clear resets executed whatever it held.
        procedure.executed = true;
        procedure.clear();
        QVERIFY(!procedure.executed);
    }

    // Two records of one row, each holding what it read: each save writes what its own
    // action set and leaves what the other stored. The saved record then holds the row.
    void updateWritesWhatItsActionSet()
    {
        TempStore store;
        QVERIFY(execSql(velmora::db::database(), "insert into org(id, name, inn) values (1, 'o', '1')"));
        QVERIFY(
            execSql(velmora::db::database(),
                    "insert into device(id, serial, version, org_id, comment) values (3, 's', '3.64.1', 1, 'old')"));
        QVERIFY(execSql(velmora::db::database(), "insert into profile(dev_id, config, logo) values (3, x'01', x'02')"));

        BomProfile tools(local());
        BomProfile config(local());
        for (BomProfile* record : {&tools, &config}) {
            record->setDevId(3);
            QVERIFY(record->select());
        }
        // config sets config and config_date, tools only logo; both read the row before either
        // saved.
        config.setConfig(QByteArray("\x0a", 1));
        config.setConfigDate(1700000000);
        config.setModified(true);
        QVERIFY(config.save());
        tools.setLogo(QByteArray("\x0b", 1));
        tools.setModified(true);
        // tools saves second but writes only logo, so config's values survive.
        QVERIFY(tools.save());
        QCOMPARE(scalar(velmora::db::database(), "select config from profile where dev_id = 3").toByteArray(),
                 QByteArray("\x0a", 1));
        QCOMPARE(scalar(velmora::db::database(), "select config_date from profile where dev_id = 3").toLongLong(),
                 1700000000LL);
        QCOMPARE(scalar(velmora::db::database(), "select logo from profile where dev_id = 3").toByteArray(),
                 QByteArray("\x0b", 1));
        // After its save tools holds the whole row, including what config stored.
        QCOMPARE(tools.config().toByteArray(), QByteArray("\x0a", 1));
        QCOMPARE(tools.configDate().toLongLong(), 1700000000LL);

        // A value set again to what the record read is still this action's value.
        config.setLogo(QByteArray("\x02", 1));
        config.setModified(true);
        // logo goes back to the value config read, yet it overwrites the value tools stored,
        // because config set it.
        QVERIFY(config.save());
        QCOMPARE(scalar(velmora::db::database(), "select logo from profile where dev_id = 3").toByteArray(),
                 QByteArray("\x02", 1));
        QCOMPARE(scalar(velmora::db::database(), "select config from profile where dev_id = 3").toByteArray(),
                 QByteArray("\x0a", 1));

        BomDevice window(local());
        BomDevice card(local());
        for (BomDevice* record : {&window, &card}) {
            record->setId(3);
            QVERIFY(record->select());
        }
        // The same holds for device: card writes version, window writes comment, and neither
        // undoes the other.
        card.setVersion("3.64.120 Lan");
        card.setModified(true);
        QVERIFY(card.save());
        window.setComment("new");
        window.setModified(true);
        QVERIFY(window.save());
        QCOMPARE(scalar(velmora::db::database(), "select version from device where id = 3").toString(),
                 QString("3.64.120 Lan"));
        QCOMPARE(scalar(velmora::db::database(), "select comment from device where id = 3").toString(), QString("new"));

        // A record saved with nothing set finds its row and takes it over.
        BomProfile idle(local());
        idle.setDevId(3);
        QVERIFY(idle.select());
        // A change made behind the record's back.
        QVERIFY(execSql(velmora::db::database(), "update profile set config_task = 9 where dev_id = 3"));
        idle.setModified(true);
        // The record set nothing, so the update writes no value of its own and the save loads the
        // row, config_task 9 included.
        QVERIFY(idle.save());
        QCOMPARE(idle.state, int(PerObject::Synced));
        QCOMPARE(idle.configTask().toInt(), 9);
        // Its row gone, the save fails and nothing is taken over.
        QVERIFY(execSql(velmora::db::database(), "delete from profile where dev_id = 3"));
        idle.setLogo(QByteArray("x"));
        idle.setModified(true);
        // No row to update: save fails, stays Update and keeps the value it set.
        QVERIFY(!idle.save());
        QCOMPARE(idle.state, int(PerObject::Update));
        QCOMPARE(idle.logo().toByteArray(), QByteArray("x"));
    }

    // A record that has not met its row looks for it again: another window may have stored
    // it meanwhile, and a failed insert must not be tried for ever.
    void findStoredRow()
    {
        TempStore store;
        QVERIFY(execSql(velmora::db::database(), "insert into org(id, name, inn) values (1, 'o', '1')"));
        QVERIFY(execSql(velmora::db::database(),
                        "insert into device(id, serial, version, org_id) values (3, 's', '3.64.1', 1)"));
        BomProfile reader(local());
        reader.setDevId(3);
        // No profile row yet, so the select fails and reader stays New.
        QVERIFY(!reader.select());
        BomProfile writer(local());
        writer.setDevId(3);
        writer.setConfig(QByteArray("\x0a", 1));
        writer.setModified(true);
        // No row yet: nothing found, and what was set stays for the insert.
        QVERIFY(!writer.findStoredRow());
        QVERIFY(!reader.findStoredRow());
        QCOMPARE(writer.state, int(PerObject::Insert));
        QCOMPARE(writer.config().toByteArray(), QByteArray("\x0a", 1));
        QCOMPARE(reader.state, int(PerObject::New));

        // Another party stores the row: the insert fails, and looking again finds the row.
        QVERIFY(execSql(velmora::db::database(), "insert into profile(dev_id, config, logo) values (3, x'01', x'02')"));
        // writer's insert meets the row another party stored and fails; it stays Insert.
        QVERIFY(!writer.save());
        QCOMPARE(writer.state, int(PerObject::Insert));
        // Finding the row turns writer into an update that keeps config, the value it set, and
        // takes logo from the row.
        QVERIFY(writer.findStoredRow());
        QCOMPARE(writer.state, int(PerObject::Update));
        QCOMPARE(writer.config().toByteArray(), QByteArray("\x0a", 1));
        QCOMPARE(writer.logo().toByteArray(), QByteArray("\x02", 1));
        // The update writes config; logo in the database is the row's own.
        QVERIFY(writer.save());
        QCOMPARE(writer.state, int(PerObject::Synced));
        QCOMPARE(scalar(velmora::db::database(), "select config from profile where dev_id = 3").toByteArray(),
                 QByteArray("\x0a", 1));
        QCOMPARE(scalar(velmora::db::database(), "select logo from profile where dev_id = 3").toByteArray(),
                 QByteArray("\x02", 1));

        // A New record takes the row as stored; a record that holds its row is left alone.
        QVERIFY(reader.findStoredRow());
        QCOMPARE(reader.state, int(PerObject::Synced));
        QCOMPARE(reader.config().toByteArray(), QByteArray("\x0a", 1));
        reader.setLogo(QByteArray("\x0b", 1));
        reader.setModified(true);
        // reader set logo and is in Update: findStoredRow still reports true but keeps its own
        // value.
        QVERIFY(reader.findStoredRow());
        QCOMPARE(reader.state, int(PerObject::Update));
        QCOMPARE(reader.logo().toByteArray(), QByteArray("\x0b", 1));
    }

    // Each stored value of every record class is written by an update once it is set, and
    // only then.
    void everyValueIsWrittenWhenSet()
    {
        TempStore store;
        const QSqlDatabase db = velmora::db::database();
        QVERIFY(execSql(db, "insert into account(login, pwd) values ('a', 'p')"));
        QVERIFY(execSql(db, "insert into org(id, name, inn) values (1, 'o', '1')"));
        QVERIFY(execSql(db, "insert into device(id, serial, version, org_id) values (1, 's', '3.64.1', 1)"));
        QVERIFY(execSql(db, "insert into profile(dev_id) values (1)"));
        for (const char* table : {"ofd", "clients", "oism", "okp"})
            QVERIFY(execSql(db, QString("insert into %1(id, name) values (1, 'n')").arg(table)));
        QVERIFY(execSql(db, "insert into agents(id, agent_type) values (1, 0)"));

        // One maker per record class, so each check works on a freshly made record.
        const QList<std::function<PerObject*()>> makers = {
            [] { return new BomAccount(local()); }, [] { return new BomOrganization(local()); },
            [] { return new BomDevice(local()); },  [] { return new BomProfile(local()); },
            [] { return new BomOfd(local()); },     [] { return new BomAgent(local()); },
            [] { return new BomClient(local()); },  [] { return new BomOism(local()); },
            [] { return new BomOkp(local()); },
        };
        for (const auto& make : makers) {
            const std::unique_ptr<PerObject> probe(make());
            const QByteArray className = probe->metaObject()->className();
            const MappingList all = BomManager::instance()->mappingsForClass(className);
            const QString table = perobjects::tableName(all);
            // first() needs at least one KeyFlag mapping in every class listed above.
            const Mapping key = perobjects::filterByFlags(all, BomManager::KeyFlag).first();
            // Account is keyed by its text login; every other seeded row has key 1.
            const QVariant keyValue = className == "BomAccount" ? QVariant("a") : QVariant(1);
            for (const Mapping& target : all) {
                // Only plain columns are checked; keys and foreign links are skipped.
                if (target.column->flags & (BomManager::KeyFlag | BomManager::ForeignFlag))
                    continue;
                const QString column = QString::fromLatin1(target.column->name);
                const std::unique_ptr<PerObject> record(make());
                record->setProperty(key.property->name, keyValue);
                QVERIFY(record->select());
                // The snapshot is taken anew each time, so values written by earlier iterations
                // count as before.
                const QVariantList before = rowsOf(db, QString("select * from %1").arg(table)).first();
                // setProperty returns true only for a declared property, so a mapping naming no
                // property fails here.
                QVERIFY(record->setProperty(target.property->name, QVariant("set " + column)));
                record->setModified(true);
                // The message names the class and property whose save failed.
                QVERIFY2(record->save(), className + "." + target.property->name);
                const QSqlQuery row = [&] {
                    QSqlQuery q(db);
                    q.exec(QString("select * from %1").arg(table));
                    q.next();
                    return q;
                }();
                for (int i = 0; i < row.record().count(); ++i) {
                    const QString name = row.record().fieldName(i);
                    // Column names are compared without case, since the mapping and the table
                    // schema may spell them differently.
                    if (name.compare(column, Qt::CaseInsensitive) == 0)
                        QCOMPARE(row.value(i).toString(), "set " + column);
                    else
                        QCOMPARE(row.value(i), before.at(i));
                }
            }
        }
    }

    // The update joins a transaction the caller holds: rolled back with it, kept with it.
    void updateWithinTheCallersTransaction()
    {
        TempStore store;
        QSqlDatabase db = velmora::db::database();
        QVERIFY(execSql(db, "insert into clients(id, name) values (1, 'first')"));
        // Rolled back first, then committed: the saved update follows the caller's choice.
        for (const bool keep : {false, true}) {
            QVERIFY(db.transaction());
            BomClient client(local());
            client.setId(1);
            QVERIFY(client.select());
            client.setName(keep ? "kept" : "dropped");
            client.setModified(true);
            QVERIFY(client.save());
            QVERIFY(keep ? db.commit() : db.rollback());
            QCOMPARE(scalar(db, "select name from clients where id = 1").toString(), QString(keep ? "kept" : "first"));
        }
        // A refused update leaves no transaction open behind it.
        QVERIFY(
            execSql(db, "create trigger refuse before update on clients begin select raise(abort, 'refused'); end"));
        BomClient refused(local());
        refused.setId(1);
        QVERIFY(refused.select());
        refused.setName("no");
        refused.setModified(true);
        // The trigger aborts the update: save fails, the record stays Update and carries the
        // trigger's message.
        QVERIFY(!refused.save());
        QCOMPARE(refused.state, int(PerObject::Update));
        QVERIFY(refused.lastError().databaseText().contains("refused"));
        // A new transaction can begin only if the refused save left none open.
        QVERIFY(db.transaction());
        QVERIFY(db.commit());
    }

    void keptStatementsSurviveReopening()
    {
        // The same texts on a connection closed and opened again under the same name.
        for (int round = 0; round < 2; ++round) {
            // Each round opens the store anew under the same connection name, so statements kept
            // from the first round meet a fresh connection.
            TempStore store;
            QCOMPARE(storeOrganization("A", "1"), 0LL);
            BomOrganization org(local());
            // Key 0, the one storeOrganization received.
            org.setId(0);
            QVERIFY(org.select());
            QCOMPARE(org.name().toString(), QString("A"));
        }
        // A connection removed behind the store's back.
        {
            QTemporaryDir dir;
            QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "side");
            db.setDatabaseName(dir.path() + "/side.db");
            QVERIFY(db.open());
            // A bare clients table with BomClient's columns is enough for saving.
            QVERIFY(execSql(
                db, "create table clients(id integer primary key autoincrement, name text, inn text, contacts text)"));
            BomClient client("side");
            client.setName("x");
            client.setModified(true);
            QVERIFY(client.save());
            db.close();
            // The handle is dropped so removeDatabase can remove the connection.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase("side");
            db = QSqlDatabase::addDatabase("QSQLITE", "side");
            db.setDatabaseName(dir.path() + "/side.db");
            QVERIFY(db.open());
            BomClient again("side");
            again.setName("y");
            again.setModified(true);
            QVERIFY(again.save());
            // The file outlived the connection, so autoincrement continues after the first row and
            // the new row gets 2.
            QCOMPARE(again.id().toInt(), 2);
            db.close();
            db = QSqlDatabase();
            // Statements kept for "side" are released before removeDatabase, so none outlives the
            // connection.
            perobjects::releaseStatements("side");
            QSqlDatabase::removeDatabase("side");
        }
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPerObjects)
#include "tst_perobjects.moc"
