/*
 * Holds a titled group box whose form rows come from the subclass, for the device model's config
 * bundle.
 */
#include "optionbox.h"

#include "model/bomconfigfactory.h"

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
    // Updates are paused during the swap. forgetRows runs first because removeRow deletes the row
    // widgets, and the subclass would otherwise keep dangling pointers.
    group->setUpdatesEnabled(false);
    forgetRows();
    while (form->rowCount() > 0)
        form->removeRow(0);
    buildRows();
    group->setUpdatesEnabled(true);
}
