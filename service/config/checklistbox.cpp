/*
 * Maps a list of check boxes, one per model name, to a bit mask in which row i is bit i.
 */
#include "checklistbox.h"

#include <QCheckBox>
#include <QFormLayout>

int CheckListBox::mask() const
{
    int m = 0;
    for (int i = 0; i < checks.size(); ++i)
        if (checks.at(i)->isChecked())
            m |= 1 << i;
    return m;
}

void CheckListBox::setMaskBits(quint32 mask)
{
    for (int i = 0; i < checks.size(); ++i)
        checks.at(i)->setChecked(i < 32 && (mask >> i) & 1u);
}

void CheckListBox::buildRows()
{
    for (const QString& name : names()) {
        auto* check = new QCheckBox(this);
        checks.append(check);
        form->addRow(name, check);
    }
}

void CheckListBox::forgetRows()
{
    checks.clear();
}
