#pragma once

#include "checklistbox.h"

// The receipt print options ("Печать"): one check box per name of the model's print mask.
class CfgPrintBox : public CheckListBox
{
    Q_OBJECT

public:
    CfgPrintBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    void setMask(quint16 mask) { setMaskBits(mask); }

protected:
    QStringList names() const override;
};
