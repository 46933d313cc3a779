/*
 * Builds the marking options form as rows of checkboxes, plus a unit combo on configurations with
 * minor 65 or higher. The rows are created once by the constructor and held as raw pointers.
 * forgetRows() clears those pointers, and every getter and setter checks for null. So with a row
 * missing, a getter reads false, or -1 for the unit, and a setter does nothing. Callers can use
 * the same calls on every configuration.
 */
#include "cfgmarkingbox.h"

#include "model/itemsubjects.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>

namespace {

bool checked(const QCheckBox* check)
{
    // A missing checkbox reads as unchecked.
    return check && check->isChecked();
}

void setChecked(QCheckBox* check, bool on)
{
    if (check)
        check->setChecked(on);
}

} // namespace

CfgMarkingBox::CfgMarkingBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : OptionBox(QString::fromUtf8("Настройка"), major, minor, build, country, ffdVersion, parent)
{
    buildRows();
}

bool CfgMarkingBox::hasExtendedRows() const
{
    // With minor 64 only the first two rows exist; with minor 65 all five checks and the unit
    // combo are built.
    return config->minor >= 65;
}

void CfgMarkingBox::buildRows()
{
    // Each call appends one labelled row, so rows appear in the order of the calls below.
    auto addCheck = [this](const char* caption) {
        auto* check = new QCheckBox(this);
        form->addRow(QString::fromUtf8(caption), check);
        return check;
    };
    noDirectoryCheck = addCheck("Работать без справочника");
    mrpCheck = addCheck("Использовать МРЦ");
    if (!hasExtendedRows())
        return;
    queryFnCheck = addCheck("Запрашивать ФН о МТ");
    queryCzCheck = addCheck("Запрашивать ЧЗ о МТ");
    measuredGoodsCheck = addCheck("Работа с мерным товаром");
    measuredUnitCombo = new QComboBox(this);
    // QMap iterates in ascending key order, so units are listed by code. Each item stores its code
    // as item data for measuredUnit and setMeasuredUnit.
    const QMap<int, QString> units = measureUnits();
    for (auto it = units.cbegin(); it != units.cend(); ++it)
        measuredUnitCombo->addItem(it.value(), it.key());
    // This caps the combo at the width its contents need, so it does not stretch across the form.
    measuredUnitCombo->setMaximumWidth(measuredUnitCombo->sizeHint().width());
    form->addRow(QString::fromUtf8("Ед.измерения мерного товара"), measuredUnitCombo);
}

void CfgMarkingBox::forgetRows()
{
    // Only the pointers are cleared; this does not delete any widget.
    noDirectoryCheck = mrpCheck = queryFnCheck = queryCzCheck = measuredGoodsCheck = nullptr;
    measuredUnitCombo = nullptr;
}

bool CfgMarkingBox::noDirectory() const
{
    return checked(noDirectoryCheck);
}
void CfgMarkingBox::setNoDirectory(bool on)
{
    setChecked(noDirectoryCheck, on);
}
bool CfgMarkingBox::mrp() const
{
    return checked(mrpCheck);
}
void CfgMarkingBox::setMrp(bool on)
{
    setChecked(mrpCheck, on);
}
bool CfgMarkingBox::queryFn() const
{
    return checked(queryFnCheck);
}
void CfgMarkingBox::setQueryFn(bool on)
{
    setChecked(queryFnCheck, on);
}
bool CfgMarkingBox::queryCz() const
{
    return checked(queryCzCheck);
}
void CfgMarkingBox::setQueryCz(bool on)
{
    setChecked(queryCzCheck, on);
}
bool CfgMarkingBox::measuredGoods() const
{
    return checked(measuredGoodsCheck);
}
void CfgMarkingBox::setMeasuredGoods(bool on)
{
    setChecked(measuredGoodsCheck, on);
}

int CfgMarkingBox::measuredUnit() const
{
    // The result is -1 both when the combo was never built and when no item is current.
    if (!measuredUnitCombo || measuredUnitCombo->currentIndex() < 0)
        return -1;
    return measuredUnitCombo->currentData().toInt();
}

void CfgMarkingBox::setMeasuredUnit(int code)
{
    if (measuredUnitCombo)
        measuredUnitCombo->setCurrentIndex(measuredUnitCombo->findData(code));
}
