// Writing local rows to a device: item subjects and money to the device, the record-table
// image, the goods API items, both forms through the fake register and back, and the export
// procedure and the goods repair that send them and end once.
#include "exchangetest.h"
#include "fakemodelsgoods.h"
#include "fakemodelspaged.h"
#include "goodsexchange/goodsdeviceexport.h"
#include "goodsexchange/goodsexport.h"
#include "goodsexchange/goodsimport.h"
#include "goodstest.h"
#include "net/netcontroller.h"
#include "net/netqueryapireadgoods.h"
#include "net/netqueryapiwritegoods.h"
#include "net/netqueryreadgoods.h"
#include "net/netquerywritegoods.h"
#include "querytest.h"
#include "testenv.h"

#include <QtTest>

using namespace goods;
using namespace goodstest;

namespace {

// Every test row starts in department 2, with barcode, unit, excise and country at GoodsRow's
// defaults unless set afterwards.
GoodsRow row(const QString& intcode, const QString& name, double price, quint32 goodsTag)
{
    GoodsRow r;
    r.intcode = intcode;
    r.name = name;
    r.price = price;
    r.goodsTag = goodsTag;
    r.deptId = 2;
    return r;
}

// Three rows in this order, so they are numbered 1 to 3. Milk fills every optional field, bread
// differs in department and unit and has no barcode, and salt keeps the defaults with tag 1.
QList<GoodsRow> sampleRows()
{
    GoodsRow milk = row("12", "Молоко", 55.5, 407);
    milk.barcode = "4601234567893";
    milk.unitId = 41;
    milk.excise = 1.25;
    milk.country = 643;
    GoodsRow bread = row("7", "Хлеб", 0.29, 1503);
    bread.deptId = 16;
    bread.unitId = 11;
    return {milk, bread, row("80001", "Соль", 12.34, 1)};
}

// The goods numbers of a record-table image, read at the record's start.
QList<int> numbersOf(const QByteArray& image)
{
    // The goods number is each record's first two bytes, read little-endian; a trailing partial
    // record is not read.
    QList<int> numbers;
    for (int at = 0; at + DevGoods::RecordSize <= image.size(); at += DevGoods::RecordSize)
        numbers << (quint8(image[at]) | quint8(image[at + 1]) << 8);
    return numbers;
}

// tag -> value of one item's TLVs
QMap<quint16, QByteArray> fieldsOf(const QByteArray& item)
{
    // A tag seen twice keeps its last value, because QMap::insert replaces.
    QMap<quint16, QByteArray> out;
    for (const auto& field : faketlv::split(item))
        out.insert(field.first, field.second);
    return out;
}

QList<quint16> tagsOf(const QByteArray& item)
{
    // Keeps the TLV order and any repeats, so comparing the list checks order as well as presence.
    QList<quint16> tags;
    for (const auto& field : faketlv::split(item))
        tags << field.first;
    return tags;
}

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// Reads up to eight bytes as a little-endian unsigned number, starting from the last byte: bytes
// 0x10 0x27 give 0x2710 = 10000.
quint64 le(const QByteArray& bytes)
{
    quint64 v = 0;
    for (int i = bytes.size() - 1; i >= 0; --i)
        v = v << 8 | quint8(bytes[i]);
    return v;
}

} // namespace

class TestGoodsExport : public QObject
{
    Q_OBJECT

private slots:
    void itemSubjectToDevice_data()
    {
        QTest::addColumn<int>("goodsTag");
        QTest::addColumn<int>("attribute");
        QTest::addColumn<int>("extension");
        // A tag from 100 up splits into hundreds and the rest: 1503 gives 15 and 3, 407 gives 4
        // and 7, 100 gives 1 and 0. Below 100 the tag is the attribute as it stands, with no
        // extension.
        QTest::newRow("1503") << 1503 << 15 << 3;
        QTest::newRow("407") << 407 << 4 << 7;
        QTest::newRow("99") << 99 << 99 << 0;
        QTest::newRow("100") << 100 << 1 << 0;
        QTest::newRow("1") << 1 << 1 << 0;
    }
    void itemSubjectToDevice()
    {
        QFETCH(int, goodsTag);
        QFETCH(int, attribute);
        QFETCH(int, extension);
        quint8 a = 0;
        quint8 e = 0;
        goodsTagToDevice(quint32(goodsTag), a, e);
        QCOMPARE(int(a), attribute);
        QCOMPARE(int(e), extension);
    }

    void moneyToTheDevice_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("device");
        // The device counts money in ten-thousandths, so 12.34 becomes 123400; a value that is not
        // finite becomes 0.
        QTest::newRow("12.34") << 12.34 << qint64(123400);
        QTest::newRow("0.29") << 0.29 << qint64(2900);
        QTest::newRow("0") << 0.0 << qint64(0);
        QTest::newRow("the largest price") << 42000000.0 << qint64(420000000000);
        QTest::newRow("not finite") << qInf() << qint64(0);
    }
    void moneyToTheDevice()
    {
        QFETCH(double, value);
        QFETCH(qint64, device);
        QCOMPARE(moneyToDevice(value), device);
    }

    void recordImage_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("numbers");
        // Record 0 leads, the rows follow numbered from 1, and 0xFFFF records close the table. In
        // these cases the count comes out even: 1 + 0 + 1 = 2, 1 + 2 + 1 = 4, 1 + 3 + 2 = 6.
        QTest::newRow("empty") << 0 << QList<int>{0, 0xFFFF};
        QTest::newRow("two rows") << 2 << QList<int>{0, 1, 2, 0xFFFF};
        QTest::newRow("three rows") << 3 << QList<int>{0, 1, 2, 3, 0xFFFF, 0xFFFF};
    }
    void recordImage()
    {
        QFETCH(int, rows);
        QFETCH(QList<int>, numbers);
        const auto cfg = config(2, 57, 60);
        QByteArray image;
        const int count = buildRecordsLegacy(*cfg, sampleRows().mid(0, rows), image);
        // The returned count is of records, not rows, and the image holds exactly that many.
        QCOMPARE(count, numbers.size());
        QCOMPARE(image.size(), count * DevGoods::RecordSize);
        QCOMPARE(numbersOf(image), numbers);
        // The last byte of every record is the XOR of all its other bytes.
        for (int at = 0; at < image.size(); at += DevGoods::RecordSize) {
            char x = 0;
            for (int i = 0; i < DevGoods::RecordSize - 1; ++i)
                x = char(x ^ image[at + i]);
            QCOMPARE(x, image[at + DevGoods::RecordSize - 1]);
        }
        // The frame records carry the record defaults: department 1, item attribute 1.
        DevGoods57 last(cfg->textConv.get(), 0);
        QByteArray tail = image.right(DevGoods::RecordSize);
        QBuffer buffer(&tail);
        buffer.open(QIODevice::ReadOnly);
        last.read(&buffer);
        QCOMPARE(int(last.dept), 1);
        QCOMPARE(int(last.attribute), 1);
        QVERIFY(last.barcode().isEmpty());
    }

    // Each layout is read back through the richest class of the same offsets, so that what
    // a poorer class leaves out shows as zero.
    void recordFields_data()
    {
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("extension");
        QTest::addColumn<QString>("unit");
        // Layout 54 has no attribute extension and layouts before 57 have no unit text, so these
        // read back as 0 and as empty.
        QTest::newRow("54") << 54 << 0 << "";
        QTest::newRow("55") << 55 << 7 << "";
        QTest::newRow("56") << 56 << 7 << "";
        QTest::newRow("57") << 57 << 7 << "л";
        QTest::newRow("58") << 58 << 7 << "л";
    }
    void recordFields()
    {
        QFETCH(int, minor);
        QFETCH(int, extension);
        QFETCH(QString, unit);
        const auto cfg = config(2, minor, 60);
        // Spaces around the code and the name are cut: " 1234567 " comes back as "12345" and "
        // Сыр  " as "Сыр".
        GoodsRow r = row(" 1234567 ", "  Сыр  ", 12.34, 407);
        r.barcode = "46012345";
        r.unitId = 41;
        QByteArray image;
        // One row takes four records; the row itself is the second, after record 0.
        QCOMPARE(buildRecordsLegacy(*cfg, {r}, image), 4);
        QByteArray second = image.mid(DevGoods::RecordSize, DevGoods::RecordSize);
        QBuffer buffer(&second);
        buffer.open(QIODevice::ReadOnly);
        DevGoods57 record(cfg->textConv.get(), 0);
        record.read(&buffer);
        QCOMPARE(int(record.goodsNumber), 1);
        QCOMPARE(fromDeviceText(record.conv, record.code, sizeof record.code), QStringLiteral("12345"));
        QCOMPARE(fromDeviceText(record.conv, record.goodsName, sizeof record.goodsName), QStringLiteral("Сыр"));
        QCOMPARE(record.barcode(), QByteArray("46012345"));
        // 12.34 is 123400 ten-thousandths, the department is row()'s 2, and tag 407 gives
        // attribute 4 plus the layout's extension.
        QCOMPARE(record.price, qint64(123400));
        QCOMPARE(int(record.dept), 2);
        QCOMPARE(int(record.attribute), 4);
        QCOMPARE(int(record.attributeExt), extension);
        QCOMPARE(fromDeviceText(record.conv, record.unit, sizeof record.unit), unit);
    }

    void apiItems_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("country");
        QTest::addColumn<QList<quint16>>("tags");
        QTest::newRow("60: unit text, excise")
            << 2 << 60 << 0 << QList<quint16>{129, 41, 40, 133, 37, 36, 118, 119, 134, 137};
        QTest::newRow("64: unit code, excise, country")
            << 3 << 64 << 0 << QList<quint16>{129, 41, 40, 133, 37, 36, 118, 119, 142, 137, 143};
        // Country 1 drops tags 137 and 143 from the 64 form.
        QTest::newRow("64 Kazakh: no excise, no country")
            << 3 << 64 << 1 << QList<quint16>{129, 41, 40, 133, 37, 36, 118, 119, 142};
    }
    void apiItems()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, country);
        QFETCH(QList<quint16>, tags);
        const auto cfg = config(major, minor, 120, country);
        // The firmware minor chooses the builder: 64 takes the unit-code form, and 60 takes
        // buildItems59.
        const QList<QByteArray> items = generationOf(minor) == Generation::ApiUnitCode
                                            ? buildItems64(*cfg, sampleRows())
                                            : buildItems59(*cfg, sampleRows());
        QCOMPARE(items.size(), 3);
        QCOMPARE(tagsOf(items[0]), tags);

        const QMap<quint16, QByteArray> milk = fieldsOf(items[0]);
        QCOMPARE(milk.value(129), QByteArray::fromHex("0100"));
        QCOMPARE(milk.value(41), cp1251("Молоко"));
        QCOMPARE(milk.value(40), QByteArray("12"));
        QCOMPARE(milk.value(133), QByteArray("4601234567893"));
        // Milk's 55.5 is 555000 ten-thousandths, written as eight little-endian bytes.
        QCOMPARE(le(milk.value(37)), quint64(555000));
        QCOMPARE(milk.value(37).size(), 8);
        QCOMPARE(milk.value(36), QByteArray(1, 2));
        // Tag 407 again splits into 4 and 7.
        QCOMPARE(milk.value(118), QByteArray(1, 4));
        QCOMPARE(milk.value(119), QByteArray(1, 7));
        if (tags.contains(134))
            QCOMPARE(milk.value(134), cp1251("л"));
        if (tags.contains(142))
            QCOMPARE(milk.value(142), QByteArray(1, 41));
        if (tags.contains(137))
            QCOMPARE(le(milk.value(137)), quint64(12500));
        if (tags.contains(143))
            QCOMPARE(milk.value(143), QByteArray::fromHex("8302"));

        const QMap<quint16, QByteArray> bread = fieldsOf(items[1]);
        QCOMPARE(bread.value(129), QByteArray::fromHex("0200"));
        QVERIFY(!bread.contains(133)); // an empty barcode is left out
        // Bread's 0.29 is 2900; department 16 and tag 1503, split into 15 and 3, follow.
        QCOMPARE(le(bread.value(37)), quint64(2900));
        QCOMPARE(bread.value(36), QByteArray(1, 16));
        QCOMPARE(bread.value(118), QByteArray(1, 15));
        QCOMPARE(bread.value(119), QByteArray(1, 3));
    }

    void unitWithoutANameIsADash()
    {
        GoodsRow r = row("1", "x", 1, 1);
        r.unitId = 99;
        const QList<QByteArray> items = buildItems59(*config(2, 60, 120), {r});
        // Unit 99 has no name, so the unit text is a dash rather than missing or empty.
        QCOMPARE(fieldsOf(items.value(0)).value(134), QByteArray("-"));
    }

    // Out through the goods API into the device's store and back through the import: the
    // rows come back as they went, numbered by their order.
    void apiRoundTrip_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::newRow("59 to 63") << 2 << 60;
        QTest::newRow("64 and above") << 3 << 64;
    }
    void apiRoundTrip()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        const auto cfg = config(major, minor, 120);
        const bool unitCodes = generationOf(minor) == Generation::ApiUnitCode;
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        FakeInfoModel info;
        info.goodsCount = 100;
        info.activeGoods = 3;
        info.install(fake);
        FakeGoodsStore store;
        // An entry stored under 9 beforehand must be gone after the write, which leaves only keys
        // 1 to 3.
        store.put(9, Item().tlvs());
        store.install(fake);
        NetController controller;
        controller.setDevice(fake.address(), "00012345");

        const QList<GoodsRow> rows = sampleRows();
        const QList<QByteArray> items = unitCodes ? buildItems64(*cfg, rows) : buildItems59(*cfg, rows);
        QCOMPARE(runQuery(controller.apiWriteGoods(items, true)).result, 0);
        QCOMPARE(store.entries().keys(), (QList<quint16>{1, 2, 3}));

        const QueryRun read = runQuery(controller.apiReadGoods(1, 0));
        QCOMPARE(read.result, 0);
        Json data;
        QVERIFY(itemsOfReply(read.response, data));
        // The read-back items go through the same configuration, so each field is read as it was
        // written.
        const ItemRows back = rowsFromItems(*cfg, data);
        QCOMPARE(back.rows.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(back.rows[i].intcode, rows[i].intcode);
            QCOMPARE(back.rows[i].name, rows[i].name);
            QCOMPARE(back.rows[i].barcode, rows[i].barcode);
            QCOMPARE(back.rows[i].price, rows[i].price);
            QCOMPARE(back.rows[i].deptId, rows[i].deptId);
            QCOMPARE(back.rows[i].goodsTag, rows[i].goodsTag);
            QCOMPARE(back.rows[i].unitId, rows[i].unitId);
            QCOMPARE(back.rows[i].excise, rows[i].excise);
            // The 59-to-63 items carry no country, so it returns as 0 there.
            QCOMPARE(back.rows[i].country, unitCodes ? rows[i].country : 0);
        }
    }

    void recordTableRoundTrip()
    {
        const auto cfg = config(2, 57, 60);
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        FakeInfoModel info;
        info.goodsCount = 6;
        // The register, sink and table share a page size of 256, so the image travels in pages of
        // that size.
        info.pageSize = 256;
        info.install(fake);
        FakePagedSink sink(256);
        sink.install(fake, 9);
        NetController controller;
        controller.setDevice(fake.address(), "00012345");

        QByteArray image;
        const int count = buildRecordsLegacy(*cfg, sampleRows(), image);
        QCOMPARE(runQuery(controller.writeGoods(quint16(count), image)).result, 0);
        // The sink must hold the image byte for byte and must have seen no fault while paging.
        QCOMPARE(sink.image(), image);
        QVERIFY(sink.faults().isEmpty());

        // The written image is then served back as the table to read.
        FakePagedTable table(sink.image(), 256);
        table.install(fake, 10);
        const QueryRun read = runQuery(controller.readGoods());
        QCOMPARE(read.result, 0);
        QByteArray records;
        QVERIFY(recordsOfReply(read.response, records));
        QStringList names;
        for (const GoodsRow& r : rowsFromRecords(*cfg, records))
            names << r.intcode + ' ' + r.name + ' ' + QString::number(r.price) + ' ' + QString::number(r.goodsTag);
        // Prices go to ten-thousandths and back without loss; 0.29 returns as 0.29.
        QCOMPARE(names, (QStringList{"12 Молоко 55.5 407", "7 Хлеб 0.29 1503", "80001 Соль 12.34 1"}));
    }

    // ---- the export procedure ----

    // The rows in their order as the record table: record 0, the rows numbered from 1, and the
    // end records.
    void exportsTheRecordTable()
    {
        const auto cfg = config(2, 57, 60);
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        FakeInfoModel info;
        info.goodsCount = 100;
        info.pageSize = 256;
        info.install(fake);
        FakePagedSink sink(256);
        sink.install(fake, 9);

        GoodsDeviceExport exchange(*cfg);
        ExchangeEnd end(exchange);
        // Rows keep the order given, not the order of their codes: 30, 10 and 20 become goods 1, 2
        // and 3.
        QVERIFY(exchange.prepare({row("30", "Мыло", 10, 1), row("10", "Соль", 10, 1), row("20", "Хлеб", 10, 407)}));
        exchange.start(fake.address(), "00012345");
        // The export runs on the event loop; the test waits up to 30 seconds for its finished
        // signal.
        QTRY_COMPARE_WITH_TIMEOUT(end.ends, 1, 30000);
        QCOMPARE(end.outcome, GoodsDeviceExchange::Completed);
        QCOMPARE(end.message, utf8("Выгрузка номенклатуры успешно завершена"));

        QByteArray image = sink.image();
        QCOMPARE(image.size(), 6 * DevGoods::RecordSize);
        QBuffer buffer(&image);
        buffer.open(QIODevice::ReadOnly);
        QStringList records;
        for (int i = 0; i < 6; ++i) {
            DevGoods57 r(cfg->textConv.get(), 0);
            r.read(&buffer);
            records << QStringLiteral("%1 %2 %3/%4")
                           .arg(r.goodsNumber)
                           .arg(fromDeviceText(r.conv, r.code, sizeof r.code))
                           .arg(r.attribute)
                           .arg(r.attributeExt);
        }
        // Record 0 and the two end records have empty codes and the default 1/0; only Хлеб's tag
        // 407 gives 4/7.
        QCOMPARE(records, (QStringList{"0  1/0", "1 30 1/0", "2 10 1/0", "3 20 4/7", "65535  1/0", "65535  1/0"}));
    }

    void exportBeyondTheDeviceCapacity()
    {
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        FakeInfoModel info;
        info.goodsCount = 3; // one row takes four records
        info.pageSize = 256;
        info.install(fake);

        const auto cfg = config(2, 57, 60);
        GoodsDeviceExport exchange(*cfg);
        ExchangeEnd end(exchange);
        QVERIFY(exchange.prepare({row("1", "Хлеб", 10, 1)}));
        exchange.start(fake.address(), "00012345");
        QTRY_COMPARE_WITH_TIMEOUT(end.ends, 1, 30000);
        // Four records against a capacity of 3 end the export as a failed device query.
        QCOMPARE(end.outcome, GoodsDeviceExchange::Failed);
        QCOMPARE(end.detail, GoodsDeviceExchange::DeviceQuery);
        QCOMPARE(end.message, utf8("Ошибка выполнения операции"));
        // No request on command 9 means the image was never written.
        QCOMPARE(fake.requests(9).size(), 0);
    }

    // The goods numbers and ids are 16-bit: one row more than the device's numbering holds is
    // refused before anything is built or sent; at the limit the export goes on.
    void rowLimitOfTheExport_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("refusal");
        const QString tooMany = utf8("Слишком много товаров для ККТ (не более %1)");
        // The record table's limit is 65532 rows and the goods API's is 65535; each is checked at
        // its limit and one row over.
        QTest::newRow("record table at the limit") << "2.57.60" << 65532 << "";
        QTest::newRow("record table beyond") << "2.57.60" << 65533 << tooMany.arg(65532);
        QTest::newRow("goods API at the limit") << "3.64.120" << 65535 << "";
        QTest::newRow("goods API beyond") << "3.64.120" << 65536 << tooMany.arg(65535);
    }
    void rowLimitOfTheExport()
    {
        QFETCH(QString, version);
        QFETCH(int, rows);
        QFETCH(QString, refusal);
        const QStringList parts = version.split('.');
        const auto cfg = config(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        QList<GoodsRow> list;
        list.reserve(rows);
        for (int i = 1; i <= rows; ++i)
            list.append(row(QString::number(i), "Товар", 10, 1));

        GoodsDeviceExport exchange(*cfg);
        ExchangeEnd end(exchange);
        // prepare returns true only when the rows are accepted, and the refusal text is empty
        // then.
        QCOMPARE(exchange.prepare(list), refusal.isEmpty());
        QCOMPARE(exchange.refusal(), refusal);
        if (refusal.isEmpty())
            return;
        // Nothing was built: a start sends nothing.
        exchange.start(fake.address(), "00012345");
        QVERIFY(!exchange.isRunning());
        QCOMPARE(end.ends, 0);
        // No request at all reaches the register, not even a first one.
        QCOMPARE(fake.requests().size(), 0);
    }

    void exportsGoodsItems_data()
    {
        QTest::addColumn<QString>("version");
        QTest::newRow("59 to 63") << "2.60.80";
        QTest::newRow("64 and above") << "3.64.120";
    }
    void exportsGoodsItems()
    {
        QFETCH(QString, version);
        const QStringList parts = version.split('.');
        const auto cfg = config(parts[0].toInt(), parts[1].toInt(), parts[2].toInt());
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        FakeGoodsStore goodsStore;
        // The entry stored under 7 is gone after the export, and the first batch asks for the
        // store to be cleared before writing.
        goodsStore.put(7, Item().tlvs());
        FakeInfoModel info;
        info.goodsCount = 100;
        info.install(fake);
        goodsStore.install(fake);

        GoodsRow vodka = row("20", "Водка", 10, 2);
        vodka.deptId = 1;
        // An excise of 5 reaches the device as 50000 ten-thousandths.
        vodka.excise = 5;
        GoodsDeviceExport exchange(*cfg);
        ExchangeEnd end(exchange);
        QVERIFY(exchange.prepare({row("10", "Соль", 10, 1), vodka}));
        exchange.start(fake.address(), "00012345");
        QTRY_COMPARE_WITH_TIMEOUT(end.ends, 1, 30000);
        QCOMPARE(end.outcome, GoodsDeviceExchange::Completed);
        QCOMPARE(end.message, utf8("Выгрузка номенклатуры успешно завершена"));
        const QMap<quint16, QByteArray> entries = goodsStore.entries();
        QCOMPARE(entries.keys(), (QList<quint16>{1, 2}));
        QCOMPARE(fakemodels::value(entries[1], 40), QByteArray("10"));
        QCOMPARE(fakemodels::value(entries[2], 40), QByteArray("20"));
        QCOMPARE(fakemodels::uintValue(entries[2], 137), quint64(50000));
        QVERIFY(goodsStore.batches().value(0).deleteBefore);
        // Requests on command 1 go without the serial; every other request carries it.
        for (const FakeRequest& request : fake.requests())
            QCOMPARE(request.serial, request.command == 1 ? QByteArray() : QByteArray("00012345"));
    }

    void exportOfAnEmptyTableEmptiesTheDevice()
    {
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        FakeGoodsStore goodsStore;
        goodsStore.put(7, Item().tlvs());
        FakeInfoModel info;
        info.goodsCount = 100;
        info.install(fake);
        goodsStore.install(fake);

        const auto cfg = config(3, 64, 120);
        GoodsDeviceExport exchange(*cfg);
        ExchangeEnd end(exchange);
        // An empty list is accepted, unlike a list with too many rows.
        QVERIFY(exchange.prepare({}));
        exchange.start(fake.address(), "00012345");
        QTRY_COMPARE_WITH_TIMEOUT(end.ends, 1, 30000);
        QCOMPARE(end.message, utf8("Выгрузка номенклатуры успешно завершена"));
        // Exactly one request on command 403 and none on 402 reach the register, and the store
        // ends empty.
        QCOMPARE(fake.requests(403).size(), 1);
        QCOMPARE(fake.requests(402).size(), 0);
        QVERIFY(goodsStore.entries().isEmpty());
    }

    void repairClearsTheFirstRecord()
    {
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        // The reply to command 10 brings a field 12 of 1024 'g' bytes for the repair to read.
        fake.enqueue(10, FakeReply::ok(faketlv::u16(11, 0) + faketlv::item(12, QByteArray(1024, 'g'))));

        const auto cfg = config(2, 57, 60);
        GoodsDeviceExport exchange(*cfg);
        ExchangeEnd end(exchange);
        // repair needs no prepare: it reads the table through command 10 and writes back through
        // command 9.
        exchange.repair(fake.address(), "00012345");
        QTRY_COMPARE_WITH_TIMEOUT(end.ends, 1, 30000);
        QCOMPARE(end.outcome, GoodsDeviceExchange::Completed);
        QCOMPARE(end.message, utf8("Выгрузка номенклатуры успешно завершена"));
        const QList<FakeRequest> writes = fake.requests(9);
        QCOMPARE(writes.size(), 1);
        // Exactly the first 128 bytes are zeroed, and the byte after them keeps its 'g'.
        QCOMPARE(fakemodels::value(writes[0].body, 12).left(129), QByteArray(128, '\0') + 'g');
    }

    // An export given up before its end stops its query: nothing more reaches the device and
    // nothing is reported.
    void exportDestroyedWhileRunning()
    {
        FakeRegister fake;
        QVERIFY(fake.start() != 0);
        // Command 1 never gets an answer, so the export waits on its first query until it is
        // destroyed.
        fake.setHandler(1, [](const FakeRequest&) { return FakeReply::make(FakeReply::Silent); });
        const auto cfg = config(3, 64, 120);
        auto exchange = std::make_unique<GoodsDeviceExport>(*cfg);
        ExchangeEnd end(*exchange);
        QVERIFY(exchange->prepare({row("1", "Хлеб", 10, 1)}));
        exchange->start(fake.address(), "00012345");
        // Waiting for that first request makes sure the query is in flight when the export is
        // destroyed.
        QTRY_COMPARE_WITH_TIMEOUT(fake.requests().size(), 1, 10000);
        exchange.reset();
        // Destroying the export closes its connection to the register.
        QTRY_COMPARE_WITH_TIMEOUT(fake.openConnections(), 0, 10000);
        QCOMPARE(fake.requests().size(), 1);
        // The finished signal never fires, so no end is counted.
        QCOMPARE(end.ends, 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestGoodsExport)
#include "tst_goodsexport.moc"
