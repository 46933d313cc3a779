/*
 * Fills the payment check list from the model's payment names, building its rows once on
 * construction.
 */
#include "cfgpaymentbox.h"

CfgPaymentBox::CfgPaymentBox(int major, int minor, int build, int country, int ffdVersion, QWidget* parent)
    : CheckListBox(QString::fromUtf8("Виды расчета"), major, minor, build, country, ffdVersion, parent)
{
    buildRows();
}

QStringList CfgPaymentBox::names() const
{
    return config->payment->names();
}
