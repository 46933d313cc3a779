#pragma once

#include "optionbox.h"

class QCheckBox;
class QLineEdit;
class QSpinBox;

// The barcode scanner ("Сканер штрихкодов"): internal code size, weight-goods prefix and,
// where the model has it, buffered input.
class ScannerWidget : public OptionBox
{
    Q_OBJECT

public:
    ScannerWidget(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    int codeSize() const;
    void setCodeSize(int size);
    // The prefix text as a decimal number; 0 when it is not one.
    int weightPrefix() const;
    void setWeightPrefix(int prefix);
    // False without the buffered-input row.
    bool bufferedInput() const;
    // Ignored without the buffered-input row.
    void setBufferedInput(bool on);

    QSpinBox* codeSizeSpin = nullptr;
    QLineEdit* weightPrefixEdit = nullptr;
    QCheckBox* bufferedInputCheck = nullptr;   // null without buffered input

protected:
    void buildRows() override;
    void forgetRows() override;
};
