#pragma once

#include "checklistbox.h"

// The payment kinds ("Виды расчета"): one check box per payment name of the model.
class CfgPaymentBox : public CheckListBox
{
    Q_OBJECT

public:
    CfgPaymentBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);

    void setMask(quint8 mask) { setMaskBits(mask); }

protected:
    QStringList names() const override;
};
