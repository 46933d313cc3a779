/*
 * Edits the general settings block. The constructor lays out two pages, trade and peripheral, in a
 * stacked widget with a button on each that switches to the other. loadPage copies the block into
 * the controls and rebuilds the model-dependent boxes before setting them. storePage writes the
 * controls back, and validate, checkStorable and repair check and mend them. The sale and purchase
 * check boxes are kept so that at least one stays on, and the main-mode combo offers only the
 * enabled modes.
 */
#include "configtab53.h"

#include "amounttext.h"
#include "cfgpaymentbox.h"
#include "cfgprintbox.h"
#include "cfgprinterbox.h"
#include "model/deviceparams.h"
#include "scannerwidget.h"
#include "traderulesbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStandardItemModel>

namespace {

// Combo row indexes of the main trade mode; the block stores them as index plus one in the high
// nibble.
enum Mode { Sale = 0, Purchase = 1 };

// Greys out one combo row. It does nothing when the combo's model is not a QStandardItemModel,
// which is the default QComboBox model.
void setItemEnabled(QComboBox* combo, int row, bool enabled)
{
    if (auto* model = qobject_cast<QStandardItemModel*>(combo->model()))
        if (QStandardItem* item = model->item(row))
            item->setEnabled(enabled);
}

// Creates a titled group and hands its form layout back through the reference, so the caller can
// add rows to it.
QGroupBox* formGroup(const QString& title, QWidget* parent, QFormLayout*& form)
{
    auto* group = new QGroupBox(title, parent);
    form = new QFormLayout(group);
    return group;
}

// A spin box for small ranges, kept narrow so the form does not stretch it.
QSpinBox* narrowSpin(int minimum, int maximum, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setRange(minimum, maximum);
    spin->setMaximumWidth(48);
    return spin;
}

// A limit text into its block member; a text that is not a number leaves the member as
// it was loaded rather than writing a made-up limit (checkStorable reports such a text).
void storeAmount(const QString& text, qint64& member)
{
    qint64 v = 0;
    if (amountFromText(text, v))
        member = v;
}

} // namespace

ConfigTab53::ConfigTab53(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : DeviceWidget(major, minor, build, country, ffdVersion, parent)
{
    // The child boxes take the identity from this widget's config, not from the constructor
    // arguments.
    const BomConfig& c = *config;
    // Page 0 is trade and page 1 is peripheral; the trade page shows first because it is added
    // first.
    pageStack = new QStackedWidget(this);
    tradePage = new QWidget(pageStack);
    peripheralPage = new QWidget(pageStack);
    pageStack->addWidget(tradePage);
    pageStack->addWidget(peripheralPage);
    tradeRulesBox = new TradeRulesBox(c.major, c.minor, c.build, c.country, c.ffdVersion, tradePage);
    scannerBox = new ScannerWidget(c.major, c.minor, c.build, c.country, c.ffdVersion, peripheralPage);

    // Each formGroup call reassigns form, so a group's rows must be added before the next group is
    // made.
    QFormLayout* form = nullptr;
    QGroupBox* keyboardGroup = formGroup(QString::fromUtf8("Клавиатура"), peripheralPage, form);
    sensitivitySpin = narrowSpin(1, 4, keyboardGroup);
    keySoundCheck = new QCheckBox(keyboardGroup);
    form->addRow(QString::fromUtf8("Чувствительность:"), sensitivitySpin);
    form->addRow(QString::fromUtf8("Звук клавиш:"), keySoundCheck);

    QGroupBox* displayGroup = formGroup(QString::fromUtf8("Дисплей"), peripheralPage, form);
    powerOffSpin = narrowSpin(0, 99, displayGroup);
    powerOffSpin->setSuffix(QString::fromUtf8(" с"));
    displayModeCombo = new QComboBox(displayGroup);
    // The display mode is stored as combo index plus one, so block values 1 to 3 map to these
    // three items.
    displayModeCombo->addItems({QString::fromUtf8("Дата"), QString::fromUtf8("Заряд"), QString::fromUtf8("Комбо")});
    form->addRow(QString::fromUtf8("Таймер выключения:"), powerOffSpin);
    form->addRow(QString::fromUtf8("Режим индикации:"), displayModeCombo);

    printerBox = new CfgPrinterBox(c.major, c.minor, c.build, c.country, c.ffdVersion, peripheralPage);
    // The print and payment boxes sit on the trade page, while the printer and scanner boxes sit
    // on the peripheral page.
    printBox = new CfgPrintBox(c.major, c.minor, c.build, c.country, c.ffdVersion, tradePage);
    QGroupBox* modesGroup = formGroup(QString::fromUtf8("Режимы торговли"), tradePage, form);
    saleModeCheck = new QCheckBox(modesGroup);
    purchaseModeCheck = new QCheckBox(modesGroup);
    mainModeCombo = new QComboBox(modesGroup);
    mainModeCombo->addItems({QString::fromUtf8("Приход"), QString::fromUtf8("Расход")});
    // These are connected before any load, so setting the mode bits in loadPage also runs the rule
    // that keeps one mode on.
    connect(saleModeCheck, &QCheckBox::toggled, this, &ConfigTab53::saleModeChanged);
    connect(purchaseModeCheck, &QCheckBox::toggled, this, &ConfigTab53::purchaseModeChanged);
    form->addRow(QString::fromUtf8("Приход"), saleModeCheck);
    form->addRow(QString::fromUtf8("Расход"), purchaseModeCheck);
    form->addRow(QString::fromUtf8("Осн.режим:"), mainModeCombo);

    paymentBox = new CfgPaymentBox(c.major, c.minor, c.build, c.country, c.ffdVersion, tradePage);
    QGroupBox* vendingGroup = formGroup(QString::fromUtf8("Принтер в автомате"), peripheralPage, form);
    // Keeps the number field at its hint width instead of letting it fill the group.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    vendingNumberEdit = new QLineEdit(vendingGroup);
    vendingNumberEdit->setMaxLength(21);
    form->addRow(QString::fromUtf8("Номер автомата:"), vendingNumberEdit);

    auto* trade = new QGridLayout(tradePage);
    trade->addWidget(paymentBox, 0, 0);
    trade->addWidget(modesGroup, 0, 1);
    trade->addWidget(tradeRulesBox, 0, 2);
    trade->addWidget(printBox, 0, 3);
    trade->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Minimum), 1, 0);
    auto* toPeripheral = new QPushButton(QString::fromUtf8("Конфигурация периферии"), tradePage);
    connect(toPeripheral, &QPushButton::clicked, this, &ConfigTab53::showPeripheralConfig);
    trade->addWidget(toPeripheral, 2, 0, Qt::AlignTop);
    // Row 2 takes the spare height, so the button sits directly under the boxes.
    trade->setRowStretch(2, 1);

    auto* peripheral = new QGridLayout(peripheralPage);
    peripheral->addWidget(keyboardGroup, 0, 0);
    peripheral->addWidget(displayGroup, 0, 1);
    peripheral->addWidget(vendingGroup, 0, 2);
    peripheral->addWidget(printerBox, 1, 0);
    peripheral->addWidget(scannerBox, 1, 1);
    peripheral->addItem(new QSpacerItem(20, 8, QSizePolicy::Minimum, QSizePolicy::Minimum), 2, 0);
    auto* toTrade = new QPushButton(QString::fromUtf8("Конфигурация торговли"), peripheralPage);
    connect(toTrade, &QPushButton::clicked, this, &ConfigTab53::showTradeConfig);
    peripheral->addWidget(toTrade, 3, 0, Qt::AlignTop);
    // The expanding spacer in column 3, together with the stretches below, pushes the groups to
    // the top left.
    peripheral->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Expanding), 3, 3);
    peripheral->setRowStretch(3, 1);
    peripheral->setColumnStretch(3, 1);

    auto* layout = new QGridLayout(this);
    layout->addWidget(pageStack, 0, 0);
}

void ConfigTab53::showPeripheralConfig()
{
    pageStack->setCurrentWidget(peripheralPage);
}

void ConfigTab53::showTradeConfig()
{
    pageStack->setCurrentWidget(tradePage);
}

// Unchecking sale forces purchase on and moves the main mode off sale, so at least one mode stays
// available; purchaseModeChanged mirrors this.
void ConfigTab53::saleModeChanged(bool on)
{
    setItemEnabled(mainModeCombo, Sale, on);
    if (!on) {
        purchaseModeCheck->setChecked(true);
        // For example, with sale turned off and the main mode on Приход (index 0), the combo moves
        // to Расход.
        if (mainModeCombo->currentIndex() == Sale)
            mainModeCombo->setCurrentIndex(Purchase);
    }
}

void ConfigTab53::purchaseModeChanged(bool on)
{
    setItemEnabled(mainModeCombo, Purchase, on);
    if (!on) {
        saleModeCheck->setChecked(true);
        if (mainModeCombo->currentIndex() == Purchase)
            mainModeCombo->setCurrentIndex(Sale);
    }
}

void ConfigTab53::storePage(DeviceParams* params)
{
    DevConfig& b = *params->config;
    // Values are narrowed to the widths of the block's fields; the ranges of the spin boxes keep
    // their values within a byte.
    b.codeSize = quint8(scannerBox->codeSize());
    // A prefix no weighted barcode has is not stored (checkStorable reports it).
    if (scannerBox->weightPrefixStorable())
        b.weightPrefix = quint8(scannerBox->weightPrefix());
    b.bufferedInput = scannerBox->bufferedInput() ? 1 : 0;
    b.displayTimer = quint8(powerOffSpin->value());
    b.printDensity = quint8(printerBox->density());
    storeAmount(tradeRulesBox->maxPriceEdit->text(), b.maxPrice);
    storeAmount(tradeRulesBox->maxDepositEdit->text(), b.maxDeposit);
    storeAmount(tradeRulesBox->maxQuantityEdit->text(), b.maxQuantity);
    b.keySound = keySoundCheck->isChecked() ? 1 : 0;
    b.keyboardSensitivity = quint8(sensitivitySpin->value());
    // Index -1 (no mode chosen) stores 0.
    b.displayMode = quint8(displayModeCombo->currentIndex() + 1);
    b.tradeFlags = tradeRulesBox->flags();
    b.printerFlags = quint8(printerBox->flags());
    b.printMask = quint16(printBox->mask());
    b.paymentKinds = quint8(paymentBox->mask());
    // The main mode goes into the high nibble as index plus one, sale into bit 0 and purchase into
    // bit 1. For example, main Расход with both modes on gives (1+1)<<4 | 3 = 0x23, and no main
    // mode gives a zero nibble.
    quint8 modes = quint8((mainModeCombo->currentIndex() + 1) << 4);
    if (saleModeCheck->isChecked())
        modes |= 1;
    if (purchaseModeCheck->isChecked())
        modes |= 2;
    b.tradeModes = modes;
    // Trimmed before conversion so that surrounding spaces never reach the block.
    toDeviceText(b.conv, vendingNumberEdit->text().trimmed(), b.machineNumber, sizeof b.machineNumber);
}

void ConfigTab53::loadPage(DeviceParams* params)
{
    const DevConfig& b = *params->config;
    const BomConfig& c = *config;
    powerOffSpin->setValue(b.displayTimer);
    // displayMode 1 selects index 0, while 0 asks for index -1, which leaves no item chosen and
    // which validate then reports.
    displayModeCombo->setCurrentIndex(int(b.displayMode) - 1);
    printerBox->setDensity(b.printDensity);
    tradeRulesBox->maxPriceEdit->setText(amountText(b.maxPrice));
    tradeRulesBox->maxDepositEdit->setText(amountText(b.maxDeposit));
    tradeRulesBox->maxQuantityEdit->setText(amountText(b.maxQuantity));
    keySoundCheck->setChecked(b.keySound != 0);
    sensitivitySpin->setValue(b.keyboardSensitivity);

    tradeRulesBox->setFlags(quint32(b.tradeFlags));
    printerBox->setFlags(b.printerFlags);

    // rebuild makes the rows for this model first, because setMask only sets the check boxes that
    // already exist.
    printBox->rebuild(c.major, c.minor, c.build, c.country, c.ffdVersion);
    printBox->setMask(b.printMask);
    paymentBox->rebuild(c.major, c.minor, c.build, c.country, c.ffdVersion);
    paymentBox->setMask(b.paymentKinds);

    // For example, tradeModes 0x23 gives main index 1 and both modes checked; a high nibble of 0
    // leaves no main mode chosen.
    mainModeCombo->setCurrentIndex(int(b.tradeModes >> 4) - 1);
    // Each setChecked may fire a toggled slot, which can check the other box and move the main
    // mode.
    saleModeCheck->setChecked(b.tradeModes & 1);
    purchaseModeCheck->setChecked(b.tradeModes & 2);

    // The scanner box is rebuilt for the model before its prefix, code size and buffered input are
    // set.
    scannerBox->rebuild(c.major, c.minor, c.build, c.country, c.ffdVersion);
    scannerBox->setWeightPrefix(b.weightPrefix);
    scannerBox->setCodeSize(b.codeSize);
    scannerBox->setBufferedInput(b.bufferedInput & 1);

    vendingNumberEdit->setText(fromDeviceText(b.conv, b.machineNumber, sizeof b.machineNumber));

    // This is called directly because toggled does not fire when the state is unchanged. It
    // re-applies the enabled state of the purchase item, and if purchase is off, it turns sale on.
    purchaseModeChanged(purchaseModeCheck->isChecked());
}

// Reports a missing display mode, a missing main mode and an empty payment mask, then runs the
// storable checks.
void ConfigTab53::validate(IssueWidget* issues, const ValidationContext&)
{
    if (displayModeCombo->currentIndex() < 0)
        addIssue(issues, displayModeCombo, QString::fromUtf8("Не установлен режим индикации"), 3);
    if (mainModeCombo->currentIndex() < 0)
        addIssue(issues, mainModeCombo, QString::fromUtf8("Не установлен основной режим торговли"), 3);
    if (paymentBox->mask() == 0)
        addIssue(issues, paymentBox, QString::fromUtf8("Не задан ни один вид оплаты"), 3);
    checkStorable(issues);
}

bool ConfigTab53::checkStorable(IssueWidget* issues)
{
    // The three limit edits paired with the names used in their messages.
    const struct {
        QLineEdit* edit;
        const char* name;
    } limits[] = {
        {tradeRulesBox->maxPriceEdit, "Макс. цена"},
        {tradeRulesBox->maxDepositEdit, "Макс. депозит"},
        {tradeRulesBox->maxQuantityEdit, "Макс. кол-во"},
    };
    // Every failing field is reported rather than only the first, and the result is false if any
    // field fails.
    bool storable = true;
    for (const auto& limit : limits) {
        qint64 value = 0;
        if (amountFromText(limit.edit->text(), value))
            continue;
        addIssue(issues, limit.edit,
                 QString::fromUtf8("%1 содержит некорректное значение").arg(QString::fromUtf8(limit.name)), 3);
        storable = false;
    }
    if (!scannerBox->weightPrefixStorable()) {
        addIssue(issues, scannerBox->weightPrefixEdit,
                 QString::fromUtf8("Префикс вес.товара содержит некорректное значение"), 3);
        storable = false;
    }
    return storable;
}

// Mends only the combos and the payment mask; this method does not touch the limit texts or the
// weight prefix.
void ConfigTab53::repair(const ValidationContext&)
{
    if (displayModeCombo->currentIndex() < 0 && displayModeCombo->count() > 0)
        displayModeCombo->setCurrentIndex(0);
    // The main mode follows whichever trade mode is checked, sale first; with neither checked,
    // sale is turned on and chosen.
    if (mainModeCombo->currentIndex() < 0) {
        if (saleModeCheck->isChecked()) {
            mainModeCombo->setCurrentIndex(Sale);
        } else if (purchaseModeCheck->isChecked()) {
            mainModeCombo->setCurrentIndex(Purchase);
        } else {
            saleModeCheck->setChecked(true);
            mainModeCombo->setCurrentIndex(Sale);
        }
    }
    // An empty payment mask becomes bit 0, the first payment name.
    if (paymentBox->mask() == 0)
        paymentBox->setMask(1);
}
