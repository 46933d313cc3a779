// The stored records of the service utility against the real schema.
#include "store/bomaccount.h"
#include "store/bomagent.h"
#include "store/bomclient.h"
#include "store/bomdevice.h"
#include "store/bomdevicebyserial.h"
#include "store/bommanager.h"
#include "store/bomorganization.h"
#include "store/bomorganizationbyinn.h"
#include "store/bomprofile.h"
#include "store/bomserver.h"
#include "storetest.h"
#include "testenv.h"

namespace {

// Returns the name of whichever connection is current at the moment of the call, so a record built
// with it follows any switch made by useCloud.
QString current()
{
    return velmora::db::connectionName();
}

// Saves a new record and reads it back into a fresh one of the same class.
template <typename Record>
void roundTrip(Record& written, Record& read)
{
    // Every save in these tests is preceded by marking the record modified.
    written.setModified(true);
    QVERIFY(written.save());
    // A successful save must leave the record in the Synced state, not merely return true.
    QCOMPARE(written.state, int(PerObject::Synced));
    // Only the Id is carried over, so the select below has to load every other field from the
    // table itself.
    read.setProperty("Id", written.property("Id"));
    QVERIFY(read.select());
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT
private slots:
    // The record classes are registered once, before any test case builds a record.
    void initTestCase() { BomManager::instance()->registerClasses(); }

    // Each case opens its own TempStore, so ids here start from an empty table.
    void organisationsAndDevicesCountFromZero()
    {
        TempStore store;
        // Each organisation's id is checked before its save: the first is 0 and the second is 1.
        for (int expected : {0, 1}) {
            BomOrganization org(current());
            org.setName(QString("Организация %1").arg(expected));
            org.setInn("7700000000");
            org.setInfo(QByteArray("{}"));
            org.setModified(true);
            QCOMPARE(org.id().toInt(), expected);
            QVERIFY(org.save());
        }
        // Device ids are checked after the save, and they also run 0 then 1.
        for (int expected : {0, 1}) {
            BomDevice device(current());
            device.setSerial(QString("000%1").arg(expected));
            device.setVersion("3.64.120");
            // Org id 1 exists because the loop above saved a second organisation.
            device.setOrgId(1);
            device.setModified(true);
            QVERIFY(device.save());
            QCOMPARE(device.id().toInt(), expected);
        }
        // The table names are static, so they are checked without an instance.
        QCOMPARE(BomOrganization::tableName(), QString("org"));
        QCOMPARE(BomDevice::tableName(), QString("device"));
    }

    void deviceAndLookups()
    {
        TempStore store;
        BomOrganization org(current());
        org.setName("Org");
        org.setInn("7707083893");
        org.setModified(true);
        QVERIFY(org.save());

        BomDevice device(current());
        device.setSerial("0001234567");
        device.setVersion("3.64.120");
        device.setOrgId(org.id());
        device.setInfo(QByteArray("{\"address\":{}}"));
        device.setIpAddr("192.168.1.10:8080");
        device.setComment("у окна");
        BomDevice read(current());
        // The round trip writes a device with every optional field set, then reads it back by Id
        // into a separate object.
        roundTrip(device, read);
        QCOMPARE(read.serial().toString(), QString("0001234567"));
        QCOMPARE(read.orgId().toLongLong(), org.id().toLongLong());
        QCOMPARE(read.info().toByteArray(), QByteArray("{\"address\":{}}"));
        QCOMPARE(read.ipAddr().toString(), QString("192.168.1.10:8080"));
        QCOMPARE(read.comment().toString(), QString("у окна"));

        // Looks up the same device by serial alone and must find the id that the save gave it.
        BomDeviceBySerial bySerial(current());
        bySerial.setSerial("0001234567");
        QVERIFY(bySerial.select());
        QCOMPARE(bySerial.id().toLongLong(), device.id().toLongLong());
        // The lookup is cleared before it is reused, so the loaded id and fields do not carry into
        // the next select.
        bySerial.clear();
        bySerial.setSerial("nope");
        // An unknown serial makes select return false.
        QVERIFY(!bySerial.select());

        BomOrganizationByInn byInn(current());
        byInn.setInn("7707083893");
        QVERIFY(byInn.select());
        QCOMPARE(byInn.id().toLongLong(), org.id().toLongLong());
    }

    void profileStateColumn()
    {
        TempStore store;
        // The organisation and device rows are inserted with raw SQL, so the profile has a device
        // row with id 3 to belong to.
        QVERIFY(execSql(velmora::db::database(), "insert into org(id, name, inn) values (1, 'o', '1')"));
        QVERIFY(execSql(velmora::db::database(),
                        "insert into device(id, serial, version, org_id) values (3, 's', '3.64.1', 1)"));
        BomProfile profile(current());
        profile.setDevId(3);
        profile.setConfig(QByteArray::fromHex("00ff10"));
        profile.setConfigDate(1700000000);
        profile.setConfigTask(12);
        profile.setDevState(QByteArray("{\"fd_mode\":1}"));
        profile.setStateDate(1700000100);
        // A 300-byte blob checks that a logo larger than the small fields survives the round trip.
        profile.setLogo(QByteArray(300, '\x55'));
        profile.setModified(true);
        QVERIFY(profile.save());
        // DevState lives in the column "state".
        QCOMPARE(scalar(velmora::db::database(), "select state from profile where dev_id=3").toByteArray(),
                 QByteArray("{\"fd_mode\":1}"));

        // The profile is keyed by its dev_id, so setting DevId alone is enough for select.
        BomProfile read(current());
        read.setDevId(3);
        QVERIFY(read.select());
        QCOMPARE(read.devState().toByteArray(), QByteArray("{\"fd_mode\":1}"));
        QCOMPARE(read.config().toByteArray(), QByteArray::fromHex("00ff10"));
        QCOMPARE(read.configTask().toInt(), 12);
        QCOMPARE(read.stateDate().toLongLong(), 1700000100LL);
        QCOMPARE(read.logo().toByteArray().size(), 300);

        // The state is changed on the object that was read back, which exercises the update of an
        // existing row rather than an insert.
        read.setDevState(QByteArray("{}"));
        read.setModified(true);
        QVERIFY(read.save());
        QCOMPARE(scalar(velmora::db::database(), "select state from profile where dev_id=3").toByteArray(),
                 QByteArray("{}"));
    }

    void agentAddressColumn()
    {
        TempStore store;
        BomAgent agent(current());
        agent.setAgentType(4);
        agent.setName("ООО Оператор");
        agent.setInn("7707083893");
        agent.setAddress("Москва, ул. Тверская, 1");
        agent.setPhone("+79990000001");
        agent.setPhonePaymOp("+79990000002");
        agent.setPhonePaymAgent("+79990000003");
        agent.setActionPaymAgent("приём платежей");
        agent.setShipName("Поставщик");
        agent.setShipPhone("+79990000004");
        agent.setShipInn("500100732259");
        BomAgent read(current());
        roundTrip(agent, read);
        QCOMPARE(read.address().toString(), QString("Москва, ул. Тверская, 1"));
        QCOMPARE(read.shipInn().toString(), QString("500100732259"));
        QCOMPARE(read.actionPaymAgent().toString(), QString("приём платежей"));
        // The raw query confirms that the Address property is stored in the address_op column of
        // agents.
        QCOMPARE(scalar(velmora::db::database(), "select address_op from agents").toString(),
                 QString("Москва, ул. Тверская, 1"));

        // An update must rewrite the same single row: the unfiltered scalar query still sees one
        // address.
        read.setAddress("Казань");
        read.setModified(true);
        QVERIFY(read.save());
        QCOMPARE(scalar(velmora::db::database(), "select address_op from agents").toString(), QString("Казань"));
    }

    void directories()
    {
        TempStore store;
        BomClient client(current());
        client.setName("Клиент");
        client.setInn("7707083893");
        client.setContacts("mail@example.com");
        BomClient readClient(current());
        roundTrip(client, readClient);
        QCOMPARE(readClient.contacts().toString(), QString("mail@example.com"));

        // Oism and okp records share the same name, url and port shape, and each one goes through
        // its own round trip.
        BomOism oism(current());
        oism.setName("ОИСМ");
        oism.setUrl("oism.example");
        oism.setPort(9000);
        BomOism readOism(current());
        roundTrip(oism, readOism);
        QCOMPARE(readOism.port().toInt(), 9000);

        BomOkp okp(current());
        okp.setName("ОКП");
        okp.setUrl("okp.example");
        okp.setPort(9001);
        BomOkp readOkp(current());
        roundTrip(okp, readOkp);
        QCOMPARE(readOkp.url().toString(), QString("okp.example"));
        // After one round trip, oism holds exactly one row, so select did not insert a second.
        QCOMPARE(scalar(velmora::db::database(), "select count(*) from oism").toInt(), 1);
        QCOMPARE(scalar(velmora::db::database(), "select name from okp").toString(), QString("ОКП"));
    }

    void accounts()
    {
        TempStore store;
        // For a login with no row, findPassword returns a null string rather than an empty one.
        QVERIFY(BomAccount::findPassword("nobody@example.com", current()).isNull());
        BomAccount account(current());
        account.setLogin("user@example.com");
        // The password is stored and returned exactly as given, with no change by the record.
        account.setPassword("c3IindSxJLIigt8=");
        account.setModified(true);
        QVERIFY(account.save());
        QCOMPARE(BomAccount::findPassword("user@example.com", current()), QString("c3IindSxJLIigt8="));
        // A login with quote characters in it finds no row, so the text is matched as a value and
        // not spliced into the query.
        QVERIFY(BomAccount::findPassword("user@example.com' or '1'='1", current()).isNull());
    }

    void recordsFollowTheCurrentConnection()
    {
        TempStore store;
        // The store is switched to the cloud connection, and current() now names it.
        velmora::db::useCloud();
        BomOrganization org(current());
        org.setName("Облако");
        org.setInn("1");
        org.setModified(true);
        QVERIFY(org.save());
        QCOMPARE(scalar(QSqlDatabase::database("cloud"), "select name from org").toString(), QString("Облако"));
        // The local file stays empty, which shows that the record wrote only through the
        // connection it was given.
        QCOMPARE(scalar(velmora::db::localDatabase(), "select count(*) from org").toInt(), 0);
        // A device of an unknown organisation is refused on "local" only.
        BomDevice device(current());
        device.setSerial("1");
        device.setVersion("3.64.1");
        device.setOrgId(555);
        device.setModified(true);
        // On the cloud connection, a device pointing at organisation 555, which does not exist,
        // still saves.
        QVERIFY(device.save());
        // The same device is built on the local connection by name, and there the missing
        // organisation makes save fail.
        BomDevice localDevice(velmora::db::localConnectionName());
        localDevice.setSerial("1");
        localDevice.setVersion("3.64.1");
        localDevice.setOrgId(555);
        localDevice.setModified(true);
        QVERIFY(!localDevice.save());
    }
};

// Runs the test class without a GUI application.
VELMORA_TEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
