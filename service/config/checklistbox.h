#pragma once

#include "optionbox.h"

#include <QList>
#include <QStringList>

class QCheckBox;

// One check box per name of the model's list; bit i of the mask belongs to name i.
class CheckListBox : public OptionBox
{
    Q_OBJECT

public:
    int mask() const;

    // The check boxes in row order.
    QList<QCheckBox*> checks;

protected:
    using OptionBox::OptionBox;

    virtual QStringList names() const = 0;
    void setMaskBits(quint32 mask);
    void buildRows() override;
    void forgetRows() override;
};
