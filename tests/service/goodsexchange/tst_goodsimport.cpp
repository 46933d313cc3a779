// Reading a device's goods into local rows: internal codes, item subjects, money, the record
// walk, the whole road from the fake register into the goods table for all three
// generations, and the import procedure that takes that road and ends once.
#include "exchangetest.h"
#include "fakemodelsgoods.h"
#include "fakemodelspaged.h"
#include "goodsexchange/goodsdeviceimport.h"
#include "goodsexchange/goodsimport.h"
#include "goodstest.h"
#include "net/netcontroller.h"
#include "net/netqueryapireadgoods.h"
#include "net/netqueryreadgoods.h"
#include "querytest.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QtTest>

using namespace goods;
using namespace goodstest;

namespace {

// (goods id, own code, item status)
struct ApiEntry {
    // Goods id, written into the item as "goods_id".
    int id;
    // Own internal code, written as "intcode" only when not empty, so an empty value means the
    // item has no such key at all.
    QString own;
    // Item status, written as "response" only when not zero; the test rows use a non-zero value
    // for an item the device did not read.
    int response = 0;
};
using Entries = QList<ApiEntry>;
using Codes = QMap<int, QString>;

// Builds an array shaped like the data of a goods API reply. Every item gets its goods id and the
// fixed name "x". Optional keys are added only when set, so assignIntcodes sees missing keys
// rather than empty or zero ones.
Json itemsJson(const Entries& entries)
{
    Json data = Json::array();
    for (const ApiEntry& e : entries) {
        Json item = {{"goods_id", e.id}, {"name", "x"}};
        if (!e.own.isEmpty())
            item["intcode"] = e.own.toStdString();
        if (e.response != 0)
            item["response"] = e.response;
        data.push_back(item);
    }
    return data;
}

// Flattens a code map to goods id → assigned code by keeping only the second member of each pair.
// In recordWalk, the test checks both members and finds them equal for an own code that was kept.
Codes intcodesOf(const IntcodeMap<int>& map)
{
    Codes out;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        out.insert(it.key(), it.value().second);
    return out;
}

// A stored row as texts, "NULL" for a null value.
QStringList texts(const QVariantList& row)
{
    QStringList out;
    for (const QVariant& v : row)
        out << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    return out;
}

// A column of device 1's stored rows in the order of their internal codes.
QStringList stored(const char* column = "intcode")
{
    QStringList out;
    // The column name is spliced into the SQL text, so callers must pass a real column of goods.
    // Only dev_id 1 rows are read, so another device's rows never show here.
    for (const QVariantList& r :
         rowsOf(velmora::db::database(),
                QStringLiteral("select %1 from goods where dev_id=1 order by intcode").arg(QLatin1String(column))))
        out << r.first().toString();
    return out;
}

// Device 1 with the one stored row "old".
bool addDeviceWithARow(const QString& version)
{
    // Fails if either step fails, so a caller can verify the whole setup at once. The single 'old'
    // row is what the failure and stop tests expect to survive unchanged.
    return addDevice(1, version)
           && execSql(velmora::db::database(),
                      "insert into goods(dev_id, intcode, name, dept_id) values (1, 'old', 'Старый', 1)");
}

// The expected messages in this file are UTF-8 literals, so they are converted explicitly before
// being compared with the QString messages.
QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Every record is written in the DevGoods55 layout, so callers must pass a config whose minor
// version reads that layout, as recordWalk does with 55.
QByteArray records(const BomConfig& config, const QList<Record>& list)
{
    QByteArray out;
    for (const Record& r : list)
        out += recordBytes<DevGoods55>(config, r);
    return out;
}

} // namespace

// QTest::addColumn and QFETCH need these custom list and map types registered with the meta-type
// system.
Q_DECLARE_METATYPE(Entries)
Q_DECLARE_METATYPE(Codes)

class TestGoodsImport : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin down how a goods tag is built from (attribute, extension, build). With a usable
    // extension, the tag is attribute·100 + extension, with no cap on the extension: 4/7 gives
    // 407, and 19/255 gives 1900 + 255 = 2155. Attributes 0 and 20 fall back to 1. At build 74,
    // 15/0, 15/26 and 16/25 also fall back to 1, while 15/3 and 16/26 keep their tags. At build
    // 75, 15/0 keeps 15.
    void itemSubjectFromDevice_data()
    {
        QTest::addColumn<int>("attribute");
        QTest::addColumn<int>("extension");
        QTest::addColumn<int>("build");
        QTest::addColumn<int>("goodsTag");
        QTest::newRow("attribute 0") << 0 << 0 << 80 << 1;
        QTest::newRow("attribute 20") << 20 << 0 << 80 << 1;
        QTest::newRow("attribute 4") << 4 << 0 << 74 << 4;
        QTest::newRow("4 with 7") << 4 << 7 << 74 << 407;
        QTest::newRow("15/3, build 74") << 15 << 3 << 74 << 1503;
        QTest::newRow("15/0, build 74") << 15 << 0 << 74 << 1;
        QTest::newRow("15/26, build 74") << 15 << 26 << 74 << 1;
        QTest::newRow("16/26, build 74") << 16 << 26 << 74 << 1626;
        QTest::newRow("16/25, build 74") << 16 << 25 << 74 << 1;
        QTest::newRow("15/0, build 75") << 15 << 0 << 75 << 15;
        QTest::newRow("16/5, build 75") << 16 << 5 << 75 << 1605;
        QTest::newRow("19/255, build 75") << 19 << 255 << 75 << 2155;
    }
    void itemSubjectFromDevice()
    {
        QFETCH(int, attribute);
        QFETCH(int, extension);
        QFETCH(int, build);
        QFETCH(int, goodsTag);
        // The casts to quint8 match the byte-wide fields of the device. The expected tag is
        // widened to the quint32 the function returns.
        QCOMPARE(goodsTagFromDevice(quint8(attribute), quint8(extension), build), quint32(goodsTag));
    }

    // Generated codes start at 80001 and skip any code that an item already owns. All own codes
    // are taken before any code is generated, so in the second row item 1 gets 80002 even though
    // item 2, which owns 80001, comes later. A repeated own code stays with the first item, and
    // the second item gets a generated code. A later entry with the same id replaces the earlier
    // one. An item with a non-zero status gets no entry at all.
    void intcodesOfItems_data()
    {
        QTest::addColumn<Entries>("entries");
        QTest::addColumn<Codes>("codes");
        QTest::newRow("unique own codes stay") << Entries{{1, "5"}, {2, "7"}} << Codes{{1, "5"}, {2, "7"}};
        QTest::newRow("an own code claims a generated one")
            << Entries{{1, ""}, {2, "80001"}} << Codes{{1, "80002"}, {2, "80001"}};
        QTest::newRow("a repeated own code") << Entries{{1, "12"}, {2, "12"}} << Codes{{1, "12"}, {2, "80001"}};
        QTest::newRow("generated codes skip real ones")
            << Entries{{1, "80001"}, {2, ""}, {3, ""}} << Codes{{1, "80001"}, {2, "80002"}, {3, "80003"}};
        // Items 2 and 3 already own 80002 and 80001, so item 1's generated code moves past both to
        // 80003.
        QTest::newRow("the moved code skips used ones")
            << Entries{{1, ""}, {2, "80002"}, {3, "80001"}} << Codes{{1, "80003"}, {2, "80002"}, {3, "80001"}};
        QTest::newRow("items the device did not read take no code")
            << Entries{{1, "", 3}, {2, ""}} << Codes{{2, "80001"}};
        QTest::newRow("a repeated id replaces") << Entries{{4, "12"}, {4, "13"}} << Codes{{4, "13"}};
    }
    void intcodesOfItems()
    {
        QFETCH(Entries, entries);
        QFETCH(Codes, codes);
        IntcodeMap<int> map;
        // assignIntcodes fills the map passed in by reference; intcodesOf then drops everything
        // but the assigned code.
        assignIntcodes(itemsJson(entries), map);
        QCOMPARE(intcodesOf(map), codes);
    }

    // Generated codes run from 80001 to 89999, which is 9999 codes. Id 9999 gets 89999. Id 10000
    // would need 90000 and is left with an empty code instead, as is every id after it.
    void generatedCodesRunOut()
    {
        Entries entries;
        for (int id = 1; id <= 10001; ++id)
            entries.append({id, ""});
        IntcodeMap<int> map;
        assignIntcodes(itemsJson(entries), map);
        QCOMPARE(map.value(1).second, QStringLiteral("80001"));
        QCOMPARE(map.value(9999).second, QStringLiteral("89999"));
        QVERIFY(map.value(10000).second.isEmpty());
        QVERIFY(map.value(10001).second.isEmpty());
    }

    // Records 1, 2, 0xFFFF, 3, 0xFFFF, 4 with a record 0 among them and a piece of a record
    // at the end: 1, 2 and 3 are imported; 4 still takes part in the code assignment.
    void recordWalk()
    {
        // The three numbers are the parts of a version string such as 2.55.60, the same split that
        // importFromTheDevice does.
        const auto cfg = config(2, 55, 60);
        const QByteArray image =
            records(*cfg, {{1, "7"}, {0, "9"}, {2, ""}, {0xFFFF, ""}, {3, ""}, {0xFFFF, ""}, {4, "80002"}})
            + recordBytes<DevGoods55>(*cfg, {5, "6"}).left(127);
        IntcodeMap<quint16> map;
        assignIntcodesLegacy(*cfg, image, map);
        // Record 0, the 0xFFFF records and the cut-off record 5 take no key. Record 4, which comes
        // after an 0xFFFF record, still does.
        QCOMPARE(map.keys(), (QList<quint16>{1, 2, 3, 4}));
        // Record 4's own code 80002 is kept, so both members of its pair are the same.
        QCOMPARE(map.value(4), qMakePair(QStringLiteral("80002"), QStringLiteral("80002")));

        const QList<GoodsRow> rows = rowsFromRecords(*cfg, image);
        QStringList codes;
        for (const GoodsRow& row : rows)
            codes << row.intcode;
        // Record 1 keeps its own code 7. Record 2 takes 80001. Record 3 cannot take 80002, which
        // record 4 owns, so it gets 80003. Record 4 itself produces no row.
        QCOMPARE(codes, (QStringList{"7", "80001", "80003"}));
    }

    // Layout 54 does not read the extension, so attributes 4 and 7 give a tag of 4. Layouts 56 and
    // up read it and give 4·100 + 7 = 407. Only layouts 57 and 58 read the unit.
    void recordFieldsByLayout_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("goodsTag");
        QTest::newRow("54: no extension, no unit") << 54 << "" << 4;
        QTest::newRow("56: extension, no unit") << 56 << "" << 407;
        QTest::newRow("57: extension and unit") << 57 << "кг" << 407;
        QTest::newRow("58: extension and unit") << 58 << "кг" << 407;
    }
    void recordFieldsByLayout()
    {
        QFETCH(int, minor);
        QFETCH(QString, unit);
        QFETCH(int, goodsTag);
        const auto cfg = config(2, minor, 60);
        // The fields are id, own code, name, barcode, raw price, department, attribute, extension
        // and unit. The raw price 1234599 must come out as 123.45, so it is scaled down by 10000
        // and the trailing 99 is dropped, not rounded up to 123.46.
        Record r{3, "42", "Хлеб ржаной", "4601234567893", 1234599, 2, 4, 7, QStringLiteral("кг")};
        // Every layout is written by the richest class of the same offsets; what a poorer
        // class does not read stays out.
        const QByteArray image = minor == 54 ? recordBytes<DevGoods54>(*cfg, r) : recordBytes<DevGoods57>(*cfg, r);
        const QList<GoodsRow> rows = rowsFromRecords(*cfg, image);
        QCOMPARE(rows.size(), 1);
        const GoodsRow& row = rows.first();
        QCOMPARE(row.intcode, QStringLiteral("42"));
        QCOMPARE(row.name, QStringLiteral("Хлеб ржаной"));
        QCOMPARE(row.barcode, QStringLiteral("4601234567893"));
        QCOMPARE(row.price, 123.45);
        QCOMPARE(row.deptId, 2);
        QCOMPARE(row.goodsTag, quint32(goodsTag));
        QCOMPARE(row.unit, unit);
    }

    // Minor 57 selects the record table and minors 60 and 64 select the goods API. Both paths
    // reject text that is not JSON and a reply without data. The API path accepts null data and an
    // empty array as "no goods" but rejects an object. The record path accepts an empty string but
    // rejects null, text that is not Base64, and a number.
    void repliesWithoutGoods_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("imports");
        QTest::newRow("not JSON") << 60 << QByteArray("{\"data\":") << false;
        QTest::newRow("no data") << 60 << QByteArray("{}") << false;
        QTest::newRow("API: null data") << 60 << QByteArray("{\"data\":null}") << true;
        QTest::newRow("API: empty array") << 64 << QByteArray("{\"data\":[]}") << true;
        QTest::newRow("API: an object") << 64 << QByteArray("{\"data\":{}}") << false;
        QTest::newRow("records: null data") << 57 << QByteArray("{\"data\":null}") << false;
        QTest::newRow("records: empty") << 57 << QByteArray("{\"data\":\"\"}") << true;
        QTest::newRow("records: not Base64") << 57 << QByteArray("{\"data\":\"@@@@\"}") << false;
        QTest::newRow("records: a number") << 57 << QByteArray("{\"data\":5}") << false;
    }
    void repliesWithoutGoods()
    {
        QFETCH(int, minor);
        QFETCH(QByteArray, reply);
        QFETCH(bool, imports);
        if (generationOf(minor) == Generation::RecordTable) {
            // The output is filled in advance, so the test can show that a rejected reply leaves
            // it untouched while an accepted one overwrites it with empty records.
            QByteArray records("kept");
            QCOMPARE(recordsOfReply(reply, records), imports);
            QCOMPARE(records, imports ? QByteArray() : QByteArray("kept"));
        } else {
            Json data = "kept";
            QCOMPARE(itemsOfReply(reply, data), imports);
            // An accepted API reply replaces the data with a value that is not a string, such as
            // null or an array.
            QVERIFY(imports ? !data.is_string() : data == "kept");
        }
    }

    // Three items count as malformed: the one without goods_id, the bare number 5, and the one
    // whose goods_id is a string. The item with a status of 4 also lacks an id but is skipped
    // without being counted. The two good rows come out in goods id order, so "a" (id 1) comes
    // before "b" (id 2), which is the reverse of the reply.
    void malformedItemsAreCounted()
    {
        const auto cfg = config(3, 64, 120);
        const Json data = Json::parse(R"([{"goods_id":2,"name":"b"},{"name":"no id"},5,{"goods_id":"3"},)"
                                      R"({"name":"not read","response":4},{"goods_id":1,"name":"a"}])");
        const ItemRows out = rowsFromItems(*cfg, data);
        QCOMPARE(out.malformed, 3);
        QCOMPARE(out.rows.size(), 2);
        QCOMPARE(out.rows[0].name, QStringLiteral("a"));
        QCOMPARE(out.rows[1].name, QStringLiteral("b"));
    }

    // The whole import of one generation: the device's goods through the goods query into
    // the table, the device's old rows replaced, another device's rows untouched.
    void importFromTheDevice_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("record table") << "2.57.60";
        QTest::newRow("goods API, unit text") << "2.60.80";
        QTest::newRow("goods API, unit code") << "3.64.120";
    }
    void importFromTheDevice()
    {
        QFETCH(QString, version);
        const QStringList parts = version.split('.');
        const auto cfg = config(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
        const Generation generation = generationOf(cfg->minor);
        TempStore store;
        // Two devices are set up, so the test can show that replacing device 1's goods leaves
        // device 2's row alone.
        QVERIFY(addDevice(1, version) && addDevice(2, version));
        QVERIFY(execSql(velmora::db::database(),
                        "insert into goods(dev_id, intcode, dept_id) values (1, 'old', 1), (2, 'other', 1)"));

        FakeRegister fake;
        // A zero from start means the fake register did not come up, and nothing after that could
        // work.
        QVERIFY(fake.start() != 0);
        std::unique_ptr<FakePagedTable> table;
        FakeGoodsStore goodsStore;
        NetController controller;
        controller.setDevice(fake.address(), QStringLiteral("00012345"));
        NetQuery* query = nullptr;
        if (generation == Generation::RecordTable) {
            // Record 0 at the front and the 0xFFFF end record frame the three goods. Records 1 and
            // 3 share the own code 12, so code assignment has a conflict to settle.
            const QByteArray image =
                recordBytes<DevGoods57>(*cfg, {0, ""})
                + recordBytes<DevGoods57>(*cfg, {1, "12", "Молоко", "46000000", 550000, 2, 4, 7, "л"})
                + recordBytes<DevGoods57>(*cfg, {2, "", "Хлеб", "", 1234599, 1, 15, 3, "кг"})
                + recordBytes<DevGoods57>(*cfg, {3, "12", "Соль", "", 0, 3, 1, 0, ""})
                + recordBytes<DevGoods57>(*cfg, {0xFFFF, ""});
            // The second argument is the page size in bytes; stopLeavesTheRows uses one record's
            // size to get one record per page.
            table = std::make_unique<FakePagedTable>(image, 256);
            // Command 10 is the one the record read goes through, the same command the failure and
            // stop tests give their own handlers.
            table->install(fake, 10);
            query = controller.readGoods();
        } else {
            FakeInfoModel info;
            // The information model reports three goods in use, which the API read relies on for
            // how many items to fetch.
            info.activeGoods = 3;
            info.install(fake);
            // After the unit come the unit code, the raw excise and the country. The expectations
            // below show 120000 stored as 12 and 643 kept as the country.
            goodsStore.put(1, Item{"12", "Молоко", "46000000", 550000, 2, 4, 7, "л", 11, 120000, 643}.tlvs());
            goodsStore.put(2, Item{"", "Хлеб", "", 1234599, 1, 15, 3, "кг", 0, {}, {}}.tlvs());
            goodsStore.put(3, Item{"12", "Соль", "", 0, 3, 1, 0, "", {}, {}, {}}.tlvs());
            // One item per reply keeps the data in goods id order (a reply lists its items
            // last first), so that codes are assigned in the same order as from the records.
            goodsStore.perReply = 1;
            goodsStore.install(fake);
            query = controller.apiReadGoods(1, 0);
        }
        const QueryRun run = runQuery(query);
        QCOMPARE(run.result, 0);

        ItemRows rows;
        if (generation == Generation::RecordTable) {
            QByteArray records;
            QVERIFY(recordsOfReply(run.response, records));
            rows.rows = rowsFromRecords(*cfg, records);
        } else {
            Json data;
            QVERIFY(itemsOfReply(run.response, data));
            rows = rowsFromItems(*cfg, data);
        }
        // The record path never sets the malformed count, so the check holds for it by default,
        // and for the API path it means every item parsed.
        QCOMPARE(rows.malformed, 0);
        const ReplaceResult result = replaceDeviceGoods(1, generation, rows.rows);
        QCOMPARE(result.status, ReplaceResult::Done);
        QCOMPARE(result.refused, 0);

        const QSqlDatabase db = velmora::db::database();
        QCOMPARE(scalar(db, "select count(*) from goods where dev_id=2").toInt(), 1);
        // Ordering by rowid gives insertion order, which follows goods id order here.
        const QList<QVariantList> stored =
            rowsOf(db, "select intcode, name, barcode, price, dept_id, goods_tag, unit, unit_id, excise, country "
                       "from goods where dev_id=1 order by rowid");
        QCOMPARE(stored.size(), 3);
        // Молоко keeps its own code 12, its price 550000 is stored as 55, and 4/7 gives the tag
        // 407.
        QCOMPARE(texts(stored[0]).mid(0, 6), (QStringList{"12", "Молоко", "46000000", "55", "2", "407"}));
        // Хлеб has no own code and takes 80001. Its empty barcode is stored as NULL, and 15/3
        // gives 1503 at these builds.
        QCOMPARE(texts(stored[1]).mid(0, 6), (QStringList{"80001", "Хлеб", "NULL", "123.45", "1", "1503"}));
        // Соль repeats the code 12, which Молоко holds first, so it gets the next generated code,
        // 80002. Attribute 1 with no extension gives the tag 1.
        QCOMPARE(texts(stored[2]).mid(0, 6), (QStringList{"80002", "Соль", "NULL", "0", "3", "1"}));
        // unit, unit_id, excise, country
        QStringList tails;
        for (const QVariantList& row : stored)
            tails << texts(row).mid(6).join(' ');
        switch (generation) {
        case Generation::RecordTable:
            // The record table keeps only the unit text, and an empty unit becomes NULL. Unit id,
            // excise and country are never filled.
            QCOMPARE(tails, (QStringList{"л NULL NULL NULL", "кг NULL NULL NULL", "NULL NULL NULL NULL"}));
            break;
        // Here "л" becomes 41, "кг" becomes 11, the excise 120000 is stored as 12, and the country
        // is not kept.
        case Generation::ApiUnitText:
            // The unit text becomes its measure code, 0 for none.
            QCOMPARE(tails, (QStringList{"NULL 41 12 NULL", "NULL 11 0 NULL", "NULL 0 0 NULL"}));
            break;
        case Generation::ApiUnitCode:
            // This generation takes the item's own unit code (11) and country (643). A value the
            // item leaves out is stored as 0, not NULL.
            QCOMPARE(tails, (QStringList{"NULL 11 12 643", "NULL 0 0 0", "NULL 0 0 0"}));
            break;
        }
    }

    // ---- the import procedure ----

    // Every generation through its own query into the table in place of the device's rows; a
    // row the table refuses is left out and counted.
    void importReplacesTheRows_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("record table") << "2.55.60";
        QTest::newRow("goods API, unit text") << "2.60.80";
        QTest::newRow("goods API, unit code") << "3.64.120";
    }
    void importReplacesTheRows()
    {
        QFETCH(QString, version);
        TempStore store;
        QVERIFY(addDeviceWithARow(version));
        // cfg takes the major and minor from the version and a fixed build of 80.
        const auto cfg = config(version.section('.', 0, 0).toInt(), version.section('.', 1, 1).toInt(), 80);
        // The table refuses one of the rows.
        QVERIFY(execSql(velmora::db::database(), "create trigger refuse before insert on goods when new.name = 'Брак' "
                                                 "begin select raise(abort, 'refused'); end"));
        // These records carry no record 0 and no end record, and the whole image fits in one
        // 1024-byte page.
        FakePagedTable table(recordBytes<DevGoods55>(*cfg, {1, "", "Хлеб", "", 1234599, 2, 4, 7})
                                 + recordBytes<DevGoods55>(*cfg, {2, "80001", "Соль"})
                                 + recordBytes<DevGoods55>(*cfg, {3, "9", "Брак"}),
                             1024);
        FakeGoodsStore goodsStore;
        goodsStore.put(1, Item{"", "Хлеб", "", 1234599, 2, 4, 7, "", {}, {}, {}}.tlvs());
        goodsStore.put(2, Item{"80001", "Соль", "", 0, 1, 1, 0, "", {}, {}, {}}.tlvs());
        goodsStore.put(3, Item{"9", "Брак", "", 0, 1, 1, 0, "", {}, {}, {}}.tlvs());
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        // Both the record table and the goods store are installed, so whichever query the version
        // selects finds the same three goods.
        table.install(fake, 10);
        FakeInfoModel info;
        info.activeGoods = 3;
        info.install(fake);
        goodsStore.install(fake);

        // The import is bound to device 1 and picks its query from the config's generation.
        GoodsDeviceImport import(1, *cfg);
        ExchangeEnd end(import);
        import.start(fake.address(), "00012345");
        // Waits up to 30 seconds for the single end of the exchange.
        QTRY_COMPARE_WITH_TIMEOUT(end.ends, 1, 30000);
        QCOMPARE(end.outcome, GoodsDeviceExchange::Completed);
        // The message carries the number of rows the table refused, here only Брак.
        QCOMPARE(end.message, utf8("Строки с ошибками были игнорированы при импорте. (Ошибок: 1)"));
        // Соль keeps its own 80001, so Хлеб is given 80002. Брак, with code 9, was refused and is
        // absent, and the 'old' row is gone.
        QCOMPARE(stored("intcode"), (QStringList{"80001", "80002"}));
        QCOMPARE(stored("name"), (QStringList{"Соль", "Хлеб"}));
        QCOMPARE(stored("price"), (QStringList{"0", "123.45"}));
        QCOMPARE(stored("goods_tag"), (QStringList{"1", "407"}));
        QCOMPARE(stored("dept_id"), (QStringList{"1", "2"}));
        // Each goods request named the device (the information request goes without a serial).
        for (const FakeRequest& request : fake.requests())
            QCOMPARE(request.serial, request.command == 1 ? QByteArray() : QByteArray("00012345"));
        // Events are processed once more after the end, to show that the end is reported exactly
        // once.
        QVERIFY(!import.isRunning());
        QCoreApplication::processEvents();
        QCOMPARE(end.ends, 1);
    }

    // A device without goods empties the device's rows, and there is nothing to say.
    void importOfAnEmptyDevice_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("record table without records") << "2.57.60";
        QTest::newRow("goods API, none in use") << "3.64.120";
    }
    void importOfAnEmptyDevice()
    {
        QFETCH(QString, version);
        TempStore store;
        QVERIFY(addDeviceWithARow(version));
        const QStringList parts = version.split('.');
        const auto cfg = config(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
        // Record 0 and the end record only.
        FakePagedTable table(recordBytes<DevGoods57>(*cfg, {0, ""}) + recordBytes<DevGoods57>(*cfg, {0xFFFF, ""}),
                             1024);
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        table.install(fake, 10);
        FakeInfoModel info;
        // No goods in use means the API read has nothing to fetch.
        info.activeGoods = 0;
        info.install(fake);

        GoodsDeviceImport import(1, *cfg);
        ExchangeEnd end(import);
        import.start(fake.address(), "00012345");
        QTRY_COMPARE_WITH_TIMEOUT(end.ends, 1, 30000);
        QCOMPARE(end.outcome, GoodsDeviceExchange::Completed);
        // Nothing was refused, so there is no message to give.
        QVERIFY(end.message.isEmpty());
        // The 'old' row is deleted even though the device sent nothing to take its place.
        QCOMPARE(stored(), QStringList());
    }

    // The trigger aborts every delete on goods. The replace cannot remove the old rows, so the
    // import fails with a local store error and nothing is inserted.
    void importKeepsTheRowsWhenTheyCannotBeDeleted()
    {
        TempStore store;
        QVERIFY(addDeviceWithARow("3.64.120"));
        QVERIFY(execSql(velmora::db::database(),
                        "create trigger keep before delete on goods begin select raise(abort, 'kept'); end"));
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        FakeGoodsStore goodsStore;
        goodsStore.put(1, Item{"5", "Хлеб", "", 0, 1, 1, 0, "", {}, {}, {}}.tlvs());
        FakeInfoModel info;
        info.activeGoods = 1;
        info.install(fake);
        goodsStore.install(fake);

        const auto cfg = config(3, 64, 120);
        GoodsDeviceImport import(1, *cfg);
        ExchangeEnd end(import);
        import.start(fake.address(), "00012345");
        QTRY_COMPARE_WITH_TIMEOUT(end.ends, 1, 30000);
        QCOMPARE(end.outcome, GoodsDeviceExchange::Failed);
        QCOMPARE(end.detail, GoodsDeviceExchange::LocalStore);
        QCOMPARE(end.message, utf8("Ошибка удаления номенклатуры"));
        // The device's one good was read, yet only the 'old' row remains.
        QCOMPARE(stored(), QStringList{"old"});
    }

    void failedImportChangesNothing()
    {
        TempStore store;
        QVERIFY(addDeviceWithARow("2.57.60"));
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        // Every command 10 request is answered with status 2, so the read fails before the table
        // is touched.
        fake.setHandler(10, [](const FakeRequest&) { return FakeReply::withStatus(2); });

        const auto cfg = config(2, 57, 60);
        GoodsDeviceImport import(1, *cfg);
        ExchangeEnd end(import);
        import.start(fake.address(), "00012345");
        QTRY_COMPARE_WITH_TIMEOUT(end.ends, 1, 30000);
        QCOMPARE(end.outcome, GoodsDeviceExchange::Failed);
        // The failure comes from the device query, not the local store, so the detail differs from
        // the delete-failure test.
        QCOMPARE(end.detail, GoodsDeviceExchange::DeviceQuery);
        QCOMPARE(end.message, utf8("Ошибка выполнения операции"));
        QCOMPARE(stored(), QStringList{"old"});
    }

    // The import passes on the connection and the pages read; a stop ends it at once, whatever
    // the device still owes, and the rows stay. A second start while one runs does nothing.
    void stopLeavesTheRows()
    {
        TempStore store;
        QVERIFY(addDeviceWithARow("2.57.60"));
        const auto cfg = config(2, 57, 60);
        // The table is shared because the handler lambda holds its own copy for as long as the
        // fake keeps the handler. A page size of one record splits the image into three pages.
        auto table = std::make_shared<FakePagedTable>(recordBytes<DevGoods57>(*cfg, {1, "1", "Хлеб"})
                                                          + recordBytes<DevGoods57>(*cfg, {2, "2", "Соль"})
                                                          + recordBytes<DevGoods57>(*cfg, {3, "3", "Мыло"}),
                                                      DevGoods::RecordSize);
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        // The first page comes, the next one never does.
        fake.setHandler(10, [table](const FakeRequest& request) {
            // Only a request whose field 11 is 0, the first page, gets a reply; every later
            // request is left unanswered.
            return request.uintValue(11) == 0 ? table->handle(request) : FakeReply::make(FakeReply::Silent);
        });

        GoodsDeviceImport import(1, *cfg);
        ExchangeEnd end(import);
        QSignalSpy connected(&import, &GoodsDeviceExchange::connected);
        QSignalSpy updated(&import, &GoodsDeviceExchange::updated);
        import.start(fake.address(), "00012345");
        // start returns at once with the import still running, so the second start meets a running
        // import.
        QVERIFY(import.isRunning());
        import.start(fake.address(), "00012345");
        QTRY_COMPARE_WITH_TIMEOUT(updated.count(), 1, 30000);
        QCOMPARE(connected.count(), 1);
        // One page of three has been read.
        QCOMPARE(updated.at(0), (QVariantList{1, 3}));
        QCOMPARE(end.ends, 0);
        import.requestStop();
        QCOMPARE(end.ends, 1);
        QCOMPARE(end.outcome, GoodsDeviceExchange::Stopped);
        QCOMPARE(end.message, utf8("Операция прервана"));
        QVERIFY(!import.isRunning());
        // The ignored second start opened no connection of its own.
        QCOMPARE(fake.connections(), 1);
        QCOMPARE(stored(), QStringList{"old"});
    }
};

// Runs the test class without a GUI application.
VELMORA_TEST_GUILESS_MAIN(TestGoodsImport)
#include "tst_goodsimport.moc"
