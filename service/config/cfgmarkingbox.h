#pragma once

#include "optionbox.h"

class QCheckBox;
class QComboBox;

// The marking switches ("Настройка") of the marking page; the switches beyond the first two
// and the unit of measured goods exist from minor 65 on.
class CfgMarkingBox : public OptionBox
{
    Q_OBJECT

public:
    CfgMarkingBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    bool noDirectory() const;
    void setNoDirectory(bool on);
    bool mrp() const;
    void setMrp(bool on);
    // The three below read false and ignore setting without their rows.
    bool queryFn() const;
    void setQueryFn(bool on);
    bool queryCz() const;
    void setQueryCz(bool on);
    bool measuredGoods() const;
    void setMeasuredGoods(bool on);
    // The measure code of measured goods; -1 without the row or with no unit chosen.
    int measuredUnit() const;
    // Chooses the unit of that code (none when no unit has it); ignored without the row.
    void setMeasuredUnit(int code);

    // True when the model has the switches beyond the first two.
    bool hasExtendedRows() const;

    QCheckBox* noDirectoryCheck = nullptr;
    QCheckBox* mrpCheck = nullptr;
    QCheckBox* queryFnCheck = nullptr;
    QCheckBox* queryCzCheck = nullptr;
    QCheckBox* measuredGoodsCheck = nullptr;
    QComboBox* measuredUnitCombo = nullptr;

protected:
    void buildRows() override;
    void forgetRows() override;
};
