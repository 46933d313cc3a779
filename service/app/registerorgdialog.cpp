/*
 * Creates a new organisation card. The OK button runs the shared input check and then save().
 * save() refuses a taxpayer id that is stored already, writes a new BomOrganization and accepts
 * the dialog. The organisations list re-reads its rows when the dialog is accepted.
 */
#include "registerorgdialog.h"

#include "orgeditors.h"
#include "store/bomorganization.h"
#include "store/bomorganizationbyinn.h"
#include "store/database.h"
#include "widgets/messagebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

RegisterOrgDialog::RegisterOrgDialog(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    addOrganizationFields(this, form, nameEdit, innEdit);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    buttons->addWidget(ok);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &RegisterOrgDialog::validate);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    setWindowTitle(QStringLiteral("Регистрация новой организации"));
    // 320 pixels wide and only as tall as the form and the buttons need.
    resize(320, minimumSizeHint().height());
}

void RegisterOrgDialog::validate()
{
    // An input refused by the check keeps the dialog open with the fields as typed.
    if (acceptOrganizationInput(this, nameEdit, innEdit))
        save();
}

void RegisterOrgDialog::save()
{
    const QString inn = storedInn(innEdit);
    // The duplicate check goes by taxpayer id only; two organisations may share a name.
    BomOrganizationByInn existing(velmora::db::connectionName());
    existing.setInn(inn);
    existing.select();
    if (existing.state == PerObject::Synced) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Организация с ИНН %1 уже существует.").arg(inn));
        return;
    }

    BomOrganization organization(velmora::db::connectionName());
    organization.setName(nameEdit->text());
    organization.setInn(inn);
    organization.setModified(true);
    organization.save();
    // A failed write keeps the dialog open so that the input can be tried again.
    if (organization.state != PerObject::Synced) {
        MessageBox::critical(this, windowTitle(), QStringLiteral("Ошибка базы данных"));
        return;
    }
    MessageBox::information(this, windowTitle(), QStringLiteral("Организация зарегистрирована успешно."));
    accept();
}
