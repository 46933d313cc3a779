#include "shiftcorrectionbox.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

ShiftCorrectionBox::ShiftCorrectionBox(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto* box = new QGroupBox(this);
    auto* form = new QFormLayout(box);
    count = new QLabel(box);
    orderCount = new QLabel(box);
    total = new QLabel(box);
    form->addRow(QStringLiteral("Всего самост.:"), count);
    form->addRow(QStringLiteral("Всего предпис.:"), orderCount);
    form->addRow(QStringLiteral("Сумма:"), total);
    grid->addWidget(box, 0, 0);
}

ShiftCorrectionBox::~ShiftCorrectionBox() = default;
