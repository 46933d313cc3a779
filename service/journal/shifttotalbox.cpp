/*
 * Builds the count-and-total panel of one operation: two labels inside the shared frame's form,
 * parented to its group box and filled in by the shift window.
 */
#include "shifttotalbox.h"

#include "journalsupport.h"

#include <QFormLayout>
#include <QLabel>

ShiftTotalBox::ShiftTotalBox(QWidget* parent) : QWidget(parent)
{
    QFormLayout* form = panelForm(this);
    QWidget* box = form->parentWidget();
    count = new QLabel(box);
    total = new QLabel(box);
    form->addRow(QStringLiteral("Всего:"), count);
    form->addRow(QStringLiteral("Сумма:"), total);
}

ShiftTotalBox::~ShiftTotalBox() = default;
