#include "optionbox.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>

OptionBox::OptionBox(const QString& title, int major, int minor, int build, int country, int ffdVersion,
                     QWidget* parent)
    : QWidget(parent),
      config(BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion)),
      group(new QGroupBox(title, this)),
      form(new QFormLayout(group))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(group, 0, 0);
}

OptionBox::~OptionBox() = default;

void OptionBox::rebuild(int major, int minor, int build, int country, int ffdVersion)
{
    config = BomConfigFactory::instance()->create(major, minor, build, country, ffdVersion);
    group->setUpdatesEnabled(false);
    forgetRows();
    while (form->rowCount() > 0)
        form->removeRow(0);
    buildRows();
    group->setUpdatesEnabled(true);
}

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
