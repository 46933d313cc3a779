/*
 * Creates both buttons as children of the dialog and installs a new top-level layout on it, with
 * the form above and the button row below.
 */
#include "servicedialoglayout.h"

#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

QPushButton* layOutServiceDialog(QDialog* dialog, QFormLayout* form, const QString& action, const QString& dismiss)
{
    auto* actionButton = new QPushButton(action, dialog);
    // A push button in a dialog becomes the Enter target when it has focus unless autoDefault is
    // off, so this keeps Enter on the dismissing button.
    actionButton->setAutoDefault(false);
    auto* dismissButton = new QPushButton(dismiss, dialog);
    dismissButton->setDefault(true);
    QObject::connect(dismissButton, &QPushButton::clicked, dialog, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(actionButton);
    buttons->addStretch(1);
    buttons->addWidget(dismissButton);

    // This installs the layout on the dialog, so the dialog must not have a layout yet.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form);
    layout->addSpacing(20);
    layout->addLayout(buttons);
    // The trailing stretch keeps the form and the buttons at the top when the dialog grows.
    layout->addStretch(1);
    return actionButton;
}
