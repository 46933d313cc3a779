// The checks of the goods table: every rule of the full check and of the row guard.
#include "goods/goodsrules.h"
#include "goodstest.h"
#include "testenv.h"

#include <QtTest>

using namespace goods;
using namespace goodstest;

// Registers GoodsRow with Qt's meta-type system, so that QTest::addColumn<GoodsRow> and QFETCH can
// carry whole rows through the data tables below.
Q_DECLARE_METATYPE(goods::GoodsRow)

namespace {

// A row every rule accepts; each data row changes what it tests.
GoodsRow validRow()
{
    // Fields not set here keep GoodsRow's defaults, such as the excise. The "valid" rows expect no
    // finding, so those defaults must pass every rule too.
    GoodsRow r;
    r.intcode = QStringLiteral("12");
    r.name = QStringLiteral("Хлеб");
    // The check digit of this barcode holds; "bad check digit" changes only the last digit, to 2,
    // and gets the barcode finding.
    r.barcode = QStringLiteral("4006381333931");
    // context() sets departmentCount to 16, so 16 is the highest department accepted; "department
    // 17" is refused.
    r.deptId = 16;
    r.goodsTag = 1;
    r.price = 10;
    return r;
}

// Applies the callable to a fresh copy of validRow. Each data row then differs from an accepted
// row only in what its lambda sets, so its findings can be pinned to that change.
template <typename Change>
GoodsRow changed(Change change)
{
    GoodsRow r = validRow();
    change(r);
    return r;
}

// By default the excise column is present, the excise mode is off and the build is 74. The build
// changes which goods_tag codes pass: itemSubjects refuses 15 at 74 and accepts it at 75.
CheckContext context(bool exciseRules = true, bool exciseMode = false, int build = 74)
{
    CheckContext c;
    c.build = build;
    c.departmentCount = 16;
    c.exciseRules = exciseRules;
    c.exciseMode = exciseMode;
    // Read from the store on every call, so a check made after goods are inserted sees them.
    // repeatedBarcodes depends on calling context() again after its second insert.
    c.repeatedBarcodes = repeatedBarcodes(1);
    return c;
}

// "field level message" of each finding.
QStringList described(const QList<Finding>& findings)
{
    // Joins field, level and message with spaces. The message already starts with the row number
    // given to checkRow, so a finding reads as "name 3 1. ...".
    QStringList out;
    for (const Finding& f : findings)
        out << QStringLiteral("%1 %2 %3").arg(f.field).arg(f.level).arg(f.message);
    return out;
}

} // namespace

// Slots run in declaration order against one store kept for the whole case, and only
// repeatedBarcodes inserts goods. Run earlier, its stored rows sharing validRow's barcode could
// change the findings of every "valid" row.
class TestGoodsRules : public QObject
{
    Q_OBJECT

    // The repeated barcodes come from the store, once per check.
    std::unique_ptr<TempStore> store;

private slots:
    void initTestCase()
    {
        store = std::make_unique<TempStore>();
        // The goods that repeatedBarcodes inserts belong to devices 1 and 2, so both must exist
        // first.
        QVERIFY(addDevice(1) && addDevice(2));
    }
    void cleanupTestCase() { store.reset(); }

    void itemSubjects_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("valid");
        // The expected result of each code under each build is given as it stands; one code can
        // flip between builds, as 15 does between 74 and 75.
        QTest::newRow("15, build 74") << 15 << 74 << false;
        QTest::newRow("1501, build 74") << 1501 << 74 << true;
        QTest::newRow("1526, build 74") << 1526 << 74 << false;
        QTest::newRow("1626, build 74") << 1626 << 74 << true;
        QTest::newRow("1625, build 74") << 1625 << 74 << false;
        QTest::newRow("15, build 75") << 15 << 75 << true;
        QTest::newRow("1501, build 75") << 1501 << 75 << true;
        QTest::newRow("1699, build 75") << 1699 << 75 << true;
        QTest::newRow("20, build 74") << 20 << 74 << false;
        QTest::newRow("20, build 75") << 20 << 75 << false;
        QTest::newRow("0") << 0 << 75 << false;
        QTest::newRow("250: subject 2, kind 50") << 250 << 74 << true;
        QTest::newRow("2000") << 2000 << 75 << false;
    }
    void itemSubjects()
    {
        QFETCH(int, code);
        QFETCH(int, build);
        QFETCH(bool, valid);
        // The code is passed as quint32; 0 and 2000 are refused even under build 75, where 15
        // through 1699 pass.
        QCOMPARE(isValidItemSubject(quint32(code), build), valid);
    }

    void fullCheck_data()
    {
        QTest::addColumn<GoodsRow>("row");
        QTest::addColumn<bool>("exciseRules");
        QTest::addColumn<bool>("exciseMode");
        QTest::addColumn<QStringList>("findings");
        // Eighty-five copies of one Cyrillic letter. Kept whole they give a level 2 name finding;
        // the first 84 of them, via left(84), give none.
        const QString longName(85, QChar(0x0416));
        QTest::newRow("valid") << validRow() << true << false << QStringList();
        // Findings come in a fixed order, the name before the code. One code can give two
        // findings: "12a456" is both too long and has a letter.
        QTest::newRow("no name, a long code with a letter")
            << changed([](GoodsRow& r) {
                   r.name = "  ";
                   r.intcode = "12a456";
               })
            << true << false
            << QStringList{"name 3 1. Наименование не задано", "intcode 3 1. Вн.код слишком длинный",
                           "intcode 3 1. Внутренний код содержит некорректное значение"};
        // A code of blanks counts as not set. " 12345 " passes below, so the blanks around a code
        // are dropped before its length is judged: five digits are within the limit, while the six
        // characters of "12a456" exceed it.
        QTest::newRow("no code") << changed([](GoodsRow& r) { r.intcode = " "; }) << true << false
                                 << QStringList{"intcode 3 1. Внутренний код не задан"};
        QTest::newRow("code with blanks around")
            << changed([](GoodsRow& r) { r.intcode = " 12345 "; }) << true << false << QStringList();
        QTest::newRow("name of 85") << changed([longName](GoodsRow& r) { r.name = longName; }) << true << false
                                    << QStringList{"name 2 1. Наименование слишком длинное"};
        QTest::newRow("name of 84") << changed([longName](GoodsRow& r) { r.name = longName.left(84); }) << true << false
                                    << QStringList();
        // A name whose device text no goods item can carry stops the export.
        QTest::newRow("name of 65535 bytes") << changed([](GoodsRow& r) { r.name = QString(65535, QChar(0x0416)); })
                                             << true << false << QStringList{"name 2 1. Наименование слишком длинное"};
        // One character more than the 65535 row turns the same name message from level 2 into
        // level 3, the level that the window's export treats as critical.
        QTest::newRow("name of 65536 bytes") << changed([](GoodsRow& r) { r.name = QString(65536, QChar(0x0416)); })
                                             << true << false << QStringList{"name 3 1. Наименование слишком длинное"};
        QTest::newRow("bad check digit") << changed([](GoodsRow& r) { r.barcode = "4006381333932"; }) << true << false
                                         << QStringList{"barcode 3 1. Поле Штрихкод содержит некорректное значение"};
        // An empty barcode gives no finding, unlike a barcode that fails its check digit.
        QTest::newRow("no barcode") << changed([](GoodsRow& r) { r.barcode.clear(); }) << true << false
                                    << QStringList();
        // Departments run from 1 to departmentCount: 0, -1 and 17 are refused with the same
        // message.
        QTest::newRow("department 0") << changed([](GoodsRow& r) { r.deptId = 0; }) << true << false
                                      << QStringList{"dept_id 3 1. Некорректный номер отдела"};
        QTest::newRow("department -1") << changed([](GoodsRow& r) { r.deptId = -1; }) << true << false
                                       << QStringList{"dept_id 3 1. Некорректный номер отдела"};
        QTest::newRow("department 17") << changed([](GoodsRow& r) { r.deptId = 17; }) << true << false
                                       << QStringList{"dept_id 3 1. Некорректный номер отдела"};
        // 15 fails here only because context() picks build 74; rowNumberAndBuild shows the same
        // code passing at 75.
        QTest::newRow("subject 15") << changed([](GoodsRow& r) { r.goodsTag = 15; }) << true << false
                                    << QStringList{"goods_tag 3 1. Некорректный признак товара"};
        // 42000000 itself passes, while one hundredth more fails, as does any negative price.
        QTest::newRow("price 42000000") << changed([](GoodsRow& r) { r.price = 42000000; }) << true << false
                                        << QStringList();
        QTest::newRow("price 42000000.01") << changed([](GoodsRow& r) { r.price = 42000000.01; }) << true << false
                                           << QStringList{"price 3 1. Некорректная цена товара"};
        QTest::newRow("negative price") << changed([](GoodsRow& r) { r.price = -0.01; }) << true << false
                                        << QStringList{"price 3 1. Некорректная цена товара"};
        // validRow's goods_tag 1 and the work tag 3 are both treated as non-excisable, so a
        // nonzero excise on either is a level 3 finding.
        QTest::newRow("excise on goods") << changed([](GoodsRow& r) { r.excise = 5; }) << true << false
                                         << QStringList{"excise 3 1. Ненулевой акциз для неакцизного товара"};
        QTest::newRow("excise on work") << changed([](GoodsRow& r) {
            r.excise = 5;
            r.goodsTag = 3;
        }) << true << false << QStringList{"excise 3 1. Ненулевой акциз для неакцизного товара"};
        // With tag 2 and the excise mode on, the excise is bounded on both sides: -1 and 42000001
        // are refused, while 5 passes in "excisable with the mode".
        QTest::newRow("negative excise") << changed([](GoodsRow& r) {
            r.excise = -1;
            r.goodsTag = 2;
        }) << true << true << QStringList{"excise 3 1. Некорректный акциз на товар"};
        QTest::newRow("excise over the bound") << changed([](GoodsRow& r) {
            r.excise = 42000001;
            r.goodsTag = 2;
        }) << true << true << QStringList{"excise 3 1. Некорректный акциз на товар"};
        // Without the excise mode, an excisable row gets only a level 2 warning, reported on the
        // excise field.
        QTest::newRow("excisable without the mode") << changed([](GoodsRow& r) {
            r.excise = 5;
            r.goodsTag = 2;
        }) << true << false << QStringList{"excise 2 1. Акцизный товар без акцизного режима ФН"};
        // Tag 250 triggers the same warning although its excise stays 0; per itemSubjects it is
        // subject 2, kind 50.
        QTest::newRow("excisable kind without the mode")
            << changed([](GoodsRow& r) { r.goodsTag = 250; }) << true << false
            << QStringList{"excise 2 1. Акцизный товар без акцизного режима ФН"};
        QTest::newRow("excisable with the mode") << changed([](GoodsRow& r) {
            r.excise = 5;
            r.goodsTag = 2;
        }) << true << true << QStringList();
        // With exciseRules false no excise rule runs at all, so even a negative excise on an
        // excisable row passes.
        QTest::newRow("no excise column") << changed([](GoodsRow& r) {
            r.excise = -5;
            r.goodsTag = 2;
        }) << false << false << QStringList();
    }
    void fullCheck()
    {
        QFETCH(GoodsRow, row);
        QFETCH(bool, exciseRules);
        QFETCH(bool, exciseMode);
        QFETCH(QStringList, findings);
        // Every data row is checked as row 1, which is why each expected message begins with "1.
        // ".
        QCOMPARE(described(checkRow(row, 1, context(exciseRules, exciseMode))), findings);
    }

    void rowNumberAndBuild()
    {
        const GoodsRow row = changed([](GoodsRow& r) {
            r.goodsTag = 15;
            r.deptId = 0;
        });
        // The row number 7 shows in each message. At build 75 the goods_tag finding vanishes, as
        // itemSubjects expects for code 15.
        QCOMPARE(described(checkRow(row, 7, context(true, false, 74))),
                 (QStringList{"dept_id 3 7. Некорректный номер отдела", "goods_tag 3 7. Некорректный признак товара"}));
        QCOMPARE(described(checkRow(row, 7, context(true, false, 75))),
                 QStringList{"dept_id 3 7. Некорректный номер отдела"});
    }

    void rowGuard_data()
    {
        QTest::addColumn<GoodsRow>("row");
        QTest::addColumn<QString>("finding");
        // The guard yields at most one finding, so an empty string stands for none.
        QTest::newRow("valid") << validRow() << QString();
        // When several rules fail, the guard reports only the first in its own order, and the code
        // is judged before the name.
        QTest::newRow("no code before no name") << changed([](GoodsRow& r) {
            r.intcode.clear();
            r.name.clear();
        }) << "intcode Внутренний код не задан";
        QTest::newRow("a letter") << changed([](GoodsRow& r) { r.intcode = "12a"; })
                                  << "intcode Внутренний код содержит недопустимые символы";
        // The length is judged before the characters: "12345a" is reported as too long, not as
        // holding a letter the way "12a" is.
        QTest::newRow("six characters with a letter")
            << changed([](GoodsRow& r) { r.intcode = "12345a"; }) << "intcode Внутренний код слишком длинный";
        QTest::newRow("no name") << changed([](GoodsRow& r) { r.name.clear(); }) << "name Наименование не задано";
        QTest::newRow("name of 85") << changed([](GoodsRow& r) { r.name = QString(85, 'x'); })
                                    << "name Наименование слишком длинное";
        QTest::newRow("bad barcode") << changed([](GoodsRow& r) { r.barcode = "123"; })
                                     << "barcode Поле Штрихкод содержит некорректное значение";
        QTest::newRow("department -1") << changed([](GoodsRow& r) { r.deptId = -1; })
                                       << "dept_id Некорректный номер отдела";
        QTest::newRow("subject 20") << changed([](GoodsRow& r) { r.goodsTag = 20; })
                                    << "goods_tag Некорректный признак товара";
        // 50000000 is above the price bound that fullCheck pins at 42000000.
        QTest::newRow("price") << changed([](GoodsRow& r) { r.price = 50000000; }) << "price Некорректная цена товара";
        QTest::newRow("negative excise") << changed([](GoodsRow& r) {
            r.excise = -1;
            r.goodsTag = 2;
        }) << "excise Некорректный акциз на товар";
        // The full check refuses an excise of 42000001, but the guard lets 50000000 through on an
        // excisable row.
        QTest::newRow("no upper bound of the excise") << changed([](GoodsRow& r) {
            r.excise = 50000000;
            r.goodsTag = 2;
        }) << QString();
        // For a nonzero excise on non-excisable goods, the guard names the goods_tag field, where
        // the full check names excise.
        QTest::newRow("excise on goods points at the subject")
            << changed([](GoodsRow& r) { r.excise = 5; }) << "goods_tag Ненулевой акциз для неакцизного товара";
    }
    void rowGuard()
    {
        QFETCH(GoodsRow, row);
        QFETCH(QString, finding);
        // The excise mode is on here, so every finding in this table is critical, as the last line
        // asserts. The warning for excisable goods without the mode needs the mode off and is
        // tested separately.
        const std::optional<Finding> f = guardRow(row, context(true, true));
        // The guard's message carries no row number, unlike checkRow's.
        QCOMPARE(f ? f->field + ' ' + f->message : QString(), finding);
        QVERIFY(!f || f->level == LevelCritical);
    }

    void excisableWithoutTheModeIsAskedByTheGuard()
    {
        // With the mode off, the guard returns the excise warning as well; its level is not
        // checked here.
        const std::optional<Finding> f = guardRow(changed([](GoodsRow& r) { r.goodsTag = 2; }), context(true, false));
        QVERIFY(f);
        QCOMPARE(f->message, QStringLiteral("Акцизный товар без акцизного режима ФН"));
    }

    // Only stored rows of the same device count for a repeated barcode.
    void repeatedBarcodes()
    {
        // validRow itself is never stored; its barcode is only compared with the stored rows.
        const GoodsRow row = validRow();
        QVERIFY(execSql(velmora::db::database(), "insert into goods(dev_id, intcode, barcode, dept_id) values "
                                                 "(1, '1', '4006381333931', 1), (2, '2', '4006381333931', 1)"));
        // One stored row of device 1 and one of device 2 share the barcode. Neither a repeat
        // across devices nor a single stored match gives a finding.
        QVERIFY(checkRow(row, 1, context()).isEmpty());
        QVERIFY(!guardRow(row, context()));
        // A second row of device 1 with that barcode makes it repeated within the device, and the
        // context() calls below pick it up.
        QVERIFY(execSql(velmora::db::database(),
                        "insert into goods(dev_id, intcode, barcode, dept_id) values (1, '3', '4006381333931', 1)"));
        // Row number 2 is passed and so shows at the head of the message.
        QCOMPARE(described(checkRow(row, 2, context())),
                 QStringList{"barcode 3 2. Поле Штрихкод содержит дублирующее значение"});
        // The guard words the same case differently from the full check.
        QCOMPARE(guardRow(row, context())->message, QStringLiteral("Поле Штрихкод содержит неуникальное значение"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestGoodsRules)
#include "tst_goodsrules.moc"
