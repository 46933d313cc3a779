/*
 * Tests the two loaders that reload the organisation and device tables from JSON lists sent by the
 * cloud service. Each test gets a fresh temporary store with one organisation, a device of it, and
 * that device's profile and goods, so it can see what a reload keeps, changes or removes. Listed
 * rows are updated in place and keep their dependants; unlisted rows are deleted, and on the
 * "local" connection their dependants go with them. Malformed JSON is thrown as a nlohmann::json
 * exception before any row is touched. A database failure is returned as a nonzero code with every
 * change undone.
 */
#include "../store/storetest.h"
#include "cloud/cloudlists.h"
#include "store/bommanager.h"
#include "store/database.h"
#include "testenv.h"

#include <QtTest>

#include <memory>
#include <nlohmann/json.hpp>

namespace {

// Helpers that run SQL on whichever connection velmora::db::database() currently returns.
QList<QVariantList> rows(const QString& text)
{
    return rowsOf(velmora::db::database(), text);
}

bool exec(const QString& text)
{
    return execSql(velmora::db::database(), text);
}

// The table name is pasted into the statement, so only the fixed names used here are passed.
int count(const QString& table)
{
    return scalar(velmora::db::database(), "select count(*) from " + table).toInt();
}

// Runs a loader and tells what it raised: "" for nothing, else the exception's class.
template <class F>
QString raised(F load, int* result = nullptr)
{
    // Catches only the three exception classes the loaders are expected to throw; any other
    // exception leaves the function and fails the test.
    try {
        const int r = load();
        // The result is written only when the loader returned, so on an exception the caller's
        // value stays as it was.
        if (result)
            *result = r;
    } catch (const nlohmann::json::parse_error&) {
        return "parse";
    } catch (const nlohmann::json::type_error&) {
        return "type";
    } catch (const nlohmann::json::out_of_range&) {
        return "range";
    }
    return QString();
}

} // namespace

class TestCloudLists : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void organisationsStored();
    void keptOrganisationsKeepTheirDevices_data();
    void keptOrganisationsKeepTheirDevices();
    void duplicatesAndEmptyList();
    void badListsKeepTheTable_data();
    void badListsKeepTheTable();
    void devicesOnBothConnections();
    void keptDevicesKeepTheirProfilesAndGoods_data();
    void keptDevicesKeepTheirProfilesAndGoods();
    void failedStatementUndoesTheReload_data();
    void failedStatementUndoesTheReload();
    void failedTransactionKeepsTheTable();

private:
    // Made anew in init() and ended in cleanup(), so no test sees rows from another.
    std::unique_ptr<TempStore> store;
};

void TestCloudLists::initTestCase()
{
    BomManager::instance()->registerClasses();
}

void TestCloudLists::init()
{
    store = std::make_unique<TempStore>();
    // A nonzero result means the schema was not set up, and no insert below could be trusted.
    QCOMPARE(store->initResult, 0);
    // One organisation with a device, a profile and goods, to see what survives.
    QVERIFY(exec("insert into org(id, name, inn) values (1, 'Старая', '7700000001')"));
    QVERIFY(exec("insert into device(id, serial, version, org_id) values (10, '0001', '3.9', 1)"));
    QVERIFY(exec("insert into profile(dev_id) values (10)"));
    // Goods hang on device 10, as the profile does, so deleting the device or its organisation on
    // "local" must remove both.
    QVERIFY(exec("insert into goods(dev_id, intcode, dept_id) values (10, '1', 1)"));
}

void TestCloudLists::cleanup()
{
    store.reset();
}

void TestCloudLists::organisationsStored()
{
    const QByteArray list = R"([
        {"id": 9000000001, "name": "ООО Ромашка", "inn": "7701234567",
         "info": {"card": {"real_address": {"city": "Москва", "street": "Тверская"}}}},
        {"id": 2, "name": "ИП Петров", "inn": "500100732259"}])";
    // The loader returns zero on success.
    QCOMPARE(velmora::db::loadOrganizations(list), 0);
    const QList<QVariantList> stored = rows("select id, name, inn, info from org order by id");
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0][0].toLongLong(), qint64(2));
    QCOMPARE(stored[0][1].toString(), QString("ИП Петров"));
    // An organisation without "info" gets an address whose four fields are all empty strings.
    QCOMPARE(stored[0][3].toByteArray(),
             QByteArray(R"({"card":{"real_address":{"building":"","city":"","office":"","street":""}}})"));
    QCOMPARE(stored[1][0].toLongLong(), qint64(9000000001LL));
    QCOMPARE(stored[1][2].toString(), QString("7701234567"));
    // Only city and street were given; building and office are filled in empty, and the keys come
    // out in sorted order.
    QCOMPARE(
        stored[1][3].toByteArray(),
        QByteArray(R"({"card":{"real_address":{"building":"","city":"Москва","office":"","street":"Тверская"}}})"));
    // The old organisation is not in the list: it is gone, and on "local" it took its
    // device, profile and goods with it.
    QCOMPARE(count("device"), 0);
    QCOMPARE(count("profile"), 0);
    QCOMPARE(count("goods"), 0);
}

void TestCloudLists::keptOrganisationsKeepTheirDevices_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("organisations");
    QTest::newRow("the same one again") << QByteArray(R"([{"id":1,"name":"Новая","inn":"7700000002"}])") << 1;
    QTest::newRow("among others") << QByteArray(R"([{"id":2,"name":"Другая","inn":"500100732259"},
        {"id":1,"name":"Новая","inn":"7700000002"}])")
                                  << 2;
    // The same id twice: the first entry wins, so the name stays "Новая", not "Вторая".
    QTest::newRow("twice") << QByteArray(R"([{"id":1,"name":"Новая","inn":"7700000002"},
        {"id":1,"name":"Вторая","inn":"7700000003"}])")
                           << 1;
}

void TestCloudLists::keptOrganisationsKeepTheirDevices()
{
    QFETCH(QByteArray, json);
    QFETCH(int, organisations);
    // Reloading the list the cloud service gives every time changes the organisation in
    // place: its device, the device's profile and goods stay.
    QCOMPARE(velmora::db::loadOrganizations(json), 0);
    QCOMPARE(count("org"), organisations);
    const QList<QVariantList> kept = rows("select name, inn, info from org where id = 1");
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept[0][0].toString(), QString("Новая"));
    QCOMPARE(kept[0][1].toString(), QString("7700000002"));
    // The list carried no "info", so the stored info is reset to the empty address, not kept from
    // before.
    QCOMPARE(kept[0][2].toByteArray(),
             QByteArray(R"({"card":{"real_address":{"building":"","city":"","office":"","street":""}}})"));
    // The device is still there, still pointing at organisation 1.
    QCOMPARE(rows("select id, org_id from device"), (QList<QVariantList>{{10, 1}}));
    QCOMPARE(count("profile"), 1);
    QCOMPARE(count("goods"), 1);
}

void TestCloudLists::duplicatesAndEmptyList()
{
    // The second id 5 is dropped, matching the "twice" rows elsewhere.
    QCOMPARE(velmora::db::loadOrganizations(R"([{"id":5,"name":"Первая"},{"id":5,"name":"Вторая"},
        {"id":6,"name":"Третья"}])"),
             0);
    const QList<QVariantList> stored = rows("select id, name, inn from org order by id");
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0][1].toString(), QString("Первая"));
    QCOMPARE(stored[1][1].toString(), QString("Третья"));
    // A list without taxpayer numbers is stored with empty ones.
    QVERIFY(!stored[1][2].isNull());
    QCOMPARE(stored[1][2].toString(), QString());

    // An empty list is valid and deletes every organisation.
    QCOMPARE(velmora::db::loadOrganizations("[]"), 0);
    QCOMPARE(count("org"), 0);
}

void TestCloudLists::badListsKeepTheTable_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    // Rows run from unparsable text (parse_error), through the wrong JSON types at the top, in an
    // element or in a field (type_error), to a missing "id" (out_of_range).
    QTest::newRow("not JSON") << QByteArray("<html>") << "parse";
    QTest::newRow("empty") << QByteArray() << "parse";
    QTest::newRow("trailing text") << QByteArray("[] x") << "parse";
    QTest::newRow("object") << QByteArray(R"({"id":1})") << "type";
    QTest::newRow("null") << QByteArray("null") << "type";
    QTest::newRow("element not an object") << QByteArray(R"([{"id":3,"organisation":1,"name":"A"}, 4])") << "type";
    QTest::newRow("text id") << QByteArray(R"([{"id":3,"organisation":1}, {"id":"4","organisation":1}])") << "type";
    QTest::newRow("numeric text") << QByteArray(R"([{"id":3,"organisation":1,"name":5,"serial":5}])") << "type";
    QTest::newRow("missing id") << QByteArray(R"([{"id":3,"organisation":1}, {"organisation":1}])") << "range";
}

void TestCloudLists::badListsKeepTheTable()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    // Both loaders are fed the same input and must throw the same class, which shows each reads
    // the whole list before touching the table.
    QCOMPARE(raised([&] { return velmora::db::loadOrganizations(json); }), error);
    QCOMPARE(raised([&] { return velmora::db::loadDevices(json); }), error);
    // Nothing was touched: the organisation and everything hanging on it are still there.
    QCOMPARE(rows("select name from org").value(0).value(0).toString(), QString("Старая"));
    QCOMPARE(count("device"), 1);
    QCOMPARE(count("profile"), 1);
    QCOMPARE(count("goods"), 1);
}

void TestCloudLists::devicesOnBothConnections()
{
    const QByteArray list = R"([{"id":20,"organisation":1,"serial":"0020","version":"4.1"},
        {"id":21,"organisation":77,"serial":"0021","version":"4.1"}])";
    // On "local" a device of an unknown organisation is refused; the old device and its
    // profile and goods go.
    QCOMPARE(velmora::db::loadDevices(list), 0);
    // info, ipaddr and comment are not in the list, so a newly inserted device has NULL in them.
    QList<QVariantList> stored = rows("select id, serial, version, org_id, info, ipaddr, comment "
                                      "from device order by id");
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0][0].toLongLong(), qint64(20));
    QCOMPARE(stored[0][1].toString(), QString("0020"));
    QCOMPARE(stored[0][2].toString(), QString("4.1"));
    // Device 21 names organisation 77, which is not stored, and was refused; device 10 was not
    // listed and went with its profile and goods.
    QCOMPARE(stored[0][3].toLongLong(), qint64(1));
    QVERIFY(stored[0][4].isNull());
    QVERIFY(stored[0][5].isNull());
    QVERIFY(stored[0][6].isNull());
    QCOMPARE(count("profile"), 0);
    QCOMPARE(count("goods"), 0);

    // On "cloud" nothing is enforced between the tables.
    velmora::db::useCloud();
    QCOMPARE(velmora::db::loadDevices(list), 0);
    stored = rows("select id, org_id from device order by id");
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[1][1].toLongLong(), qint64(77));
    // Switches back so that later tests run on "local" again.
    velmora::db::useLocal();
}

void TestCloudLists::keptDevicesKeepTheirProfilesAndGoods_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QList<QVariantList>>("devices");
    QTest::newRow("the same one again") << QByteArray(R"([{"id":10,"organisation":1,"serial":"0001","version":"4.1"}])")
                                        << QList<QVariantList>{{10, "0001", "4.1", 1}};
    QTest::newRow("among others") << QByteArray(R"([{"id":20,"organisation":1,"serial":"0020","version":"4.1"},
        {"id":10,"organisation":1,"serial":"0010","version":"4.2"}])")
                                  << QList<QVariantList>{{10, "0010", "4.2", 1}, {20, "0020", "4.1", 1}};
    QTest::newRow("twice") << QByteArray(R"([{"id":10,"organisation":1,"serial":"0001","version":"4.1"},
        {"id":10,"organisation":1,"serial":"0002","version":"4.2"}])")
                           << QList<QVariantList>{{10, "0001", "4.1", 1}};
    // Moved to an organisation that is not stored: the change is refused, the device stays.
    QTest::newRow("unknown organisation")
        << QByteArray(R"([{"id":10,"organisation":77,"serial":"0001","version":"4.1"}])")
        << QList<QVariantList>{{10, "0001", "3.9", 1}};
}

void TestCloudLists::keptDevicesKeepTheirProfilesAndGoods()
{
    QFETCH(QByteArray, json);
    QFETCH(QList<QVariantList>, devices);
    // Values that only this program sets; a reload must not overwrite them.
    QVERIFY(exec("update device set ipaddr = '192.168.0.5', comment = 'касса 1' where id = 10"));
    // Reloading the device list changes a listed device in place: its profile and goods,
    // and what only this program knows of it, stay.
    QCOMPARE(velmora::db::loadDevices(json), 0);
    QCOMPARE(count("profile"), 1);
    QCOMPARE(count("goods"), 1);
    QCOMPARE(rows("select id, serial, version, org_id from device order by id"), devices);
    // Both values from the update above are still there after the reload.
    QCOMPARE(rows("select ipaddr, comment from device where id = 10"),
             (QList<QVariantList>{{"192.168.0.5", "касса 1"}}));
}

void TestCloudLists::failedStatementUndoesTheReload_data()
{
    QTest::addColumn<QString>("loader");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("trigger");
    // A statement that fails for another reason than the row itself: the database cannot
    // carry it out. Each list first changes something that then has to be undone.
    const QByteArray orgs = R"([{"id":1,"name":"Новая","inn":"7700000002"},
        {"id":5,"name":"Пятая","inn":"7700000005"},{"id":7,"name":"Седьмая","inn":"7700000007"}])";
    const QByteArray devices = R"([{"id":10,"organisation":1,"serial":"0010","version":"4.2"},
        {"id":11,"organisation":1,"serial":"0011","version":"4.2"},
        {"id":12,"organisation":1,"serial":"0012","version":"4.2"}])";
    // abs() of the smallest 64-bit integer is refused by SQLite with an integer overflow, so any
    // statement that fires the trigger fails.
    const QString fails = " begin select abs(-9223372036854775807 - 1); end";
    // Each trigger fails on a row other than the first one touched, so earlier changes exist and
    // have to be rolled back.
    QTest::newRow("organisation update") << "org" << orgs
                                         << "create trigger fail before update on org when new.id = 5" + fails;
    QTest::newRow("organisation insert") << "org" << orgs
                                         << "create trigger fail before insert on org when new.id = 7" + fails;
    // A list with organisation 1 only, so organisation 5, added in the test body, must be deleted
    // and the trigger fires.
    QTest::newRow("organisation delete") << "org" << QByteArray(R"([{"id":1,"name":"Новая","inn":"7700000002"}])")
                                         << "create trigger fail before delete on org when old.id = 5" + fails;
    // An empty trigger selects the lock case instead: a second connection holds the write lock on
    // the file.
    QTest::newRow("organisations locked by another program") << "org" << orgs << "";
    QTest::newRow("device update") << "device" << devices
                                   << "create trigger fail before update on device when new.id = 11" + fails;
    QTest::newRow("device insert") << "device" << devices
                                   << "create trigger fail before insert on device when new.id = 12" + fails;
    QTest::newRow("device delete") << "device"
                                   << QByteArray(R"([{"id":10,"organisation":1,"serial":"0010","version":"4.2"}])")
                                   << "create trigger fail before delete on device when old.id = 11" + fails;
    QTest::newRow("devices locked by another program") << "device" << devices << "";
}

void TestCloudLists::failedStatementUndoesTheReload()
{
    QFETCH(QString, loader);
    QFETCH(QByteArray, json);
    QFETCH(QString, trigger);
    // Organisation 5 with device 11 and its profile give the update and delete triggers a row to
    // fire on.
    QVERIFY(exec("insert into org(id, name, inn) values (5, 'Старая пятая', '7700000050')"));
    QVERIFY(exec("insert into device(id, serial, version, org_id) values (11, '0011', '3.9', 5)"));
    QVERIFY(exec("insert into profile(dev_id) values (11)"));
    // One ordered snapshot of all four tables, so a single comparison shows whether anything
    // changed.
    const QString everything = "select 'org', id, name, inn, info from org union all "
                               "select 'device', id, serial, version, org_id from device union all "
                               "select 'profile', dev_id, null, null, null from profile union all "
                               "select 'goods', dev_id, intcode, null, null from goods order by 1, 2";
    const QList<QVariantList> before = rows(everything);

    std::unique_ptr<QSqlDatabase> other;
    if (trigger.isEmpty()) {
        // A second real connection to the file holds its write lock; this one waits for no one.
        QVERIFY(exec("PRAGMA busy_timeout = 0"));
        other = std::make_unique<QSqlDatabase>(QSqlDatabase::addDatabase("QSQLITE", "other"));
        other->setDatabaseName(store->path);
        QVERIFY(other->open());
        // "begin immediate" takes the write lock straight away, without waiting for a first write.
        QVERIFY(execSql(*other, "begin immediate"));
    } else {
        QVERIFY(exec(trigger));
    }
    int result = 0;
    // A database failure is not thrown; the loader returns it as a code.
    QCOMPARE(
        raised([&] { return loader == "org" ? velmora::db::loadOrganizations(json) : velmora::db::loadDevices(json); },
               &result),
        QString());
    if (other) {
        execSql(*other, "rollback");
        other->close();
        // The QSqlDatabase object is destroyed before removeDatabase, since Qt expects no handle
        // to a connection to remain when it is removed.
        other.reset();
        QSqlDatabase::removeDatabase("other");
    }
    // Reported, and nothing of the reload is left.
    QVERIFY2(result >= 1 && result <= 4, qPrintable(QString::number(result)));
    // Nothing of the reload is left: every table matches the snapshot taken before it.
    QCOMPARE(rows(everything), before);
}

void TestCloudLists::failedTransactionKeepsTheTable()
{
    // A transaction already open on the connection: the loader cannot start its own and
    // says so, with the table unchanged.
    QSqlDatabase db = velmora::db::database();
    // A transaction opened by the test on the loader's own connection.
    QVERIFY(db.transaction());
    int result = 0;
    QCOMPARE(raised([&] { return velmora::db::loadOrganizations(R"([{"id":3}])"); }, &result), QString());
    // No exception, but a nonzero code, because the loader could not open its own transaction.
    QVERIFY(result != 0);
    QVERIFY(db.rollback());
    // After the rollback the rows from init() are all that is left.
    QCOMPARE(count("org"), 1);
    QCOMPARE(count("device"), 1);
}

VELMORA_TEST_GUILESS_MAIN(TestCloudLists)
#include "tst_cloudlists.moc"
