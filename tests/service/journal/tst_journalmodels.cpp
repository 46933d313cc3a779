// The table models of the shift journal: shift records, the documents of a shift and the
// receipt items of a document, with names taken from the device's own strategy bundle.

#include "journal/documentmodel.h"
#include "journal/documenttablemodel.h"
#include "journal/shifttablemodel.h"
#include "model/bomconfigfactory.h"
#include "model/shiftdocument.h"
#include "model/shiftrecords.h"
#include "shiftfixtures.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QtTest>

using namespace shiftfixtures;

namespace {

// Parses the fixture's bytes as the given document type, so one empty Document can be read as any
// type.
QSharedPointer<ShiftDocument> parsed(int type, const Document& d)
{
    auto doc = QSharedPointer<ShiftDocument>::create();
    doc->parse(type, document(d));
    return doc;
}

// Display text of every column of one row; a cell with no data gives an empty string.
QStringList row(const QAbstractItemModel& model, int r)
{
    QStringList cells;
    for (int c = 0; c < model.columnCount(); ++c)
        cells << model.data(model.index(r, c)).toString();
    return cells;
}

// Horizontal display headers in column order.
QStringList headers(const QAbstractItemModel& model)
{
    QStringList out;
    for (int c = 0; c < model.columnCount(); ++c)
        out << model.headerData(c, Qt::Horizontal).toString();
    return out;
}

} // namespace

// Each slot ending in _data feeds the test of the same name, one row at a time.
class TestJournalModels : public QObject
{
    Q_OBJECT

private slots:
    void shiftTable();
    void shiftTableRolesAndBounds();
    void documentTypes_data();
    void documentTypes();
    void documentTaxSystem_data();
    void documentTaxSystem();
    void documentRow();
    void itemCells();
    void itemVat_data();
    void itemVat();
};

void TestJournalModels::shiftTable()
{
    Shift s;
    s.number = 17;
    s.closed = packed(QDate(2024, 3, 15), QTime(21, 30));
    s.documents = 42;
    s.cash = raw(1234.5);
    s.sales = raw(100.25);
    s.salesReturn = raw(3);
    s.purchases = raw(4.5);
    s.purchasesReturn = raw(0.01);
    Shift open = s;
    open.number = 18;
    // A closing time of 0 marks shift 18 as open.
    open.closed = 0;
    // Firmware 2.55.60 uses the legacy layout, so its shift strategy reads the legacyRecord bytes.
    auto bundle = BomConfigFactory::instance()->create(2, 55, 60, 0, 0);
    const auto shifts = readShiftRecords(*bundle->shift, legacyRecord(s) + legacyRecord(open));

    ShiftTableModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QCOMPARE(model.rowCount(), 0);
    // One setShifts call gives exactly one model reset.
    model.setShifts(shifts);
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.columnCount(), 8);
    QCOMPARE(headers(model), (QStringList{"Номер смены", "Дата закрытия", "Всего документов", "Наличных в кассе",
                                          "Сумма прихода", "Возврат прихода", "Сумма расхода", "Возврат расхода"}));
    const QVariant number = model.data(model.index(0, 0));
    // The number comes back as an unsigned integer, not as text.
    QCOMPARE(number.userType(), int(QMetaType::UInt));
    QCOMPARE(number.toUInt(), 17u);
    QCOMPARE(model.data(model.index(0, 1)).toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(21, 30)));
    QCOMPARE(model.data(model.index(0, 2)).toInt(), 42);
    // Columns 3 to 7 are cash, sales, sales return, purchases and purchases return, each a Double
    // equal to the value passed to raw().
    const QList<double> money{1234.5, 100.25, 3.0, 4.5, 0.01};
    for (int c = 3; c < 8; ++c) {
        QCOMPARE(model.data(model.index(0, c)).userType(), int(QMetaType::Double));
        QCOMPARE(model.data(model.index(0, c)).toDouble(), money.at(c - 3));
    }
    // An open shift has no closing time.
    QVERIFY(!model.data(model.index(1, 1)).toDateTime().isValid());
    // shift() returns the parsed record behind a row.
    QCOMPARE(model.shift(1)->number(), 18);
}

void TestJournalModels::shiftTableRolesAndBounds()
{
    Shift s;
    s.number = 1;
    // Firmware 3.64.120 reads the record56 layout.
    auto bundle = BomConfigFactory::instance()->create(3, 64, 120, 0, 0);
    ShiftTableModel model;
    model.setShifts(readShiftRecords(*bundle->shift, record56(s)));
    // Every column of a valid row is right-aligned and vertically centred.
    for (int c = 0; c < 8; ++c)
        QCOMPARE(model.data(model.index(0, c), Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    // Only the display and alignment roles carry data; edit and tooltip give an invalid variant.
    QVERIFY(!model.data(model.index(0, 0), Qt::EditRole).isValid());
    QVERIFY(!model.data(model.index(0, 0), Qt::ToolTipRole).isValid());
    // Row 1 is past the single record, so it gives nothing for any role.
    QVERIFY(!model.data(model.index(1, 0)).isValid());
    QVERIFY(!model.data(model.index(1, 0), Qt::TextAlignmentRole).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(!model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
    // shift() gives null for any row outside 0 to rowCount() − 1.
    QVERIFY(model.shift(-1).isNull());
    QVERIFY(model.shift(1).isNull());
    QCOMPARE(model.rowCount(model.index(0, 0)), 1); // the parent is not looked at
}

void TestJournalModels::documentTypes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    // Types 0, −1 and 17 have no name, while type 8 shows its placeholder name as it stands.
    QTest::newRow("0") << 0 << QString();
    QTest::newRow("-1") << -1 << QString();
    QTest::newRow("1") << 1 << "Открытие смены";
    QTest::newRow("3") << 3 << "Приход";
    QTest::newRow("8") << 8 << "reserved_1";
    QTest::newRow("12") << 12 << "Х отчет";
    QTest::newRow("14") << 14 << "Коррекция расхода";
    QTest::newRow("16") << 16 << "Наименование";
    QTest::newRow("17") << 17 << QString();
}

void TestJournalModels::documentTypes()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    DocumentTableModel model(3, 64, 120, 0, 0);
    model.setDocuments({parsed(type, Document())});
    QCOMPARE(model.data(model.index(0, DocumentTableModel::TypeColumn)).toString(), name);
}

void TestJournalModels::documentTaxSystem_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<int>("taxcode");
    QTest::addColumn<QString>("name");
    // taxcode is a bit set and the lowest set bit picks the name: 0x06 has bits 1 and 2, and bit 1
    // (0x02) names it. Kazakhstan (country 1) has its own shorter list, so 0x04 names differently
    // there and 0x20 names nothing. Bits 6 and 7 name nothing in either.
    QTest::newRow("none") << 0 << 0 << QString();
    QTest::newRow("ru first") << 0 << 0x01 << "ОСН";
    QTest::newRow("ru third") << 0 << 0x04 << "УСН доход-расход";
    QTest::newRow("ru lowest bit wins") << 0 << 0x06 << "УСН доход";
    QTest::newRow("ru patent") << 0 << 0x20 << "Патент";
    QTest::newRow("bits 6 and 7 only") << 0 << 0xC0 << QString();
    QTest::newRow("kz first") << 1 << 0x01 << "ОУР";
    QTest::newRow("kz third") << 1 << 0x04 << "Патент";
    QTest::newRow("kz beyond its names") << 1 << 0x20 << QString();
}

void TestJournalModels::documentTaxSystem()
{
    QFETCH(int, country);
    QFETCH(int, taxcode);
    QFETCH(QString, name);
    Document d;
    d.taxcode = quint8(taxcode);
    // Only the country varies between rows; it picks which list of tax-system names applies.
    DocumentTableModel model(3, 64, 120, country, 0);
    model.setDocuments({parsed(3, d)});
    QCOMPARE(model.data(model.index(0, DocumentTableModel::TaxSystemColumn)).toString(), name);
}

void TestJournalModels::documentRow()
{
    Document d;
    // The top of the unsigned 32-bit range and the 16-bit shift maximum must come back unchanged,
    // with no sign or truncation.
    d.number = 4000000000u;
    d.shift = 65535;
    d.when = packed(QDate(2024, 3, 15), QTime(10, 15));
    d.user = QStringLiteral("Иванова А.");
    // Payments 100 + 20.5 + 1 + 2 + 0.25 = 123.75, less the change 3.75, give the 120.00 in the
    // sum column.
    d.cash = 100;
    d.credit = 20.5;
    d.postpay = 1;
    d.prepay = 2;
    d.otherpay = 0.25;
    d.change = 3.75;
    DocumentTableModel model(3, 64, 120, 0, 0);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    model.setDocuments({parsed(3, d), parsed(2, Document())});
    QCOMPARE(reset.size(), 1);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(headers(model), (QStringList{"Номер", "Вид", "Смена", "Дата", "Кассир", "СНО", "Сумма"}));
    QCOMPARE(model.data(model.index(0, 0)).toUInt(), 4000000000u);
    QCOMPARE(model.data(model.index(0, 2)).toInt(), 65535);
    QCOMPARE(model.data(model.index(0, 3)).toDateTime(), QDateTime(QDate(2024, 3, 15), QTime(10, 15)));
    QCOMPARE(model.data(model.index(0, 4)).toString(), QStringLiteral("Иванова А."));
    // The change is taken off the five payments.
    QCOMPARE(model.data(model.index(0, 6)).toString(), QStringLiteral("120.00"));
    // An empty closing document shows zeros for its number and shift, empty date, cashier and tax
    // system cells, and a sum of "0.00".
    QCOMPARE(row(model, 1), (QStringList{"0", "Закрытие смены", "0", "", "", "", "0.00"}));
    // Unlike the shift table, the document table sets no alignment.
    QVERIFY(!model.data(model.index(0, 0), Qt::TextAlignmentRole).isValid());
    QVERIFY(!model.data(model.index(2, 0)).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());
    QVERIFY(model.document(-1).isNull());
    QVERIFY(model.document(2).isNull());
    // Documents keep the order they were given in.
    QCOMPARE(model.document(1)->type, 2);
}

void TestJournalModels::itemCells()
{
    Document d;
    d.when = packed(QDate(2024, 3, 15), QTime(10, 15));
    Item a;
    a.intcode = QStringLiteral("A-1");
    a.name = QStringLiteral("Хлеб \"Бородинский\"");
    a.deptName = QStringLiteral("Бакалея");
    a.quantity = 1.5;
    a.price = 10;
    a.discount = 0.5;
    a.taxId = 3;
    Item b;
    b.name = QStringLiteral("Молоко");
    b.quantity = 2;
    b.price = 1234.5;
    b.discount = -10; // a markup
    d.items = {a, b};
    const auto doc = parsed(3, d);

    DocumentModel model(3, 64, 120, 0, 0);
    QCOMPARE(model.rowCount(), 0);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // The date goes in with the items because it picks the VAT rate name; see itemVat.
    model.setItems(doc->items, doc->dateTime.date());
    QCOMPARE(reset.size(), 1);
    QCOMPARE(headers(model), (QStringList{"Вн.код", "Наименование", "Отдел", "Ставка НДС", "Цена", "Количество",
                                          "Сумма", "Скидка(наценка)", "Итого"}));
    // The document keeps its last item first.
    QCOMPARE(row(model, 0), (QStringList{"", "Молоко", "", "", "1234.50", "2.000", "2469.00", "-10.00", "2479.00"}));
    // The sum is price times quantity and the total is the sum minus the discount: 15.00 − 0.50 =
    // 14.50. Milk's −10.00 markup gives 2469.00 + 10.00 = 2479.00.
    QCOMPARE(row(model, 1), (QStringList{"A-1", "Хлеб \"Бородинский\"", "Бакалея", "НДС 20%", "10.00", "1.500", "15.00",
                                         "0.50", "14.50"}));
    // Item cells carry no alignment either.
    QVERIFY(!model.data(model.index(1, 4), Qt::TextAlignmentRole).isValid());
    QVERIFY(!model.data(model.index(2, 0)).isValid());
    QVERIFY(!model.headerData(0, Qt::Vertical).isValid());

    // An empty list with a null date empties the model.
    model.setItems({}, QDate());
    QCOMPARE(model.rowCount(), 0);
}

void TestJournalModels::itemVat_data()
{
    QTest::addColumn<int>("country");
    QTest::addColumn<int>("taxId");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    // Code 3 is named by the document date, with 2019-01-01 and 2018-12-31 testing both sides of
    // the change. Codes 0 and 7 have no Russian name. Kazakhstan names code 2 and leaves code 3
    // empty.
    QTest::newRow("ru 2019") << 0 << 3 << QDate(2019, 1, 1) << "НДС 20%";
    QTest::newRow("ru 2018") << 0 << 3 << QDate(2018, 12, 31) << "НДС 18%";
    QTest::newRow("ru none") << 0 << 1 << QDate(2024, 1, 1) << "Без НДС";
    QTest::newRow("ru out of range") << 0 << 7 << QDate(2024, 1, 1) << QString();
    QTest::newRow("code 0") << 0 << 0 << QDate(2024, 1, 1) << QString();
    QTest::newRow("kz 2") << 1 << 2 << QDate(2024, 1, 1) << "НДС 12%";
    QTest::newRow("kz 3") << 1 << 3 << QDate(2024, 1, 1) << QString();
}

void TestJournalModels::itemVat()
{
    QFETCH(int, country);
    QFETCH(int, taxId);
    QFETCH(QDate, date);
    QFETCH(QString, name);
    Document d;
    // The date goes into the packed document time; the model receives the parsed dateTime's date,
    // so the rate depends on what parsing reads back.
    d.when = packed(date, QTime(12, 0));
    Item i;
    i.taxId = quint8(taxId);
    d.items = {i};
    const auto doc = parsed(3, d);
    DocumentModel model(3, 64, 120, country, 0);
    model.setItems(doc->items, doc->dateTime.date());
    QCOMPARE(model.data(model.index(0, DocumentModel::VatColumn)).toString(), name);
}

VELMORA_TEST_GUILESS_MAIN(TestJournalModels)
#include "tst_journalmodels.moc"
