#include "../store/storetest.h"
#include "cloud/cloudlists.h"
#include "store/bommanager.h"
#include "store/database.h"
#include "testenv.h"

#include <nlohmann/json.hpp>

#include <QtTest>

#include <memory>

namespace {

QList<QVariantList> rows(const QString& text)
{
    return rowsOf(velmora::db::database(), text);
}

bool exec(const QString& text)
{
    return execSql(velmora::db::database(), text);
}

int count(const QString& table)
{
    return scalar(velmora::db::database(), "select count(*) from " + table).toInt();
}

// Runs a loader and tells what it raised: "" for nothing, else the exception's class.
template <class F>
QString raised(F load, int* result = nullptr)
{
    try {
        const int r = load();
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
    void failedTransactionKeepsTheTable();

private:
    std::unique_ptr<TempStore> store;
};

void TestCloudLists::initTestCase()
{
    BomManager::instance()->registerClasses();
}

void TestCloudLists::init()
{
    store = std::make_unique<TempStore>();
    QCOMPARE(store->initResult, 0);
    // One organisation with a device, a profile and goods, to see what survives.
    QVERIFY(exec("insert into org(id, name, inn) values (1, 'Старая', '7700000001')"));
    QVERIFY(exec("insert into device(id, serial, version, org_id) values (10, '0001', '3.9', 1)"));
    QVERIFY(exec("insert into profile(dev_id) values (10)"));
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
    QCOMPARE(velmora::db::loadOrganizations(list), 0);
    const QList<QVariantList> stored = rows("select id, name, inn, info from org order by id");
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0][0].toLongLong(), qint64(2));
    QCOMPARE(stored[0][1].toString(), QString("ИП Петров"));
    QCOMPARE(stored[0][3].toByteArray(),
             QByteArray(R"({"card":{"real_address":{"building":"","city":"","office":"","street":""}}})"));
    QCOMPARE(stored[1][0].toLongLong(), qint64(9000000001LL));
    QCOMPARE(stored[1][2].toString(), QString("7701234567"));
    QCOMPARE(stored[1][3].toByteArray(),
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
    QTest::newRow("the same one again")
        << QByteArray(R"([{"id":1,"name":"Новая","inn":"7700000002"}])") << 1;
    QTest::newRow("among others") << QByteArray(R"([{"id":2,"name":"Другая","inn":"500100732259"},
        {"id":1,"name":"Новая","inn":"7700000002"}])") << 2;
    QTest::newRow("twice") << QByteArray(R"([{"id":1,"name":"Новая","inn":"7700000002"},
        {"id":1,"name":"Вторая","inn":"7700000003"}])") << 1;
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
    QCOMPARE(kept[0][2].toByteArray(),
             QByteArray(R"({"card":{"real_address":{"building":"","city":"","office":"","street":""}}})"));
    QCOMPARE(rows("select id, org_id from device"), (QList<QVariantList>{{10, 1}}));
    QCOMPARE(count("profile"), 1);
    QCOMPARE(count("goods"), 1);
}

void TestCloudLists::duplicatesAndEmptyList()
{
    QCOMPARE(velmora::db::loadOrganizations(R"([{"id":5,"name":"Первая"},{"id":5,"name":"Вторая"},
        {"id":6,"name":"Третья"}])"), 0);
    const QList<QVariantList> stored = rows("select id, name, inn from org order by id");
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored[0][1].toString(), QString("Первая"));
    QCOMPARE(stored[1][1].toString(), QString("Третья"));
    // A list without taxpayer numbers is stored with empty ones.
    QVERIFY(!stored[1][2].isNull());
    QCOMPARE(stored[1][2].toString(), QString());

    QCOMPARE(velmora::db::loadOrganizations("[]"), 0);
    QCOMPARE(count("org"), 0);
}

void TestCloudLists::badListsKeepTheTable_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");
    QTest::newRow("not JSON") << QByteArray("<html>") << "parse";
    QTest::newRow("empty") << QByteArray() << "parse";
    QTest::newRow("trailing text") << QByteArray("[] x") << "parse";
    QTest::newRow("object") << QByteArray(R"({"id":1})") << "type";
    QTest::newRow("null") << QByteArray("null") << "type";
    QTest::newRow("element not an object")
        << QByteArray(R"([{"id":3,"organisation":1,"name":"A"}, 4])") << "type";
    QTest::newRow("text id") << QByteArray(R"([{"id":3,"organisation":1}, {"id":"4","organisation":1}])")
                             << "type";
    QTest::newRow("numeric text") << QByteArray(R"([{"id":3,"organisation":1,"name":5,"serial":5}])")
                                  << "type";
    QTest::newRow("missing id") << QByteArray(R"([{"id":3,"organisation":1}, {"organisation":1}])")
                                << "range";
}

void TestCloudLists::badListsKeepTheTable()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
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
    QList<QVariantList> stored = rows("select id, serial, version, org_id, info, ipaddr, comment "
                                      "from device order by id");
    QCOMPARE(stored.size(), 1);
    QCOMPARE(stored[0][0].toLongLong(), qint64(20));
    QCOMPARE(stored[0][1].toString(), QString("0020"));
    QCOMPARE(stored[0][2].toString(), QString("4.1"));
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
    velmora::db::useLocal();
}

void TestCloudLists::failedTransactionKeepsTheTable()
{
    // A transaction already open on the connection: the loader cannot start its own and
    // says so, with the table unchanged.
    QSqlDatabase db = velmora::db::database();
    QVERIFY(db.transaction());
    int result = 0;
    QCOMPARE(raised([&] { return velmora::db::loadOrganizations(R"([{"id":3}])"); }, &result),
             QString());
    QVERIFY(result != 0);
    QVERIFY(db.rollback());
    QCOMPARE(count("org"), 1);
    QCOMPARE(count("device"), 1);
}

VELMORA_TEST_GUILESS_MAIN(TestCloudLists)
#include "tst_cloudlists.moc"
