/*
 * Fills the print check list from the names of the model's print mask, building its rows once on
 * construction.
 */
#include "cfgprintbox.h"

CfgPrintBox::CfgPrintBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : CheckListBox(QString::fromUtf8("Печать"), major, minor, build, country, ffdVersion, parent)
{
    buildRows();
}

QStringList CfgPrintBox::names() const
{
    return config->printMask->names();
}
