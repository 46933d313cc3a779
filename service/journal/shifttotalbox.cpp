#include "shifttotalbox.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

ShiftTotalBox::ShiftTotalBox(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(this);
    auto* form = new QFormLayout(box);
    count = new QLabel(box);
    total = new QLabel(box);
    form->addRow(QStringLiteral("Всего:"), count);
    form->addRow(QStringLiteral("Сумма:"), total);
    grid->addWidget(box, 0, 0);
}

ShiftTotalBox::~ShiftTotalBox() = default;
