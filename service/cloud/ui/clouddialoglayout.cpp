/*
 * Builds the shared form and the box that stacks it above the buttons.
 */
#include "clouddialoglayout.h"

#include <QDialog>
#include <QFormLayout>
#include <QVBoxLayout>

QFormLayout* newCloudForm()
{
    auto* form = new QFormLayout;
    form->setVerticalSpacing(8);
    form->setHorizontalSpacing(8);
    form->setLabelAlignment(Qt::AlignRight);
    return form;
}

void setCloudDialogLayout(QDialog* dialog, QFormLayout* form, QWidget* buttons)
{
    auto* layout = new QVBoxLayout(dialog);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);
    layout->addSpacing(16);
    layout->addWidget(buttons);
}
