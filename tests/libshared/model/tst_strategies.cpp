/*
 * Checks how BomConfigFactory turns a firmware minor number, build and country code into a bundle
 * of strategy objects, and what several of those strategies answer. Each test builds a bundle
 * through bundle(), then either identifies the chosen classes by their runtime type name through
 * className() or queries them directly. Further tests cover mode-bit mapping, VAT names and rates
 * by date, name tables, item subject and measure unit lookups, and that two bundles built from the
 * same inputs hold separate objects.
 */
#include "model/bomconfig.h"
#include "model/bomconfigfactory.h"
#include "model/inncheck.h"
#include "model/itemsubjects.h"
#include "testenv.h"

#include <QtTest>

#include <typeinfo>

namespace {

// Gives the dynamic class name: typeid on a reference to a polymorphic object reports the derived
// type. With GCC and Clang, the mangled name of a class outside any namespace is its length in
// digits followed by the name, so stripping the leading digits turns 14BomShiftLegacy into
// BomShiftLegacy.
template <typename T>
QByteArray className(const T& object)
{
    QByteArray n = typeid(object).name();
    int i = 0;
    while (i < n.size() && n.at(i) >= '0' && n.at(i) <= '9')
        ++i;
    return n.mid(i);
}

// Every bundle here passes 3 as the first argument and 4 as the FFD version, so only minor, build
// and country vary; the caller owns the returned config.
std::unique_ptr<BomConfig> bundle(int minor, int build, int country)
{
    return BomConfigFactory::instance()->create(3, minor, build, country, 4);
}

} // namespace

class TestStrategies : public QObject
{
    Q_OBJECT

private slots:
    void choosers_data();
    void choosers();
    void uiConfig_data();
    void uiConfig();
    void uiSwitches_data();
    void uiSwitches();
    void bundlesAreIndependent();
    void vat_data();
    void vat();
    void fdExtMode();
    void names();
    void itemSubjects_data();
    void itemSubjects();
    void subjectLists();
    void measureUnits();
};

void TestStrategies::choosers_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("country");
    QTest::addColumn<QByteArray>("shift");
    QTest::addColumn<QByteArray>("fdExtMode");
    QTest::addColumn<QByteArray>("printMask");
    QTest::addColumn<QByteArray>("conv");
    QTest::addColumn<QByteArray>("vat");
    QTest::addColumn<bool>("kzInn");
    // The rows trace the thresholds. The legacy shift record appears only at minor 55, and
    // BomFdExtMode64 from minor 64. The print mask does not rise with minor alone, since 70 with
    // build 0 is back on the legacy mask. Country 1 switches converter, VAT, payment, tax code and
    // taxpayer check to the Kazakh classes, while country 2 stays Russian.
    QTest::newRow("55/66") << 55 << 66 << 0 << QByteArray("BomShiftLegacy") << QByteArray("BomFdExtModeLegacy")
                           << QByteArray("BomPrintMaskLegacy") << QByteArray("BomTextConvRu") << QByteArray("BomVatRu")
                           << false;
    QTest::newRow("56/67 kz") << 56 << 67 << 1 << QByteArray("BomShift56") << QByteArray("BomFdExtModeLegacy")
                              << QByteArray("BomPrintMask5767") << QByteArray("BomTextConvKz") << QByteArray("BomVatKz")
                              << true;
    QTest::newRow("63/76") << 63 << 76 << 2 << QByteArray("BomShift56") << QByteArray("BomFdExtModeLegacy")
                           << QByteArray("BomPrintMask5767") << QByteArray("BomTextConvRu") << QByteArray("BomVatRu")
                           << false;
    QTest::newRow("64/77") << 64 << 77 << 0 << QByteArray("BomShift56") << QByteArray("BomFdExtMode64")
                           << QByteArray("BomPrintMask5977") << QByteArray("BomTextConvRu") << QByteArray("BomVatRu")
                           << false;
    QTest::newRow("70/0 kz") << 70 << 0 << 1 << QByteArray("BomShift56") << QByteArray("BomFdExtMode64")
                             << QByteArray("BomPrintMaskLegacy") << QByteArray("BomTextConvKz")
                             << QByteArray("BomVatKz") << true;
}

void TestStrategies::choosers()
{
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(int, country);
    const auto c = bundle(minor, build, country);
    // The bundle keeps the inputs it was built from, together with the fixed FFD version 4.
    QCOMPARE(c->minor, minor);
    QCOMPARE(c->build, build);
    QCOMPARE(c->country, country);
    QCOMPARE(c->ffdVersion, 4);
    QTEST(className(*c->shift), "shift");
    QTEST(className(*c->fdExtMode), "fdExtMode");
    QTEST(className(*c->printMask), "printMask");
    QFETCH(QByteArray, conv);
    // Converters keep no type of their own after copying; tell them by the table.
    QCOMPARE(c->textConv->table, conv == "BomTextConvKz" ? BomTextConvKz().table : BomTextConvRu().table);
    QTEST(className(*c->vat), "vat");
    QFETCH(bool, kzInn);
    // Payment and tax code follow the same country switch as the taxpayer check, so the one kzInn
    // column covers all three.
    QCOMPARE(className(*c->payment), kzInn ? QByteArray("BomPaymentKz") : QByteArray("BomPaymentRu"));
    QCOMPARE(className(*c->taxcode), kzInn ? QByteArray("BomTaxcodeKz") : QByteArray("BomTaxcodeRu"));
    // 123456789013 passes only the Kazakh check, 1234567894 only the Russian one.
    QCOMPARE(c->innCheck("123456789013", false), kzInn);
    QCOMPARE(c->innCheck("1234567894", false), !kzInn);
}

void TestStrategies::uiConfig_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("country");
    QTest::addColumn<QByteArray>("cls");
    // The rows fix the UI class thresholds. Minor 60 with build 102 or higher already takes the 63
    // classes, minor 64 splits at builds 203 and 211, and minor 65 and later share one class.
    // Country 1 picks a Kazakh class, while country 2 falls back to the Russian one.
    const struct {
        int minor, build, country;
        const char* cls;
    } rows[] = {
        {53, 0, 0, "BomUiConfig54Ru"},       {55, 300, 0, "BomUiConfig54Ru"},     {56, 0, 0, "BomUiConfig56Ru"},
        {57, 0, 0, "BomUiConfig57Ru"},       {58, 0, 2, "BomUiConfig57Ru"},       {59, 0, 0, "BomUiConfig59Ru"},
        {60, 101, 0, "BomUiConfig60Ru"},     {60, 102, 0, "BomUiConfig63_102Ru"}, {60, 104, 0, "BomUiConfig63_102Ru"},
        {60, 105, 0, "BomUiConfig63_105Ru"}, {63, 104, 0, "BomUiConfig63_102Ru"}, {63, 105, 0, "BomUiConfig63_105Ru"},
        {64, 202, 0, "BomUiConfig64Ru"},     {64, 203, 0, "BomUiConfig64_203Ru"}, {64, 210, 0, "BomUiConfig64_203Ru"},
        {64, 211, 0, "BomUiConfig64_211Ru"}, {65, 0, 0, "BomUiConfig65"},         {70, 0, 0, "BomUiConfig65"},
        {59, 999, 1, "BomUiConfigKz"},       {60, 0, 1, "BomUiConfig60Kz"},       {66, 0, 1, "BomUiConfig60Kz"},
        {60, 101, 2, "BomUiConfig60Ru"},
    };
    // Row names are built from the numbers, such as 60.102 c0, so every row gets a distinct name.
    for (const auto& r : rows)
        QTest::addRow("%d.%d c%d", r.minor, r.build, r.country) << r.minor << r.build << r.country << QByteArray(r.cls);
}

void TestStrategies::uiConfig()
{
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(int, country);
    QFETCH(QByteArray, cls);
    // The bundle is a temporary destroyed at the end of this statement, after className has read
    // the type.
    QCOMPARE(className(*bundle(minor, build, country)->uiConfig), cls);
}

void TestStrategies::uiSwitches_data()
{
    // The switches in table order, one character each.
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<int>("country");
    QTest::addColumn<QByteArray>("switches");
    QTest::addColumn<QString>("label");
    const QString inn = QString::fromUtf8("ИНН");
    const QString iin = QString::fromUtf8("ИИН/БИН");
    // Each string lists the switches in the order of got[] in uiSwitches, '+' meaning on; in 54Ru
    // only the eighth, canRepairGoods, is on.
    QTest::newRow("54Ru") << 54 << 0 << 0 << QByteArray("-------+------") << inn;
    QTest::newRow("56Ru") << 56 << 0 << 0 << QByteArray("-++----+------") << inn;
    QTest::newRow("57Ru") << 57 << 0 << 0 << QByteArray("-+++---+------") << inn;
    QTest::newRow("59Ru") << 59 << 0 << 0 << QByteArray("-+++-+--+-+---") << inn;
    QTest::newRow("60Ru") << 60 << 0 << 0 << QByteArray("-+++-+--+-++--") << inn;
    QTest::newRow("63_102Ru") << 63 << 102 << 0 << QByteArray("-+++-+--+-++-+") << inn;
    QTest::newRow("63_105Ru") << 63 << 105 << 0 << QByteArray("-+++-+--++++-+") << inn;
    QTest::newRow("64Ru") << 64 << 202 << 0 << QByteArray("-++++++-+-+++-") << inn;
    QTest::newRow("64_203Ru") << 64 << 210 << 0 << QByteArray("-++++++-+-++++") << inn;
    QTest::newRow("64_211Ru") << 64 << 211 << 0 << QByteArray("-++++++-++++++") << inn;
    QTest::newRow("65") << 65 << 0 << 0 << QByteArray("-++++++-++++++") << inn;
    // hasOkved, the first character, is on only in the two Kazakh rows.
    QTest::newRow("Kz") << 59 << 0 << 1 << QByteArray("+--+---+------") << iin;
    QTest::newRow("60Kz") << 60 << 0 << 1 << QByteArray("+--+---++-++--") << iin;
}

void TestStrategies::uiSwitches()
{
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(int, country);
    QFETCH(QByteArray, switches);
    QFETCH(QString, label);
    const auto ui = bundle(minor, build, country)->uiConfig;
    const bool got[] = {ui->hasOkved(),        ui->hasScannerBufferedInput(), ui->hasMarking(),
                        ui->hasGoodsUnit(),    ui->hasGoodsUnitCode(),        ui->hasExcise(),
                        ui->hasCountry(),      ui->canRepairGoods(),          ui->canCloseShift(),
                        ui->canCloseArchive(), ui->canSetDateTime(),          ui->hasReceiptQrCode(),
                        ui->hasOismSettings(), ui->hasShortReceipt()};
    // Guards the table itself: a row string of the wrong length fails here, before the
    // element-wise comparison.
    QCOMPARE(switches.size(), 14);
    QByteArray actual;
    for (bool b : got)
        actual.append(b ? '+' : '-');
    QCOMPARE(actual, switches);
    QCOMPARE(ui->taxpayerIdLabel(), label);
}

void TestStrategies::bundlesAreIndependent()
{
    // Two bundles from identical inputs must get separate strategy objects, not shared instances.
    const auto a = bundle(64, 211, 0);
    const auto b = bundle(64, 211, 0);
    QVERIFY(a->shift != b->shift);
    QVERIFY(a->payment != b->payment);
    QVERIFY(a->printMask != b->printMask);
    QVERIFY(a->vat != b->vat);
    QVERIFY(a->taxcode != b->taxcode);
    QVERIFY(a->uiConfig != b->uiConfig);
    QVERIFY(a->textConv != b->textConv);
    QVERIFY(a->fdExtMode != b->fdExtMode);
    // Changing the mode in one bundle must not show in the other, which would happen if fdExtMode
    // were shared.
    a->fdExtMode->mode = 3;
    QCOMPARE(int(b->fdExtMode->mode), 0);
    // The factory itself is a single instance; only the bundles it makes are separate.
    QCOMPARE(BomConfigFactory::instance(), BomConfigFactory::instance());
}

void TestStrategies::vat_data()
{
    QTest::addColumn<bool>("kz");
    QTest::addColumn<uint>("index");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("rate");
    // Russian index 2 switches from 18% to 20% on 2019-01-01, so 2018-12-31 still reads 18.
    QTest::newRow("18 before") << false << 2u << QDate(2018, 12, 31) << QString::fromUtf8("НДС 18%") << 18.0;
    QTest::newRow("20 from 2019") << false << 2u << QDate(2019, 1, 1) << QString::fromUtf8("НДС 20%") << 20.0;
    // Index 4 follows the same date switch, 18/118 before and 20/120 after, while index 3 keeps
    // 10/110.
    QTest::newRow("20/120") << false << 4u << QDate(2019, 1, 1) << QString::fromUtf8("НДС 20/120") << 20.0;
    QTest::newRow("18/118") << false << 4u << QDate(2018, 6, 1) << QString::fromUtf8("НДС 18/118") << 18.0;
    QTest::newRow("10/110 stays") << false << 3u << QDate(2019, 1, 1) << QString::fromUtf8("НДС 10/110") << 10.0;
    QTest::newRow("no vat") << false << 0u << QDate(2020, 1, 1) << QString::fromUtf8("Без НДС") << 0.0;
    // Index 6 is past the six Russian entries and gives an empty name and a zero rate instead of
    // failing; a null date is treated like a date before the switch.
    QTest::newRow("past the list") << false << 6u << QDate(2019, 1, 1) << QString() << 0.0;
    QTest::newRow("null date") << false << 2u << QDate() << QString::fromUtf8("НДС 18%") << 18.0;
    // The Kazakh list has two entries: index 1 is 12% whatever the date, and index 2 is already
    // past the end.
    QTest::newRow("kz 12") << true << 1u << QDate(2010, 1, 1) << QString::fromUtf8("НДС 12%") << 12.0;
    QTest::newRow("kz 12 late") << true << 1u << QDate(2030, 1, 1) << QString::fromUtf8("НДС 12%") << 12.0;
    QTest::newRow("kz past") << true << 2u << QDate(2030, 1, 1) << QString() << 0.0;
}

void TestStrategies::vat()
{
    QFETCH(bool, kz);
    QFETCH(uint, index);
    QFETCH(QDate, date);
    // Minor 64 with build 0 for both; only the country changes which VAT table is used.
    const auto c = bundle(64, 0, kz ? 1 : 0);
    QTEST(c->vat->name(index, date), "name");
    QTEST(c->vat->rate(index, date), "rate");
    QCOMPARE(c->vat->count(), kz ? 2 : 6);
}

void TestStrategies::fdExtMode()
{
    // BomFdExtMode64 keeps the low four device bits, drops device bit 0x10 and moves bits 0x20 to
    // 0x80 down by one. So 0xFF reads as 0x0F | 0x70 = 0x7F, 0x20 as 0x10, and 0x10 as 0. toDevice
    // reverses this: 0x7F becomes 0x0F | 0xE0 = 0xEF, and 0x80 has no device bit, so it gives 0.
    BomFdExtMode64 m64;
    QCOMPARE(int(m64.fromDevice(0xFF)), 0x7F);
    QCOMPARE(int(m64.fromDevice(0x10)), 0);
    QCOMPARE(int(m64.fromDevice(0x20)), 0x10);
    QCOMPARE(int(m64.toDevice(0x7F)), 0xEF);
    QCOMPARE(int(m64.toDevice(0x10)), 0x20);
    QCOMPARE(int(m64.toDevice(0x80)), 0);
    // Pawnshop is mode bit 0x20, which toDevice places at 0x40; setPawnshop(false) clears it
    // again.
    m64.setPawnshop(true);
    QCOMPARE(int(m64.mode), 0x20);
    QCOMPARE(int(m64.toDevice(m64.mode)), 0x40);
    QVERIFY(m64.isPawnshop());
    m64.setPawnshop(false);
    QCOMPARE(int(m64.mode), 0);
    // Device byte 0x02 is below 0x10, so it passes through unchanged and turns on the excise flag.
    m64.mode = m64.fromDevice(0x02);
    QVERIFY(m64.isExcise());
    // The 64 layout names seven mode bits, the legacy layout four.
    QCOMPARE(m64.names().size(), 7);
    QCOMPARE(m64.names().at(6), QString::fromUtf8("СТРАХОВАНИЕ"));

    // The legacy mapping is the identity in both directions, so 0xF3 stays 0xF3.
    BomFdExtModeLegacy legacy;
    QCOMPARE(int(legacy.fromDevice(0xF3)), 0xF3);
    QCOMPARE(int(legacy.toDevice(0xF3)), 0xF3);
    // Even with all bits set, the legacy mode reports neither TMT nor insurance, yet does report
    // lottery.
    legacy.mode = 0xFF;
    QVERIFY(!legacy.isTmt());
    QVERIFY(!legacy.isInsurance());
    QVERIFY(legacy.isLottery());
    legacy.mode = 0;
    // setPawnshop has no effect in the legacy layout, while setAutomatPrinter sets bit 0x01.
    legacy.setPawnshop(true);
    QCOMPARE(int(legacy.mode), 0);
    legacy.setAutomatPrinter(true);
    QCOMPARE(int(legacy.mode), 1);
    QCOMPARE(legacy.names().size(), 4);
}

void TestStrategies::names()
{
    // Name tables return an empty string just past their end: Russian tax codes go up to 5, and
    // the four Kazakh ones run from 0 to 3.
    QCOMPARE(BomTaxcodeRu().name(5), QString::fromUtf8("Патент"));
    QCOMPARE(BomTaxcodeRu().name(6), QString());
    QCOMPARE(BomTaxcodeKz().name(1), QString::fromUtf8("Упрощёнка"));
    QCOMPARE(BomTaxcodeKz().name(4), QString());
    QCOMPARE(BomTaxcodeKz().count(), 4);
    // The payment and print mask lists are checked by size and by one chosen entry each.
    QCOMPARE(BomPaymentRu().names().size(), 5);
    QCOMPARE(BomPaymentRu().names().at(3), QString::fromUtf8("Предварит.оплата (аванс)"));
    QCOMPARE(BomPaymentKz().names().last(), QString::fromUtf8("Тарой"));
    QCOMPARE(BomPrintMaskLegacy().names().size(), 4);
    QCOMPARE(BomPrintMask5767().names().last(), QString::fromUtf8("Печать логотипа"));
    QCOMPARE(BomPrintMask5977().names().size(), 7);
    QCOMPARE(BomPrintMask5977().names().at(5), QString::fromUtf8("Печать накопит.итога"));
}

void TestStrategies::itemSubjects_data()
{
    QTest::addColumn<int>("build");
    QTest::addColumn<uint>("code");
    QTest::addColumn<QString>("text");
    // Build 74 names sub-codes with their group prefix, such as 1503; 15 alone, 1526 and 1625 have
    // no entry there.
    QTest::newRow("74 1503") << 74 << 1503u << QString::fromUtf8("ВНЕРЕАЛИЗАЦИОННЫЙ ДОХОД. ШТРАФЫ И ПЕНИ");
    QTest::newRow("74 15") << 74 << 15u << QString();
    QTest::newRow("74 1526") << 74 << 1526u << QString();
    QTest::newRow("74 1626") << 74 << 1626u << QString::fromUtf8("СТРАХОВЫЕ ВЗНОСЫ. ВЗНОСЫ НА ОПС");
    QTest::newRow("74 1625") << 74 << 1625u << QString();
    QTest::newRow("74 102") << 74 << 102u << QString::fromUtf8("ТОВАР");
    // Build 75 uses a different list: 101 and 201 carry a marking suffix, 1503 loses its sub-name,
    // and 102 stays plain.
    QTest::newRow("75 101") << 75 << 101u << QString::fromUtf8("ТОВАР. Маркировка");
    QTest::newRow("75 201") << 75 << 201u << QString::fromUtf8("ПОДАКЦИЗНЫЙ ТОВАР. Маркировка");
    QTest::newRow("75 102") << 75 << 102u << QString::fromUtf8("ТОВАР");
    QTest::newRow("75 1503") << 75 << 1503u << QString::fromUtf8("ВНЕРЕАЛИЗАЦИОННЫЙ ДОХОД");
    QTest::newRow("75 2000") << 75 << 2000u << QString();
    QTest::newRow("75 0") << 75 << 0u << QString();
    QTest::newRow("75 19") << 75 << 19u << QString::fromUtf8("ЗАЛОГ");
    // The largest unsigned code has no entry and gives empty text.
    QTest::newRow("huge") << 75 << 0xFFFFFFFFu << QString();
}

void TestStrategies::itemSubjects()
{
    QFETCH(int, build);
    QFETCH(uint, code);
    QTEST(itemSubjectText(build, code), "text");
}

void TestStrategies::subjectLists()
{
    // The :: prefix picks the free function itemSubjects, not the test slot of the same name; the
    // same holds for measureUnits below.
    const auto old = ::itemSubjects(74);
    // Build 74 has 48 codes; build 75 has 22 and lists 0 with an empty name, so value(0) alone
    // cannot tell it from a missing code.
    QCOMPARE(old.size(), 48);
    QVERIFY(!old.contains(0));
    QVERIFY(!old.contains(15));
    QCOMPARE(old.value(1525), QString::fromUtf8("ВНЕРЕАЛИЗАЦИОННЫЙ ДОХОД. ПРИБЫЛЬ ИНОСТРАН. КОМПАНИИ"));
    QCOMPARE(old.value(1631), QString::fromUtf8("СТРАХОВЫЕ ВЗНОСЫ. ДОБРОВОЛЬНОЕ ЛИЧНОЕ СТРАХ."));
    const auto now = ::itemSubjects(75);
    QCOMPARE(now.size(), 22);
    QVERIFY(now.contains(0));
    QCOMPARE(now.value(0), QString());
    QCOMPARE(now.value(101), QString::fromUtf8("ТОВАР. Маркировка"));
    // These single-list lookups return empty text for codes not in their lists.
    QCOMPARE(itemSubjectName(20), QString());
    QCOMPARE(nonOperatingIncomeName(26), QString());
    QCOMPARE(insuranceContributionName(25), QString());
}

void TestStrategies::measureUnits()
{
    // measureUnitName gives "-" both for 255, whose code measureUnitCode returns for "-", and for
    // unknown codes such as 5 and -1. The reverse lookup is exact and case-sensitive, so the
    // upper-case spelling gives 0.
    QCOMPARE(::measureUnits().size(), 24);
    QCOMPARE(measureUnitName(81), QString::fromUtf8("Гбайт"));
    QCOMPARE(measureUnitName(82), QString::fromUtf8("Мбайт"));
    QCOMPARE(measureUnitName(255), QStringLiteral("-"));
    QCOMPARE(measureUnitName(5), QStringLiteral("-"));
    QCOMPARE(measureUnitName(-1), QStringLiteral("-"));
    QCOMPARE(measureUnitCode(QString::fromUtf8("кг")), 11);
    QCOMPARE(measureUnitCode(QString::fromUtf8("КГ")), 0);
    QCOMPARE(measureUnitCode(QString::fromUtf8("Гбайт")), 81);
    QCOMPARE(measureUnitCode(QStringLiteral("-")), 255);
}

VELMORA_TEST_GUILESS_MAIN(TestStrategies)
#include "tst_strategies.moc"
