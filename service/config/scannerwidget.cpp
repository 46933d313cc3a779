/*
 * Builds the barcode scanner rows of an option box and gives typed access to them. The rows are a
 * spin box for the internal code size (1 to 5), a weight-prefix edit whose validator takes 21 to
 * 29, and a buffered-input check box only where uiConfig reports one. forgetRows nulls all three
 * pointers. The buffered-input getter and setter tolerate the missing row.
 */
#include "scannerwidget.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QSpinBox>

ScannerWidget::ScannerWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : OptionBox(QString::fromUtf8("Сканер штрихкодов"), major, minor, build, country, ffdVersion, parent)
{
    buildRows();
}

void ScannerWidget::buildRows()
{
    codeSizeSpin = new QSpinBox(this);
    codeSizeSpin->setRange(1, 5);
    codeSizeSpin->setMaximumWidth(48);
    form->addRow(QString::fromUtf8("Размер вн.кода:"), codeSizeSpin);
    weightPrefixEdit = new QLineEdit(this);
    weightPrefixEdit->setMaximumWidth(48);
    weightPrefixEdit->setValidator(new QIntValidator(21, 29, weightPrefixEdit));
    form->addRow(QString::fromUtf8("Префикс вес.товара:"), weightPrefixEdit);
    if (config->uiConfig->hasScannerBufferedInput()) {
        bufferedInputCheck = new QCheckBox(this);
        form->addRow(QString::fromUtf8("Буферизованный ввод:"), bufferedInputCheck);
    }
}

void ScannerWidget::forgetRows()
{
    codeSizeSpin = nullptr;
    weightPrefixEdit = nullptr;
    bufferedInputCheck = nullptr;
}

int ScannerWidget::codeSize() const
{
    return codeSizeSpin->value();
}

void ScannerWidget::setCodeSize(int size)
{
    // The spin box clamps a size outside its range, so setting 7 reads back as 5.
    codeSizeSpin->setValue(size);
}

int ScannerWidget::weightPrefix() const
{
    bool ok = false;
    const int v = weightPrefixEdit->text().toInt(&ok, 10);
    // A text that does not parse as decimal, such as an empty one, gives 0.
    return ok ? v : 0;
}

bool ScannerWidget::weightPrefixStorable() const
{
    const QString text = weightPrefixEdit->text().trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    // For example, "25" and "0" pass, an empty text passes, and "20" or "30" fails.
    return ok && (v == 0 || (v >= 21 && v <= 29));
}

void ScannerWidget::setWeightPrefix(int prefix)
{
    weightPrefixEdit->setText(QString::number(prefix));
}

bool ScannerWidget::bufferedInput() const
{
    return bufferedInputCheck && bufferedInputCheck->isChecked();
}

void ScannerWidget::setBufferedInput(bool on)
{
    if (bufferedInputCheck)
        bufferedInputCheck->setChecked(on);
}
