// The configuration pages and their boxes as the user works with them.
#include "common/depttablesettings.h"
#include "common/issueitem.h"
#include "common/issuewidget.h"
#include "common/usertablesettings.h"
#include "config/cfgmarkingbox.h"
#include "config/cfgpaymentbox.h"
#include "config/cfgprintbox.h"
#include "config/cfgprinterbox.h"
#include "config/configtab53.h"
#include "config/depttab.h"
#include "config/depttablemodel.h"
#include "config/goodswidget.h"
#include "config/markingtab.h"
#include "config/positionlistmodel.h"
#include "config/positiontab.h"
#include "config/scannerwidget.h"
#include "config/traderulesbox.h"
#include "config/usertab53.h"
#include "config/usertablemodel53.h"
#include "configtest.h"
#include "testenv.h"
#include "widgets/messagebox.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>

using namespace configtest;

namespace {

int rowsOf(const OptionBox* box)
{
    return box->findChild<QFormLayout*>()->rowCount();
}

// Reads whether one entry of a combo is selectable. The combo's model must be a
// QStandardItemModel, since the cast result is used without a check. The pages disable entries,
// rather than remove them, to mark choices that cannot be taken.
bool itemEnabled(QComboBox* combo, int row)
{
    return qobject_cast<QStandardItemModel*>(combo->model())->item(row)->isEnabled();
}

// Copies the issue texts in list order, so comparing against a QStringList also checks the order
// in which a page reports its issues.
QStringList issueTexts(IssueWidget& issues)
{
    QStringList out;
    for (int i = 0; i < issues.list->count(); ++i)
        out.append(issues.list->item(i)->text());
    return out;
}

// A page of one model with a parameter set of the same model.
template <class Page>
struct Fixture {
    // Builds the version, the parameters and the page for one model. The argument orders differ:
    // version() takes minor, country, build, while the page takes 3, minor, build, country, 0, the
    // same order the tests use when they build pages directly. By default the country is 0 and the
    // build is 120.
    explicit Fixture(int minor, int country = 0, int build = 120)
        : v(version(minor, country, build)), params(v), page(3, minor, build, country, 0)
    {
    }
    // Serialises the whole parameter set into a fresh array. Tests take it before and after a
    // store to show that the store wrote nothing, or wrote back the same bytes.
    QByteArray image()
    {
        QByteArray out;
        params.save(out);
        return out;
    }
    // Declared before params because members are built in declaration order and params is built
    // from v. Moving it below params would hand params an unbuilt version.
    DeviceVersion v;
    DeviceParams params;
    Page page;
};

} // namespace

// Qt Test runs each private slot as a test function. A slot named X_data supplies the rows for
// slot X, which then runs once per row.
class TestConfigPages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void printBox();
    void paymentBox();
    void printerBox();
    void scannerBox();
    void tradeBox();

    void tradeModeInterlock();
    void generalLoadsBlock();
    void generalValidateAndRepair();
    void generalLimitsAndTexts();
    void generalWeightPrefix_data();
    void generalWeightPrefix();
    void generalBufferedInputKeptByModel_data();
    void generalBufferedInputKeptByModel();

    void markingRowsByModel();
    void markingTemplateRoundTrip();
    void markingValidateAndRepair();
    void markingTextsThatCannotBeStored_data();
    void markingTextsThatCannotBeStored();
    void markingOldBuildSubKinds();
    void markingUnits();

    void usersHiddenAndDefaultCashier();
    void usersPasswordNeverShown();
    void usersEditors();
    void usersColumnWidthsKept();

    void deptDefaultAndCount();
    void deptContextMenu();
    void deptRepairTaxes();
    void deptColumnWidthsKept();

    void positions();
};

// Runs once before all test functions. A QSettings built with no arguments takes these two names,
// so the column-width tests read and write one fixed settings store.
void TestConfigPages::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Velmora Engineering"));
    QCoreApplication::setApplicationName(QStringLiteral("Velmora Service"));
}

// Qt Test calls this before every test function, so each one starts with MessageBox cleared.
void TestConfigPages::init()
{
    MessageBox::clear();
}

void TestConfigPages::printBox()
{
    // Build 66 shows four print switches. Setting all seven low bits reads back as 0x0F, so bits
    // without a switch are dropped rather than kept.
    CfgPrintBox old(3, 60, 66, 0, 0);
    QCOMPARE(old.checks.size(), 4);
    old.setMask(0x7F);
    QCOMPARE(old.mask(), 0x0F);
    // Build 67 adds a fifth switch, and build 77 shows seven.
    CfgPrintBox logo(3, 60, 67, 0, 0);
    QCOMPARE(logo.checks.size(), 5);
    CfgPrintBox recent(3, 60, 77, 0, 0);
    QCOMPARE(recent.checks.size(), 7);
    // 0x45 sets bits 0, 2 and 6, all within seven switches, so it reads back unchanged.
    recent.setMask(0x45);
    QCOMPARE(recent.mask(), 0x45);
    // Form row 6 is the seventh switch, which only the newest build shows.
    QCOMPARE(recent.findChild<QFormLayout*>()->itemAt(6, QFormLayout::LabelRole)->widget()->property("text").toString(),
             QString::fromUtf8("Печать акциза"));
    // A rebuild for another build shows the new names, all unchecked.
    recent.rebuild(3, 60, 66, 0, 0);
    // Going back to build 66 rebuilds both the check list and the form rows, so neither keeps the
    // three extra entries.
    QCOMPARE(recent.checks.size(), 4);
    QCOMPARE(rowsOf(&recent), 4);
    QCOMPARE(recent.mask(), 0);
}

void TestConfigPages::paymentBox()
{
    // Country 1 shows four payment kinds, so 0x1F loses its fifth bit and reads back as 0x0F.
    CfgPaymentBox kz(3, 60, 120, 1, 0);
    QCOMPARE(kz.checks.size(), 4);
    kz.setMask(0x1F);
    QCOMPARE(kz.mask(), 0x0F);
    // Rebuilding for country 0 gives five kinds and starts them all unchecked, so the mask is 0
    // although the old mask was 0x0F.
    kz.rebuild(3, 60, 120, 0, 0);
    QCOMPARE(kz.checks.size(), 5);
    QCOMPARE(kz.mask(), 0);
}

void TestConfigPages::printerBox()
{
    // Minor 60 at build 101 has two printer rows. Flags 3 reads back as 1, because only bit 0, the
    // small-font switch, has a control here.
    CfgPrinterBox plain(3, 60, 101, 0, 0);
    QCOMPARE(rowsOf(&plain), 2);
    plain.setFlags(3);
    QVERIFY(plain.smallFontCheck->isChecked());
    QCOMPARE(plain.flags(), 1);
    // Only the low byte of the density is kept: 0x102 reads back as 2.
    plain.setDensity(0x102);
    QCOMPARE(plain.density(), 2);
    // Minor 63 at build 102 gets a third row, whose switch is bit 1, so flags 2 survive.
    CfgPrinterBox shortReceipt(3, 63, 102, 0, 0);
    QCOMPARE(rowsOf(&shortReceipt), 3);
    shortReceipt.setFlags(2);
    QCOMPARE(shortReceipt.flags(), 2);
}

void TestConfigPages::scannerBox()
{
    // Country 1 shows two scanner rows and no buffered-input switch. Setting that switch therefore
    // has no effect, and it reads back false.
    ScannerWidget kz(3, 60, 120, 1, 0);
    QCOMPARE(rowsOf(&kz), 2);
    kz.setBufferedInput(true);
    QVERIFY(!kz.bufferedInput());
    // An empty prefix field reads as 0, and a set prefix is shown as decimal text.
    kz.weightPrefixEdit->clear();
    QCOMPARE(kz.weightPrefix(), 0);
    kz.setWeightPrefix(27);
    QCOMPARE(kz.weightPrefixEdit->text(), QStringLiteral("27"));
    QCOMPARE(kz.weightPrefix(), 27);
    // Minor 56, country 0 has the third row with the buffered-input switch, and that switch keeps
    // its value.
    ScannerWidget ru(3, 56, 120, 0, 0);
    QCOMPARE(rowsOf(&ru), 3);
    ru.setBufferedInput(true);
    QVERIFY(ru.bufferedInput());
}

void TestConfigPages::tradeBox()
{
    // Minor 56 shows five trade rows and keeps two flag bits, so 7 reads back as 3.
    TradeRulesBox v56(3, 56, 120, 0, 0);
    QCOMPARE(rowsOf(&v56), 5);
    v56.setFlags(7);
    QCOMPARE(v56.flags(), 3);
    // Minor 57 adds a sixth row and a third flag bit, so all bits set read back as 7. The price
    // field is also held to at most 128 pixels wide.
    TradeRulesBox v57(3, 57, 120, 0, 0);
    QCOMPARE(rowsOf(&v57), 6);
    v57.setFlags(0xFFFFFFFF);
    QCOMPARE(v57.flags(), 7);
    QCOMPARE(v57.maxPriceEdit->maximumWidth(), 128);
    // The limits take numbers in the range only.
    int pos = 0;
    // One past 20000000 is out of range for the price.
    QString text = QStringLiteral("20000001");
    QVERIFY(v57.maxPriceEdit->validator()->validate(text, pos) != QValidator::Acceptable);
    // The comma text is refused for the price, while three decimals are accepted for the quantity
    // below.
    text = QStringLiteral("1,000");
    QVERIFY(v57.maxPriceEdit->validator()->validate(text, pos) != QValidator::Acceptable);
    text = QStringLiteral("1.125");
    QVERIFY(v57.maxQuantityEdit->validator()->validate(text, pos) == QValidator::Acceptable);
}

void TestConfigPages::tradeModeInterlock()
{
    // Minor 64 shows the sale and purchase switches and the main-mode combo, whose entry 0 is sale
    // and entry 1 is purchase.
    ConfigTab53 page(3, 64, 120, 0, 0);
    // Starting state: sale only, with sale as the main mode.
    page.saleModeCheck->setChecked(true);
    page.purchaseModeCheck->setChecked(false);
    page.mainModeCombo->setCurrentIndex(0);
    // Switching off the sale switches on the purchase and moves the main mode with it.
    page.saleModeCheck->setChecked(false);
    QVERIFY(page.purchaseModeCheck->isChecked());
    // The sale entry of the combo is disabled while sale is off, so the main mode cannot point at
    // a mode that is switched off.
    QVERIFY(!itemEnabled(page.mainModeCombo, 0));
    QCOMPARE(page.mainModeCombo->currentIndex(), 1);
    // And the mirror case.
    page.saleModeCheck->setChecked(true);
    QVERIFY(itemEnabled(page.mainModeCombo, 0));
    page.purchaseModeCheck->setChecked(false);
    // With both modes on, unchecking purchase leaves sale checked, disables the purchase entry and
    // moves the main mode back from purchase to sale.
    QVERIFY(page.saleModeCheck->isChecked());
    QVERIFY(!itemEnabled(page.mainModeCombo, 1));
    QCOMPARE(page.mainModeCombo->currentIndex(), 0);
}

void TestConfigPages::generalLoadsBlock()
{
    // Minor 64 with default parameters; the values checked below are what those defaults load as.
    Fixture<ConfigTab53> f(64);
    f.page.load(&f.params);
    QVERIFY(f.page.saleModeCheck->isChecked());
    QVERIFY(!f.page.purchaseModeCheck->isChecked());
    QCOMPARE(f.page.mainModeCombo->currentIndex(), 0);
    QVERIFY(!itemEnabled(f.page.mainModeCombo, 1));
    QCOMPARE(f.page.displayModeCombo->currentText(), QString::fromUtf8("Комбо"));
    QCOMPARE(f.page.tradeRulesBox->maxPriceEdit->text(), QStringLiteral("50000.00"));
    QCOMPARE(f.page.tradeRulesBox->maxQuantityEdit->text(), QStringLiteral("1000.00"));
    QCOMPARE(f.page.sensitivitySpin->value(), 4);
    QVERIFY(f.page.keySoundCheck->isChecked());
    QCOMPARE(f.page.powerOffSpin->value(), 5);
    // 14 is binary 1110: print switches 1 to 3 are on and switch 0 is off.
    QCOMPARE(f.page.printBox->mask(), 14);
    QCOMPARE(f.page.paymentBox->mask(), 1);
    QCOMPARE(f.page.scannerBox->codeSize(), 5);
    QCOMPARE(f.page.scannerBox->weightPrefix(), 21);
    // The page opens on its trade half. The button with this caption switches the stack to the
    // peripheral half.
    QCOMPARE(f.page.pageStack->currentWidget(), f.page.tradePage);
    for (QPushButton* button : f.page.findChildren<QPushButton*>())
        if (button->text() == QString::fromUtf8("Конфигурация периферии"))
            button->click();
    QCOMPARE(f.page.pageStack->currentWidget(), f.page.peripheralPage);

    // Purchase only, main mode purchase.
    f.params.config->tradeModes = 0x22;
    // A second load replaces the earlier state, including which combo entry the interlock had
    // disabled.
    f.page.load(&f.params);
    QVERIFY(!f.page.saleModeCheck->isChecked());
    QVERIFY(f.page.purchaseModeCheck->isChecked());
    QCOMPARE(f.page.mainModeCombo->currentIndex(), 1);
    QVERIFY(!itemEnabled(f.page.mainModeCombo, 0));
}

void TestConfigPages::generalValidateAndRepair()
{
    Fixture<ConfigTab53> f(60);
    IssueWidget issues;
    // Display mode 0 has no combo entry, so the combo shows no selection. A stored 1 maps to entry
    // 0.
    f.params.config->displayMode = 0;
    f.params.config->tradeModes = 0x30; // no trade mode, main mode out of range
    f.params.config->paymentKinds = 0;
    f.page.load(&f.params);
    QCOMPARE(f.page.displayModeCombo->currentIndex(), -1);
    f.page.validate(&issues, ValidationContext());
    QCOMPARE(issueTexts(issues), (QStringList{QString::fromUtf8("Не установлен режим индикации"),
                                              QString::fromUtf8("Не установлен основной режим торговли"),
                                              QString::fromUtf8("Не задан ни один вид оплаты")}));
    // All three issues are at level 3, the critical level used throughout for values that cannot
    // go to the device.
    QCOMPARE(issues.issueCount(3), 3);

    // Repair fills each gap with the first choice: entry 0 of the display combo, the first payment
    // kind, and sale as main mode.
    f.page.repair(ValidationContext());
    // validate appends to the list, so the old entries are removed before checking again.
    issues.list->clear();
    f.page.validate(&issues, ValidationContext());
    QCOMPARE(issues.issueCount(3), 0);
    QCOMPARE(f.page.displayModeCombo->currentIndex(), 0);
    QCOMPARE(f.page.paymentBox->mask(), 1);
    // The display mode is stored as one past its combo index, so index 0 becomes 1. The payment
    // mask goes as it is.
    f.page.store(&f.params);
    QCOMPARE(int(f.params.config->displayMode), 1);
    QCOMPARE(int(f.params.config->paymentKinds), 1);
    // The interlock checked the sale mode at load, so the main mode became sale.
    QCOMPARE(int(f.params.config->tradeModes), 0x11);

    // Nothing checked and no main mode: repair checks the sale and chooses it.
    f.page.saleModeCheck->blockSignals(true);
    f.page.saleModeCheck->setChecked(false);
    f.page.saleModeCheck->blockSignals(false);
    f.page.mainModeCombo->setCurrentIndex(-1);
    f.page.repair(ValidationContext());
    QVERIFY(f.page.saleModeCheck->isChecked());
    QCOMPARE(f.page.mainModeCombo->currentIndex(), 0);
    // Purchase checked only: the main mode becomes purchase.
    f.page.mainModeCombo->setCurrentIndex(-1);
    f.page.saleModeCheck->setChecked(false);
    f.page.mainModeCombo->setCurrentIndex(-1);
    f.page.repair(ValidationContext());
    QCOMPARE(f.page.mainModeCombo->currentIndex(), 1);
}

void TestConfigPages::generalLimitsAndTexts()
{
    // Minor 65 has the deposit limit and the vending number field.
    Fixture<ConfigTab53> f(65);
    f.page.load(&f.params);
    f.page.tradeRulesBox->maxPriceEdit->setText(QStringLiteral("123.45"));
    f.page.tradeRulesBox->maxDepositEdit->setText(QStringLiteral("0,5"));
    f.page.tradeRulesBox->maxQuantityEdit->setText(QStringLiteral("2.125"));
    f.page.vendingNumberEdit->setText(QStringLiteral("  A-17  "));
    f.page.store(&f.params);
    // Limits are stored in units of 1/10000, so 123.45 becomes 1234500. A comma also serves as the
    // decimal mark, so 0,5 becomes 5000.
    QCOMPARE(f.params.config->maxPrice, qint64(1234500));
    QCOMPARE(f.params.config->maxDeposit, qint64(5000));
    // Only two decimals are kept, cut rather than rounded: 2.125 becomes 2.12, is stored as 21200
    // and loads back as 2.12.
    QCOMPARE(f.params.config->maxQuantity, qint64(21200));
    // The number is trimmed, and the 21-byte field is padded with zero bytes.
    QCOMPARE(QByteArray(f.params.config->machineNumber, 21), QByteArray("A-17").leftJustified(21, '\0'));
    f.page.load(&f.params);
    QCOMPARE(f.page.tradeRulesBox->maxPriceEdit->text(), QStringLiteral("123.45"));
    QCOMPARE(f.page.tradeRulesBox->maxQuantityEdit->text(), QStringLiteral("2.12"));
    QCOMPARE(f.page.vendingNumberEdit->text(), QStringLiteral("A-17"));

    // An empty number clears the field.
    f.page.vendingNumberEdit->clear();
    f.page.store(&f.params);
    QCOMPARE(QByteArray(f.params.config->machineNumber, 21), QByteArray(21, '\0'));
    IssueWidget issues;
    // On a page with valid values checkStorable returns true and adds nothing to the list.
    QVERIFY(f.page.checkStorable(&issues));
    QCOMPARE(issues.list->count(), 0);

    // A limit that is no number, or too large for the device, is a critical issue naming
    // its field, and nothing is stored from it: the user is not shown an empty field while
    // the device keeps another limit.
    TradeRulesBox& box = *f.page.tradeRulesBox;
    // Each case gives a field, its bad text, the member it would fill and the one issue expected.
    // Twenty nines lie beyond the qint64 range.
    const struct {
        QLineEdit* edit;
        QString text;
        qint64* member;
        QString issue;
    } cases[] = {
        {box.maxPriceEdit, QString(), &f.params.config->maxPrice, "Макс. цена содержит некорректное значение"},
        {box.maxDepositEdit, "abc", &f.params.config->maxDeposit, "Макс. депозит содержит некорректное значение"},
        {box.maxQuantityEdit, "99999999999999999999", &f.params.config->maxQuantity,
         "Макс. кол-во содержит некорректное значение"},
    };
    // Each case first saves the field's good text and the stored value. It puts the good text back
    // at the end, so the next case starts from a valid page.
    for (const auto& c : cases) {
        const QString good = c.edit->text();
        const qint64 before = *c.member;
        c.edit->setText(c.text);
        issues.list->clear();
        f.page.validate(&issues, ValidationContext());
        QCOMPARE(issueTexts(issues), QStringList{c.issue});
        QCOMPARE(issues.issueCount(3), 1);
        issues.list->clear();
        // checkStorable reports the same issue and returns false, so a store can be refused before
        // it runs.
        QVERIFY(!f.page.checkStorable(&issues));
        QCOMPARE(issueTexts(issues), QStringList{c.issue});
        // store still runs here, and the member keeps its earlier value.
        f.page.store(&f.params);
        QCOMPARE(*c.member, before);
        c.edit->setText(good);
    }
}

void TestConfigPages::generalWeightPrefix_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("stored"); // -1: refused, the loaded prefix stays
    // An empty text and 0 both store 0.
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("0") << "0" << 0;
    QTest::newRow("21") << "21" << 21;
    QTest::newRow("29") << "29" << 29;
    // "2" is the start of a valid value, but only the whole text decides. 20 and 30 lie just
    // outside 21 to 29.
    QTest::newRow("unfinished 2") << "2" << -1;
    QTest::newRow("20") << "20" << -1;
    QTest::newRow("30") << "30" << -1;
    // 255 fits a byte field yet is out of range.
    QTest::newRow("a stored 255") << "255" << -1;
}

// The weight prefix is empty or 0 (no weighted barcodes) or 21 to 29; any other text, such
// as an unfinished "2" the editor lets through while typing, is a critical issue naming the
// field, and nothing is stored from it.
void TestConfigPages::generalWeightPrefix()
{
    QFETCH(QString, text);
    QFETCH(int, stored);
    Fixture<ConfigTab53> f(65);
    // The loaded prefix 27 differs from every row's text, so a refused row shows up as 27 staying.
    f.params.config->weightPrefix = 27;
    f.page.load(&f.params);
    f.page.scannerBox->weightPrefixEdit->setText(text);
    const QStringList issue{QString::fromUtf8("Префикс вес.товара содержит некорректное значение")};
    IssueWidget issues;
    f.page.validate(&issues, ValidationContext());
    // Accepted texts raise no issue; refused ones raise exactly this one issue, at level 3.
    QCOMPARE(issueTexts(issues), stored < 0 ? issue : QStringList());
    QCOMPARE(issues.issueCount(3), stored < 0 ? 1 : 0);
    if (stored < 0) {
        // The issue brings the peripheral half of the page forward, where the field is.
        QCOMPARE(f.page.pageStack->currentWidget(), f.page.tradePage);
        // Calling show() on the issue item switches pageStack from the trade half to the
        // peripheral half.
        static_cast<IssueItem*>(issues.list->item(0))->show();
        QCOMPARE(f.page.pageStack->currentWidget(), f.page.peripheralPage);
    }
    issues.list->clear();
    // checkStorable agrees with validate: it returns true for accepted texts and false for refused
    // ones.
    QCOMPARE(f.page.checkStorable(&issues), stored >= 0);
    f.page.store(&f.params);
    QCOMPARE(int(f.params.config->weightPrefix), stored < 0 ? 27 : stored);
}

void TestConfigPages::generalBufferedInputKeptByModel_data()
{
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("country");
    QTest::addColumn<bool>("kept");
    // Minor 54 and minor 60 for country 1 lack the switch; minors 56, 61 and 65 for country 0 have
    // it.
    QTest::newRow("54") << 54 << 0 << false;
    QTest::newRow("56") << 56 << 0 << true;
    QTest::newRow("61") << 61 << 0 << true;
    QTest::newRow("60 Kz") << 60 << 1 << false;
    QTest::newRow("65") << 65 << 0 << true;
}

void TestConfigPages::generalBufferedInputKeptByModel()
{
    QFETCH(int, minor);
    QFETCH(int, country);
    QFETCH(bool, kept);
    Fixture<ConfigTab53> f(minor, country);
    f.page.load(&f.params);
    // The checkbox exists only where the model keeps the value.
    QCOMPARE(f.page.scannerBox->bufferedInputCheck != nullptr, kept);
    f.page.scannerBox->setBufferedInput(true);
    f.page.store(&f.params);
    // The value is reloaded through a fresh parameter set built from the saved image of the same
    // version, so it must survive the device format, not just the page.
    DeviceParams again(f.v);
    again.load(f.image(), OrganisationTexts());
    f.page.load(&again);
    // Where the model has no switch, the value reads back false even after being set.
    QCOMPARE(f.page.scannerBox->bufferedInput(), kept);
}

void TestConfigPages::markingRowsByModel()
{
    // Minor 64 shows two marking rows, minor 65 shows six.
    MarkingTab v64(3, 64, 120, 0, 0);
    QCOMPARE(rowsOf(v64.markingBox), 2);
    MarkingTab v65(3, 65, 120, 0, 0);
    QCOMPARE(rowsOf(v65.markingBox), 6);
    // From minor 65 the goods form has an excise field and the unit is a code. Minor 57 has no
    // excise field and a text unit, and minor 56 has no unit row.
    QVERIFY(v65.goodsWidget->exciseEdit);
    QVERIFY(v65.goodsWidget->unitIsCode());
    MarkingTab v57(3, 57, 120, 0, 0);
    QVERIFY(!v57.goodsWidget->exciseEdit);
    QVERIFY(v57.goodsWidget->unitIsText());
    MarkingTab v56(3, 56, 120, 0, 0);
    QVERIFY(!v56.goodsWidget->hasUnitRow());
    // Rows in display order.
    const QFormLayout* form = v65.goodsWidget->form;
    QStringList captions;
    for (int r = 0; r < form->rowCount(); ++r)
        captions.append(form->itemAt(r, QFormLayout::LabelRole)->widget()->property("text").toString());
    QCOMPARE(captions, (QStringList{"Наименование:", "Вн.код:", "Штрихкод:", "Отдел:", "Цена:", "Акциз:",
                                    "Ед.измерения:", "Признак:", "Основание:"}));

    // Minor 64 stores the extended switches as 0; minor 65 shows the unit, 41 by default.
    Fixture<MarkingTab> f64(64);
    // On minor 64, 0x1F is stored as 0x03: the two shown switches keep bits 0 and 1, and the rest
    // are written as 0.
    f64.params.config->markingFlags = 0x1F;
    f64.page.load(&f64.params);
    f64.page.store(&f64.params);
    QCOMPARE(int(f64.params.config->markingFlags), 0x03);
    Fixture<MarkingTab> f65(65);
    f65.page.load(&f65.params);
    // Minor 65 loads unit 41 from the default parameters.
    QCOMPARE(f65.page.markingBox->measuredUnit(), 41);
    // Starting from the loaded switches, turning on the query gives markingFlags 0x08. A negative
    // unit is stored as 255.
    f65.page.markingBox->setQueryCz(true);
    f65.page.markingBox->setMeasuredUnit(-5);
    f65.page.store(&f65.params);
    QCOMPARE(int(f65.params.config->markingFlags), 0x08);
    QCOMPARE(int(f65.params.config->measuredUnit), 255);
}

void TestConfigPages::markingTemplateRoundTrip()
{
    Fixture<MarkingTab> f(64);
    // The name goes into record 2, which the goods record below refers to as department 3, since
    // department numbers count from 1.
    toDeviceText(f.params.departments->departments[2].conv, QString::fromUtf8("Молоко"),
                 f.params.departments->departments[2].deptName, 12);
    // g refers into params, so each store below shows up in it directly.
    DevGoods& g = *f.params.marking->goods;
    g.goodsNumber = 7;
    g.dept = 3;
    g.attribute = 2;
    g.attributeExt = 1;
    g.setBarcode(GoodEan13);
    // The excise field is filled from the amount, 1.5.
    g.setPrice(12.34);
    g.setAmount(1.5);
    g.unitCode = 11;
    toDeviceText(g.conv, QString::fromUtf8("Сыр"), g.goodsName, 84);
    toDeviceText(g.conv, QStringLiteral("123"), g.code, 5);
    f.page.load(&f.params);
    GoodsWidget& w = *f.page.goodsWidget;
    QCOMPARE(w.deptCombo->currentText(), QString::fromUtf8("Молоко"));
    QCOMPARE(w.subjectCombo->currentText(), QString::fromUtf8("ПОДАКЦИЗНЫЙ ТОВАР"));
    QCOMPARE(w.basisCombo->currentText(), QString::fromUtf8("Маркировка"));
    QCOMPARE(w.priceEdit->text(), QStringLiteral("12.34"));
    QCOMPARE(w.exciseEdit->text(), QStringLiteral("1.50"));
    QCOMPARE(w.barcodeEdit->text(), QString::fromLatin1(GoodEan13));
    QCOMPARE(w.unitCode(), 11);

    const QByteArray before = f.image();
    // store sets goodsNumber to 0. Once 7 is put back the image equals the earlier one, so store
    // wrote every other field back unchanged.
    f.page.store(&f.params);
    QCOMPARE(int(g.goodsNumber), 0);
    g.goodsNumber = 7;
    QCOMPARE(f.image(), before);

    // An empty barcode goes in packed form, as the goods table keeps it.
    w.barcodeEdit->clear();
    f.page.store(&f.params);
    // Seven bytes of 0xFF are the packed empty barcode, and barcode() reads them back as empty.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(g.barcodeBcd), 7), QByteArray(7, char(0xFF)));
    QCOMPARE(g.barcode(), QByteArray());
    // The valid barcode is stored again so the next block starts from it.
    w.barcodeEdit->setText(QString::fromLatin1(GoodEan13));
    f.page.store(&f.params);

    // A barcode that is not digits is not packed; the stored one stays.
    w.barcodeEdit->setText(QStringLiteral("12A"));
    // The other fields in the same store still go through: price 7,5 becomes 75000 in 1/10000
    // units, and a cleared unit choice is stored as 255.
    w.priceEdit->setText(QStringLiteral("7,5"));
    w.unitCombo->setCurrentIndex(-1);
    f.page.store(&f.params);
    QCOMPARE(g.barcode(), QByteArray(GoodEan13));
    QCOMPARE(g.price, qint64(75000));
    QCOMPARE(int(g.unitCode), 255);
}

void TestConfigPages::markingValidateAndRepair()
{
    Fixture<MarkingTab> f(64);
    DevGoods& g = *f.params.marking->goods;
    // Department 0 and attribute 0 are both out of range and raise the last two issues.
    g.dept = 0;
    g.attribute = 0;
    f.page.load(&f.params);
    IssueWidget issues;
    f.page.validate(&issues, ValidationContext());
    // The empty name and code come first, in form order.
    QCOMPARE(issueTexts(issues),
             (QStringList{QString::fromUtf8("Наименование не задано"), QString::fromUtf8("Внутренний код не задан"),
                          QString::fromUtf8("Некорректный номер отдела"),
                          QString::fromUtf8("Некорректный признак товара")}));
    // Repair fills in the name, code, price, subject and basis but leaves the department alone, so
    // the department issue remains.
    f.page.repair(ValidationContext());
    issues.list->clear();
    f.page.validate(&issues, ValidationContext());
    QCOMPARE(issueTexts(issues), QStringList{QString::fromUtf8("Некорректный номер отдела")});
    GoodsWidget& w = *f.page.goodsWidget;
    QCOMPARE(w.codeEdit->text(), QStringLiteral("99999"));
    QCOMPARE(w.nameEdit->text(), QString::fromUtf8("Маркированный товар"));
    QCOMPARE(w.priceEdit->text(), QStringLiteral("0.00"));
    QCOMPARE(w.subjectCombo->currentIndex(), 1);
    QCOMPARE(w.basisCode(), 1);

    // Names that speak of marking survive repair, in any letter case.
    for (const char* name : {"маркированный сыр", "МАРКА"}) {
        w.nameEdit->setText(QString::fromUtf8(name));
        w.barcodeEdit->setText(QString::fromLatin1(GoodEan13));
        w.subjectCombo->setCurrentIndex(2);
        f.page.repair(ValidationContext());
        QCOMPARE(w.nameEdit->text(), QString::fromUtf8(name));
        QCOMPARE(w.barcodeEdit->text(), QString());
        QCOMPARE(w.subjectCombo->currentIndex(), 2);
    }
    // A name without the marking word is replaced by the default name.
    w.nameEdit->setText(QStringLiteral("Cheese"));
    f.page.repair(ValidationContext());
    QCOMPARE(w.nameEdit->text(), QString::fromUtf8("Маркированный товар"));
}

void TestConfigPages::markingTextsThatCannotBeStored_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("issue");
    // Each row names the field, the text put into it and the one issue expected.
    QTest::newRow("empty price") << "price"
                                 << ""
                                 << "Цена содержит некорректное значение";
    QTest::newRow("price no number") << "price"
                                     << "12a"
                                     << "Цена содержит некорректное значение";
    QTest::newRow("price too large") << "price"
                                     << "99999999999999999999"
                                     << "Цена содержит некорректное значение";
    QTest::newRow("empty excise") << "excise"
                                  << ""
                                  << "Акциз содержит некорректное значение";
    // The excise field of this record holds at most 42949672.95.
    QTest::newRow("excise too large") << "excise"
                                      << "50000000"
                                      << "Акциз содержит некорректное значение";
    // Fifteen digits are more than the 7 packed bytes hold at two digits per byte.
    QTest::newRow("barcode of 15 digits") << "barcode"
                                          << "400638133393112"
                                          << "Штрихкод содержит некорректное значение";
    QTest::newRow("barcode with a letter") << "barcode"
                                           << "40063813339A1"
                                           << "Штрихкод содержит некорректное значение";
}

void TestConfigPages::markingTextsThatCannotBeStored()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, issue);
    // A valid record is loaded first, and it passes both validate and checkStorable.
    Fixture<MarkingTab> f(64);
    DevGoods& g = *f.params.marking->goods;
    g.setBarcode(GoodEan13);
    g.setPrice(12.34);
    g.setAmount(1.5);
    toDeviceText(g.conv, QString::fromUtf8("Маркированный сыр"), g.goodsName, 84);
    toDeviceText(g.conv, QStringLiteral("123"), g.code, 5);
    f.page.load(&f.params);
    GoodsWidget& w = *f.page.goodsWidget;
    IssueWidget issues;
    f.page.validate(&issues, ValidationContext());
    QCOMPARE(issues.list->count(), 0);
    QVERIFY(f.page.checkStorable(&issues));

    // Maps the row's field name to its editor; any name other than price or excise picks the
    // barcode.
    QLineEdit* edit = field == "price" ? w.priceEdit : field == "excise" ? w.exciseEdit : w.barcodeEdit;
    edit->setText(text);
    // Nothing is stored from the text: no barcode cut to what fits.
    const QByteArray before = f.image();
    f.page.store(&f.params);
    QCOMPARE(g.barcode(), QByteArray(GoodEan13));
    // Price 12.34 stays stored as 123400, and the whole image is unchanged.
    QCOMPARE(g.price, qint64(123400));
    QCOMPARE(g.amount(), 1.5);
    QCOMPARE(f.image(), before);
    // And the page says so, on the way to the device and before any store: the old value
    // is not passed off as the one shown.
    f.page.validate(&issues, ValidationContext());
    QCOMPARE(issueTexts(issues), QStringList{issue});
    QCOMPARE(issues.issueCount(3), 1);
    issues.list->clear();
    QVERIFY(!f.page.checkStorable(&issues));
    QCOMPARE(issueTexts(issues), QStringList{issue});
}

void TestConfigPages::markingOldBuildSubKinds()
{
    // Minor 59 at build 70 lists 25 bases for subject 15.
    Fixture<MarkingTab> f(59, 0, 70);
    GoodsWidget& w = *f.page.goodsWidget;
    QCOMPARE(w.subjectKinds15.size(), 25);
    // Choosing subject 15 fills the basis combo with those 25 bases. The basis code is the index
    // plus one, so index 24 gives 25.
    w.subjectCombo->setCurrentIndex(15);
    QCOMPARE(w.basisCombo->count(), 25);
    w.basisCombo->setCurrentIndex(24);
    QCOMPARE(w.basisCode(), 25);
    // Subject 16 has six bases whose codes continue after the 25 of subject 15, so index 0 is
    // stored as attributeExt 26.
    w.subjectCombo->setCurrentIndex(16);
    QCOMPARE(w.basisCombo->count(), 6);
    w.basisCombo->setCurrentIndex(0);
    f.page.store(&f.params);
    QCOMPARE(int(f.params.marking->goods->attribute), 16);
    QCOMPARE(int(f.params.marking->goods->attributeExt), 26);
    // Loading maps 26 back to index 0 under subject 16.
    f.page.load(&f.params);
    QCOMPARE(w.basisCombo->currentIndex(), 0);
    // Subject 3 has no bases, and an empty basis combo gives code 0.
    w.subjectCombo->setCurrentIndex(3);
    QCOMPARE(w.basisCombo->count(), 0);
    QCOMPARE(w.basisCode(), 0);
}

void TestConfigPages::markingUnits()
{
    // A unit typed as text is kept as at most 3 bytes.
    Fixture<MarkingTab> f57(57);
    // Minor 57 keeps the unit as text, with code 255.
    f57.page.load(&f57.params);
    f57.page.goodsWidget->unitCombo->setEditText(QString::fromUtf8("кг."));
    f57.page.store(&f57.params);
    QCOMPARE(fromDeviceText(nullptr, f57.params.marking->goods->unit, 3), QString::fromUtf8("кг."));
    QCOMPARE(int(f57.params.marking->goods->unitCode), 255);
    // After a reload the text shows, and unitCode() is -1 for no code.
    f57.page.load(&f57.params);
    QCOMPARE(f57.page.goodsWidget->unitText(), QString::fromUtf8("кг."));
    QCOMPARE(f57.page.goodsWidget->unitCode(), -1);
    // A stored text that is no unit of the list is added and chosen, ignoring letter case.
    f57.page.goodsWidget->setUnitText(QStringLiteral("ABC"));
    QCOMPARE(f57.page.goodsWidget->unitText(), QStringLiteral("ABC"));
    const int count = f57.page.goodsWidget->unitCombo->count();
    // The same text in another letter case matches the added entry, so the count does not grow.
    f57.page.goodsWidget->setUnitText(QStringLiteral("abc"));
    QCOMPARE(f57.page.goodsWidget->unitCombo->count(), count);

    // From minor 64 the unit is a code; no text is written.
    Fixture<MarkingTab> f64(64);
    // Minor 64 stores the code, and the 3-byte text field stays all zero.
    f64.page.load(&f64.params);
    f64.page.goodsWidget->setUnitCode(41);
    f64.page.store(&f64.params);
    QCOMPARE(int(f64.params.marking->goods->unitCode), 41);
    QCOMPARE(QByteArray(f64.params.marking->goods->unit, 3), QByteArray(3, '\0'));
}

void TestConfigPages::usersHiddenAndDefaultCashier()
{
    Fixture<UserTab53> f(64);
    IssueWidget issues;
    // Flag 0x08 on record 0 hides it, leaving 15 of the 16 records in the table and the combo. The
    // combo therefore starts with record 2's name.
    f.params.users->users[0].flags |= 0x08;
    // A default cashier of 0 selects nothing.
    f.params.config->defaultCashier = 0;
    f.page.load(&f.params);
    QCOMPARE(f.page.model->rowCount(), 15);
    QCOMPARE(f.page.defaultCashierCombo->count(), 15);
    QCOMPARE(f.page.defaultCashierCombo->itemText(0), QString::fromUtf8("Кассир 2"));
    QCOMPARE(f.page.defaultCashierCombo->currentIndex(), -1);
    f.page.validate(&issues, ValidationContext());
    QCOMPARE(issueTexts(issues), QStringList{QString::fromUtf8("Не установлен кассир по умолчанию")});

    // Repair picks the first listed user, and the byte is its place in the list: 1, although
    // the hidden first record comes before it.
    f.page.repair(ValidationContext());
    f.page.store(&f.params);
    QCOMPARE(int(f.params.config->defaultCashier), 1);
    // Reloading the stored 1 selects entry 0 again.
    f.page.load(&f.params);
    QCOMPARE(f.page.defaultCashierCombo->currentIndex(), 0);
    QCOMPARE(f.page.defaultCashierCombo->currentText(), QString::fromUtf8("Кассир 2"));

    // The stored default counts the listed users only: with the first record hidden, 15 is
    // the 15th entry of the combo, "Админ. 2" (record 16), and goes back as 15.
    f.params.config->defaultCashier = 15;
    f.page.load(&f.params);
    QCOMPARE(f.page.defaultCashierCombo->currentText(), QString::fromUtf8("Админ. 2"));
    f.page.store(&f.params);
    QCOMPARE(int(f.params.config->defaultCashier), 15);
    // The default cashier is inactive: a warning on the table.
    f.page.model->setData(f.page.model->index(14, UserTableModel53::Active), false);
    issues.list->clear();
    f.page.validate(&issues, ValidationContext());
    QCOMPARE(issueTexts(issues), QStringList{QString::fromUtf8("Пользователь по умолчанию (Админ. 2) не активен")});
    QCOMPARE(issues.issueCount(2), 1);
    // A number beyond the listed users chooses none.
    f.params.config->defaultCashier = 16;
    f.page.load(&f.params);
    QCOMPARE(f.page.defaultCashierCombo->currentIndex(), -1);
}

void TestConfigPages::usersPasswordNeverShown()
{
    Fixture<UserTab53> f(65);
    f.page.load(&f.params);
    QTableView* view = f.page.view;
    // The view needs a size so that edit() can open an editor inside it.
    view->resize(800, 600);
    const QModelIndex cell = f.page.model->index(0, UserTableModel53::Password);
    // The model returns only the mask for a password, both before and after editing.
    QCOMPARE(cell.data().toString(), UserTableModel53::passwordMask());
    view->edit(cell);
    auto* editor = view->findChild<QLineEdit*>();
    QVERIFY(editor);
    QCOMPARE(editor->echoMode(), QLineEdit::Password);
    QCOMPARE(editor->maxLength(), 6);
    // Blanks are kept: the six stored bytes are the five typed ones plus a zero byte, unlike
    // names, which are trimmed.
    editor->setText(QStringLiteral(" 9 9 "));
    QAbstractItemDelegate* delegate = view->itemDelegateForColumn(UserTableModel53::Password);
    // setModelData is called directly to commit the editor's text as the view would.
    delegate->setModelData(editor, f.page.model, cell);
    f.page.store(&f.params);
    QCOMPARE(QByteArray(f.params.users->users[0].password, 6), QByteArray(" 9 9 \0", 6));
    QCOMPARE(cell.data().toString(), UserTableModel53::passwordMask());
}

void TestConfigPages::usersEditors()
{
    Fixture<UserTab53> f(64);
    f.page.load(&f.params);
    QTableView* view = f.page.view;
    view->resize(800, 600);
    // The cells show the names the model gives, through their editors' delegates too.
    auto shown = [view](const QModelIndex& index) {
        auto* delegate = static_cast<QStyledItemDelegate*>(view->itemDelegateForColumn(index.column()));
        return delegate->displayText(index.data(), QLocale());
    };
    QCOMPARE(shown(f.page.model->index(0, UserTableModel53::Position)), QString::fromUtf8("Кассир"));
    QCOMPARE(shown(f.page.model->index(0, UserTableModel53::Password)), UserTableModel53::passwordMask());

    // The rights column opens no editor.
    QTest::ignoreMessage(QtWarningMsg, "edit: editing failed");
    view->edit(f.page.model->index(0, UserTableModel53::Role));
    QVERIFY(!view->findChild<QLineEdit*>());
    QVERIFY(!view->findChild<QComboBox*>());
    // A malformed code is not written by its editor.
    const QModelIndex code = f.page.model->index(1, UserTableModel53::Code);
    const QString old = code.data().toString();
    view->edit(code);
    auto* editor = view->findChild<QLineEdit*>();
    QVERIFY(editor);
    // BadEan13 is a malformed code; the delegate refuses it, and the cell keeps its old text.
    editor->setText(QString::fromLatin1(BadEan13));
    view->itemDelegateForColumn(UserTableModel53::Code)->setModelData(editor, f.page.model, code);
    QCOMPARE(code.data().toString(), old);
    // A second load installs fresh editors and drops the old ones.
    QPointer<QAbstractItemDelegate> first = view->itemDelegateForColumn(UserTableModel53::Name);
    f.page.load(&f.params);
    QVERIFY(view->itemDelegateForColumn(UserTableModel53::Name) != first || first.isNull());
    // Six delegates remain as direct children after two loads, so the delegates from the first
    // load do not pile up.
    QCOMPARE(f.page.findChildren<QAbstractItemDelegate*>(QString(), Qt::FindDirectChildrenOnly).size(), 6);
    // Names are stored trimmed.
    f.page.model->setData(f.page.model->index(0, UserTableModel53::Name), QStringLiteral("  Ann  "));
    f.page.store(&f.params);
    // The name is stored trimmed and padded with zero bytes to 14.
    QCOMPARE(QByteArray(f.params.users->users[0].shortName, 14), QByteArray("Ann").leftJustified(14, '\0'));
}

void TestConfigPages::usersColumnWidthsKept()
{
    {
        // The block ends this page's life before the settings are read, and the widths have been
        // saved by then.
        UserTab53 page(3, 64, 120, 0, 0);
        page.view->setColumnWidth(0, 77);
        page.view->setColumnWidth(4, 210);
    }
    // The widths are kept as a ';'-separated list under user-table/columns-width, with column 0
    // first.
    QVERIFY(UserTableSettings::columnsWidth().startsWith(QStringLiteral("77;")));
    QSettings settings;
    QVERIFY(settings.value(QStringLiteral("user-table/columns-width")).toString().contains(QStringLiteral(";210;")));
    // A new page reads the saved widths back.
    UserTab53 again(3, 64, 120, 0, 0);
    QCOMPARE(again.view->columnWidth(0), 77);
    QCOMPARE(again.view->columnWidth(4), 210);
    // A load does not lose them.
    DeviceParams params(version(64, 0));
    // Loading parameters does not reset them.
    again.load(&params);
    QCOMPARE(again.view->columnWidth(4), 210);
}

void TestConfigPages::deptDefaultAndCount()
{
    Fixture<DeptTab> f(64);
    f.params.config->departmentCount = 3;
    f.params.config->defaultDepartment = 0;
    f.page.load(&f.params);
    QCOMPARE(f.page.deptCountSpin->value(), 3);
    // With a count of 3, only entries 0 to 2 are selectable.
    QVERIFY(itemEnabled(f.page.defaultDeptCombo, 2));
    QVERIFY(!itemEnabled(f.page.defaultDeptCombo, 3));
    QCOMPARE(f.page.defaultDeptCombo->currentIndex(), -1);
    IssueWidget issues;
    f.page.validate(&issues, ValidationContext());
    QCOMPARE(issueTexts(issues), QStringList{QString::fromUtf8("Не установлен отдел по умолчанию")});
    f.page.repair(ValidationContext());
    // Repair picks entry 0.
    QCOMPARE(f.page.defaultDeptCombo->currentIndex(), 0);

    // Loading the same count again still limits the list (no value change, no signal).
    DeviceParams other(f.v);
    other.config->departmentCount = 3;
    other.config->defaultDepartment = 2;
    f.page.load(&other);
    QVERIFY(!itemEnabled(f.page.defaultDeptCombo, 3));
    // A stored default of 2 selects entry 1, since the stored value counts from 1.
    QCOMPARE(f.page.defaultDeptCombo->currentIndex(), 1);
    // Lowering the count below the default selects the first department.
    f.page.deptCountSpin->setValue(1);
    QCOMPARE(f.page.defaultDeptCombo->currentIndex(), 0);
    f.page.store(&other);
    // Both the count and the default are stored as 1.
    QCOMPARE(int(other.config->departmentCount), 1);
    QCOMPARE(int(other.config->defaultDepartment), 1);
}

void TestConfigPages::deptContextMenu()
{
    Fixture<DeptTab> f(64);
    // Department 0 has VAT 0 and tax 0; department 1 gets tax 4.
    f.params.departments->departments[0].vat = 0;
    f.params.departments->departments[1].taxSystem = 4;
    f.page.load(&f.params);
    f.page.resize(600, 800);
    QTableView* view = f.page.view;
    // Maps a cell to the centre of its rectangle, the point a right click would use.
    auto point = [view](int row, int column) { return view->visualRect(view->model()->index(row, column)).center(); };
    // A tax of 0 gives no menu; the name column neither.
    QVERIFY(!f.page.createContextMenu(point(0, 2)));
    QVERIFY(!f.page.createContextMenu(point(0, 0)));
    // The rate column shows the model's rate names.
    auto* vatDelegate = static_cast<QStyledItemDelegate*>(view->itemDelegateForColumn(1));
    const QModelIndex vatCell = f.page.model->index(1, 1);
    f.page.model->setData(vatCell, 1);
    // Rate 1 is shown under the model's name for it.
    QCOMPARE(vatDelegate->displayText(vatCell.data(), QLocale()), QString::fromUtf8("Без НДС"));

    // VAT 0: a menu with an empty rate name that sets all 16 rows.
    std::unique_ptr<QMenu> vat(f.page.createContextMenu(point(0, 1)));
    QVERIFY(vat);
    QCOMPARE(vat->actions().first()->text(), QString::fromUtf8("Установить НДС <> для всех отделов"));
    // Triggering the first action gives every department row 0's VAT, 0.
    vat->actions().first()->trigger();
    for (const DeptItem& d : f.page.model->departments())
        QCOMPARE(d.vat, 0);
    // Row 1's tax, 4, gives a menu that sets it on all 16 departments, and store carries it into
    // every device record.
    std::unique_ptr<QMenu> tax(f.page.createContextMenu(point(1, 2)));
    QVERIFY(tax);
    QCOMPARE(tax->actions().first()->text(), QString::fromUtf8("Установить СНО <4> для всех отделов"));
    tax->actions().first()->trigger();
    f.page.store(&f.params);
    for (const DevDepartment& d : f.params.departments->departments)
        QCOMPARE(int(d.taxSystem), 4);
}

void TestConfigPages::deptRepairTaxes()
{
    Fixture<DeptTab> f(64);
    RegistrationData reg;
    // The registered tax bits 0x06 stand for systems 2 and 4.
    reg.taxcode = 0x06;
    f.params.setRegistration(QStringLiteral("0000000001"), reg);
    f.params.departments->departments[0].taxSystem = 0;
    f.params.departments->departments[1].taxSystem = 1;
    f.params.departments->departments[2].taxSystem = 4;
    // Departments 0, 1 and 3 hold 0, 1 and 8, none of them registered. Department 2 holds 4 and
    // the rest hold 2, both registered, which makes three critical issues.
    f.params.departments->departments[3].taxSystem = 8;
    for (int i = 4; i < 16; ++i)
        f.params.departments->departments[i].taxSystem = 2;
    f.page.load(&f.params);
    ValidationContext ctx;
    // validate and repair read the registered systems from the context; the last block passes an
    // empty context and nothing is reported.
    ctx.taxSystems = 0x06;
    IssueWidget issues;
    f.page.validate(&issues, ctx);
    QCOMPARE(issues.issueCount(3), 3);
    // Repair moves each unregistered tax to 2, the lowest registered bit, and leaves 4 alone.
    f.page.repair(ctx);
    issues.list->clear();
    f.page.validate(&issues, ctx);
    QCOMPARE(issues.issueCount(3), 0);
    f.page.store(&f.params);
    QCOMPARE(int(f.params.departments->departments[0].taxSystem), 2);
    QCOMPARE(int(f.params.departments->departments[1].taxSystem), 2);
    QCOMPARE(int(f.params.departments->departments[2].taxSystem), 4);
    QCOMPARE(int(f.params.departments->departments[3].taxSystem), 2);
    // The tax editor offers the registered systems only.
    QTableView* view = f.page.view;
    view->resize(600, 800);
    // The tax editor offers "not set" plus the two registered systems.
    view->edit(f.page.model->index(0, 2));
    auto* combo = view->findChild<QComboBox*>();
    QVERIFY(combo);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered.append(combo->itemText(i));
    QCOMPARE(offered, (QStringList{QString::fromUtf8("НЕ УСТАНОВЛЕНО"), QString::fromUtf8("УСН доход"),
                                   QString::fromUtf8("УСН доход-расход")}));

    // Without registered systems nothing is reported or repaired.
    f.params.departments->departments[0].taxSystem = 32;
    f.page.load(&f.params);
    issues.list->clear();
    f.page.validate(&issues, ValidationContext());
    f.page.repair(ValidationContext());
    QCOMPARE(issues.issueCount(3), 0);
    QCOMPARE(f.page.model->departments().at(0).tax, 32);
}

void TestConfigPages::deptColumnWidthsKept()
{
    {
        DeptTab page(3, 64, 120, 0, 0);
        page.view->setColumnWidth(1, 155);
    }
    // As with users, the width outlives the page; DeptTableSettings keeps it in a ';'-separated
    // list, column 1 second.
    QCOMPARE(DeptTableSettings::columnsWidth().split(';').value(1), QStringLiteral("155"));
    DeptTab again(3, 64, 120, 0, 0);
    QCOMPARE(again.view->columnWidth(1), 155);
}

void TestConfigPages::positions()
{
    Fixture<PositionTab> f(60);
    f.page.load(&f.params);
    // Minor 60 loads the default position names.
    QCOMPARE(f.page.model->names(), defaultPositionNames());
    QListView* view = f.page.view;
    view->resize(300, 400);
    // Only blanks: the editor writes nothing, the old name stays.
    const QModelIndex first = f.page.model->index(0);
    view->edit(first);
    auto* editor = view->findChild<QLineEdit*>();
    QVERIFY(editor);
    // The editor takes at most 16 characters.
    QCOMPARE(editor->maxLength(), 16);
    editor->setText(QStringLiteral("   "));
    view->itemDelegate()->setModelData(editor, f.page.model, first);
    // Committing only blanks writes nothing, so the first name stays as it was.
    QCOMPARE(first.data().toString(), QString::fromUtf8("Кассир"));
    // Blanks around a name stay in the list and go on store; a long name is cut to 16 bytes.
    f.page.model->setData(first, QStringLiteral("  Boss  "));
    f.page.model->setData(f.page.model->index(1), QString::fromUtf8("Старший кассир смены"));
    f.page.store(&f.params);
    QCOMPARE(f.params.positions->name(0), QStringLiteral("Boss"));
    // 16 characters are kept from a name of 20.
    QCOMPARE(f.params.positions->name(1), QString::fromUtf8("Старший кассир с"));
    IssueWidget issues;
    f.page.validate(&issues, ValidationContext());
    // Trimmed and cut names raise no issue.
    QCOMPARE(issues.list->count(), 0);
}

VELMORA_TEST_GUI_MAIN(TestConfigPages)
#include "tst_configpages.moc"
