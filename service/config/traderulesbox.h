#pragma once

#include "optionbox.h"

class QCheckBox;
class QLineEdit;

// The trade limits and switches ("Торговля"). The page reads and writes the three limit
// texts itself.
class TradeRulesBox : public OptionBox
{
    Q_OBJECT

public:
    TradeRulesBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    // Bit 0 automatic cash collection, bit 1 price editing in the goods database, bit 2
    // ticket mode (only where the model has it).
    int flags() const;
    void setFlags(quint32 flags);

    QLineEdit* maxPriceEdit = nullptr;
    QLineEdit* maxDepositEdit = nullptr;
    QLineEdit* maxQuantityEdit = nullptr;
    QCheckBox* autoCollectionCheck = nullptr;
    QCheckBox* priceEditCheck = nullptr;
    QCheckBox* ticketModeCheck = nullptr; // null before minor 57

protected:
    void buildRows() override;
    void forgetRows() override;
};
