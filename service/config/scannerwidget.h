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
    // True for a prefix text the block can take: empty or 0 (no weighted goods), or 21 to 29.
    // The editor's validator lets an unfinished text such as "2" through while typing, and a
    // stored byte is shown as it stands.
    bool weightPrefixStorable() const;
    void setWeightPrefix(int prefix);
    // False without the buffered-input row.
    bool bufferedInput() const;
    // Ignored without the buffered-input row.
    void setBufferedInput(bool on);

    QSpinBox* codeSizeSpin = nullptr;
    QLineEdit* weightPrefixEdit = nullptr;
    QCheckBox* bufferedInputCheck = nullptr; // null without buffered input

protected:
    void buildRows() override;
    void forgetRows() override;
};
