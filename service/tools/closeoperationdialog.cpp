/*
 * Builds the form with the serial, the user and the emergency fields. setDevice fills the form and
 * points the controller at the device. The action button runs validate, which gets the request
 * from the subclass through closeQuery and hands it to a NetQueryObject. Only that runner's
 * finished signal shows the success message and closes the dialog as Accepted.
 */
#include "closeoperationdialog.h"

#include "common/netqueryobject.h"
#include "servicedialoglayout.h"
#include "widgets/messagebox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>

CloseOperationDialog::CloseOperationDialog(const QString& title, const QString& action, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);

    serialLabel = new QLabel(this);
    // Plain text, so a serial is never read as rich-text markup.
    serialLabel->setTextFormat(Qt::PlainText);
    serialLabel->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    userBox = new QComboBox(this);
    emergencyBox = new QCheckBox(this);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Заводской номер ККТ:"), serialLabel);
    form->addRow(QStringLiteral("Пользователь ККТ:"), userBox);
    form->addRow(QStringLiteral("Аварийно:"), emergencyBox);

    // Enter cancels: a close is never started by a stray key press.
    QPushButton* actionButton = layOutServiceDialog(this, form, action, QStringLiteral("Отменить"));
    // A click only starts the request; the dialog stays open until the runner reports finished.
    connect(actionButton, &QPushButton::clicked, this, &CloseOperationDialog::validate);
}

void CloseOperationDialog::setDevice(const QString& serial, const QString& address, const QStringList& users)
{
    serialLabel->setText(serial);
    userBox->addItems(users);
    controller.setDevice(address, serial);
}

void CloseOperationDialog::validate()
{
    // The runner is a child of the dialog, and the lambda uses the dialog as its context, so
    // neither outlives it.
    auto* runner = new NetQueryObject(this);
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray&) {
        MessageBox::information(this, windowTitle(), QStringLiteral("Задача выполнена"));
        done(QDialog::Accepted);
    });
    // The user box lists the device users in order: position n is user n + 1.
    const quint16 userId = quint16(userBox->currentIndex() + 1);
    // With an empty user box currentIndex is -1, so the id sent is 0.
    runner->run(closeQuery(userId, emergencyBox->isChecked()), this, windowTitle(), true);
}
