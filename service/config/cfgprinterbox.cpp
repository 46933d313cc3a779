/*
 * Builds the printer rows for the model and maps them to a density value and a two-bit flag word.
 * The short receipt row exists only where the model reports it, so the flag reads and writes skip
 * it when it is absent.
 */
#include "cfgprinterbox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QSpinBox>

CfgPrinterBox::CfgPrinterBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : OptionBox(QString::fromUtf8("Принтер"), major, minor, build, country, ffdVersion, parent)
{
    buildRows();
}

void CfgPrinterBox::buildRows()
{
    densitySpin = new QSpinBox(this);
    // Density is shown as 0 to 3, and setValue clamps larger loaded values into this range.
    densitySpin->setRange(0, 3);
    densitySpin->setMaximumWidth(48);
    form->addRow(QString::fromUtf8("Плотность печати:"), densitySpin);
    smallFontCheck = new QCheckBox(this);
    form->addRow(QString::fromUtf8("Мелкий шрифт:"), smallFontCheck);
    if (config->uiConfig->hasShortReceipt()) {
        shortReceiptCheck = new QCheckBox(this);
        form->addRow(QString::fromUtf8("Короткий чек:"), shortReceiptCheck);
    }
}

void CfgPrinterBox::forgetRows()
{
    // Clearing shortReceiptCheck matters because flags() and setFlags() take its null to mean the
    // row is absent.
    densitySpin = nullptr;
    smallFontCheck = nullptr;
    shortReceiptCheck = nullptr;
}

int CfgPrinterBox::density() const
{
    return densitySpin->value();
}

void CfgPrinterBox::setDensity(int density)
{
    // Only the low byte is used; for example 0x103 gives 3.
    densitySpin->setValue(density & 0xFF);
}

int CfgPrinterBox::flags() const
{
    int f = smallFontCheck->isChecked() ? 1 : 0;
    if (shortReceiptCheck && shortReceiptCheck->isChecked())
        f |= 2;
    return f;
}

void CfgPrinterBox::setFlags(int flags)
{
    smallFontCheck->setChecked(flags & 1);
    if (shortReceiptCheck)
        shortReceiptCheck->setChecked(flags & 2);
}
