/*
 * Builds the trade rows of an option box. There are three limit edits that take non-negative
 * decimals up to a maximum, two switches, and a ticket-mode switch only from minor version 57.
 * flags and setFlags pack the switches into bits 0, 1 and 2. forgetRows nulls every row pointer.
 */
#include "traderulesbox.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>

namespace {

QLineEdit* limitEdit(QWidget* parent, double maximum, int decimals)
{
    auto* edit = new QLineEdit(parent);
    edit->setMinimumWidth(128);
    edit->setMaximumWidth(128);
    // The range runs from 0 to the maximum, with at most `decimals` fractional digits in the
    // default locale's notation. For example, the price edit rejects a third decimal place.
    auto* validator = new QDoubleValidator(0, maximum, decimals, edit);
    // Group separators are refused: in some locales they look like a decimal point.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
    validator->setLocale(locale);
    edit->setValidator(validator);
    return edit;
}

} // namespace

TradeRulesBox::TradeRulesBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : OptionBox(QString::fromUtf8("Торговля"), major, minor, build, country, ffdVersion, parent)
{
    buildRows();
}

void TradeRulesBox::buildRows()
{
    maxPriceEdit = limitEdit(this, 20000000, 2);
    form->addRow(QString::fromUtf8("Макс. цена:"), maxPriceEdit);
    maxDepositEdit = limitEdit(this, 20000000, 2);
    form->addRow(QString::fromUtf8("Макс. депозит:"), maxDepositEdit);
    maxQuantityEdit = limitEdit(this, 2000000, 3);
    form->addRow(QString::fromUtf8("Макс. кол-во:"), maxQuantityEdit);
    autoCollectionCheck = new QCheckBox(this);
    form->addRow(QString::fromUtf8("Автоинкассация:"), autoCollectionCheck);
    priceEditCheck = new QCheckBox(this);
    form->addRow(QString::fromUtf8("Редакт.цены БД:"), priceEditCheck);
    // Without this row, ticketModeCheck stays null, and flags and setFlags skip bit 2.
    if (config->minor >= 57) {
        ticketModeCheck = new QCheckBox(this);
        form->addRow(QString::fromUtf8("Билетный режим:"), ticketModeCheck);
    }
}

void TradeRulesBox::forgetRows()
{
    maxPriceEdit = maxDepositEdit = maxQuantityEdit = nullptr;
    autoCollectionCheck = priceEditCheck = ticketModeCheck = nullptr;
}

int TradeRulesBox::flags() const
{
    int f = 0;
    if (autoCollectionCheck->isChecked())
        f |= 1;
    if (priceEditCheck->isChecked())
        f |= 2;
    // Both other switches on with no ticket row gives 1 | 2 = 3.
    if (ticketModeCheck && ticketModeCheck->isChecked())
        f |= 4;
    return f;
}

void TradeRulesBox::setFlags(quint32 flags)
{
    autoCollectionCheck->setChecked(flags & 1u);
    priceEditCheck->setChecked(flags & 2u);
    // Bits above 2 are ignored, and so is bit 2 when the row is absent.
    if (ticketModeCheck)
        ticketModeCheck->setChecked(flags & 4u);
}
