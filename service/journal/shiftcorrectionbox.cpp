/*
 * Builds the correction panel: three labels inside the shared frame's form, parented to its group
 * box, which the shift window fills in later.
 */
#include "shiftcorrectionbox.h"

#include "journalsupport.h"

#include <QFormLayout>
#include <QLabel>

ShiftCorrectionBox::ShiftCorrectionBox(QWidget* parent) : QWidget(parent)
{
    QFormLayout* form = panelForm(this);
    QWidget* box = form->parentWidget();
    count = new QLabel(box);
    orderCount = new QLabel(box);
    total = new QLabel(box);
    form->addRow(QStringLiteral("Всего самост.:"), count);
    form->addRow(QStringLiteral("Всего предпис.:"), orderCount);
    form->addRow(QStringLiteral("Сумма:"), total);
}

ShiftCorrectionBox::~ShiftCorrectionBox() = default;
