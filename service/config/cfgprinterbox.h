#pragma once

#include "optionbox.h"

class QCheckBox;
class QSpinBox;

// The printer ("Принтер"): print density, small font and, where the model has it, the short
// receipt.
class CfgPrinterBox : public OptionBox
{
    Q_OBJECT

public:
    CfgPrinterBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    int density() const;
    void setDensity(int density);
    // Bit 0 small font, bit 1 short receipt (0 without that row).
    int flags() const;
    void setFlags(int flags);

    QSpinBox* densitySpin = nullptr;
    QCheckBox* smallFontCheck = nullptr;
    QCheckBox* shortReceiptCheck = nullptr; // null without the short receipt

protected:
    void buildRows() override;
    void forgetRows() override;
};
