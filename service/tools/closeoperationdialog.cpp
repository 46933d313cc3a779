#include "closeoperationdialog.h"

#include "messagebox.h"
#include "netqueryclosearchive.h"
#include "netquerycloseshift.h"
#include "netqueryobject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CloseOperationDialog::CloseOperationDialog(const QString& title, const QString& action, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(title);

    serialLabel = new QLabel(this);
    serialLabel->setTextFormat(Qt::PlainText);
    serialLabel->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; }"));
    userBox = new QComboBox(this);
    emergencyBox = new QCheckBox(this);

    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight);
    form->addRow(QStringLiteral("Заводской номер ККТ:"), serialLabel);
    form->addRow(QStringLiteral("Пользователь ККТ:"), userBox);
    form->addRow(QStringLiteral("Аварийно:"), emergencyBox);

    auto* actionButton = new QPushButton(action, this);
    actionButton->setAutoDefault(false);
    connect(actionButton, &QPushButton::clicked, this, &CloseOperationDialog::validate);
    // Enter cancels: a close is never started by a stray key press.
    auto* cancelButton = new QPushButton(QStringLiteral("Отменить"), this);
    cancelButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(actionButton);
    buttons->addStretch(1);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(20);
    layout->addLayout(buttons);
    layout->addStretch(1);
}

void CloseOperationDialog::setDevice(const QString& serial, const QString& address, const QStringList& users)
{
    serialLabel->setText(serial);
    userBox->addItems(users);
    controller.setDevice(address, serial);
}

void CloseOperationDialog::validate()
{
    auto* runner = new NetQueryObject(this);
    connect(runner, &NetQueryObject::finished, this, [this](const QByteArray&) {
        MessageBox::information(this, windowTitle(), QStringLiteral("Задача выполнена"));
        done(QDialog::Accepted);
    });
    // The user box lists the device users in order: position n is user n + 1.
    const quint16 userId = quint16(userBox->currentIndex() + 1);
    runner->run(closeQuery(userId, emergencyBox->isChecked()), this, windowTitle(), true);
}

CloseShiftDialog::CloseShiftDialog(QWidget* parent)
    : CloseOperationDialog(QStringLiteral("Закрытие смены на ККТ"), QStringLiteral(" Закрыть смену "), parent)
{
}

NetQuery* CloseShiftDialog::closeQuery(quint16 userId, bool force)
{
    return controller.closeShift(userId, force);
}

CloseArchiveDialog::CloseArchiveDialog(QWidget* parent)
    : CloseOperationDialog(QStringLiteral("Закрытие архива на ККТ"), QStringLiteral(" Закрыть архив "), parent)
{
}

NetQuery* CloseArchiveDialog::closeQuery(quint16 userId, bool force)
{
    return controller.closeArchive(userId, force);
}
