/*
 * Shows and edits one organisation card. show() reads the card by id into a BomOrganization owned
 * by the window and fills the two fields. It locks the taxpayer id when the organisation has
 * devices, or when its device list cannot be read. save() checks the input, writes the fields back
 * into that same object and closes the window on success. save() therefore works on what show()
 * read and needs it called first.
 */
#include "orgwindow.h"

#include "orgeditors.h"
#include "store/bomdevicetable.h"
#include "store/bomorganization.h"
#include "store/database.h"
#include "widgets/messagebox.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

OrgWindow::OrgWindow(QWidget* parent)
    : QMainWindow(parent), organization(new BomOrganization(velmora::db::connectionName(), this))
{
    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    tabs = new QTabWidget(central);
    layout->addWidget(tabs);

    auto* page = new QWidget(tabs);
    auto* pageLayout = new QVBoxLayout(page);
    auto* form = new QFormLayout;
    addOrganizationFields(page, form, nameEdit, innEdit);
    pageLayout->addLayout(form);
    pageLayout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* saveButton = new QPushButton(QStringLiteral("Записать"), page);
    buttons->addWidget(saveButton);
    pageLayout->addLayout(buttons);
    connect(saveButton, &QPushButton::clicked, this, &OrgWindow::save);
    tabs->addTab(page, QStringLiteral("Реквизиты организации"));

    setCentralWidget(central);
    // Only the width is fixed at 480; the height stays as it was.
    resize(480, height());
}

void OrgWindow::show(qlonglong id)
{
    // Shown before reading, so a failed read leaves the window on screen with empty fields.
    QMainWindow::show();
    organization->setId(id);
    organization->select();
    if (organization->state == PerObject::Synced) {
        nameEdit->setText(organization->name().toString());
        innEdit->setText(organization->inn().toString());
        BomDeviceTable devices(organization->connection);
        devices.owner = organization;
        devices.select();
        // A device list that cannot be read may still hold devices: the registered taxpayer
        // id of a device must not change under it.
        if (!devices.state || !devices.items.isEmpty())
            innEdit->setReadOnly(true);
    }
    setWindowTitle(organization->name().toString());
}

void OrgWindow::save()
{
    if (!acceptOrganizationInput(this, nameEdit, innEdit))
        return;
    // A card whose organisation could not be read is not written: that would bring back a
    // row deleted meanwhile.
    const bool loaded = organization->state != PerObject::New;
    if (loaded) {
        organization->setName(nameEdit->text());
        organization->setInn(storedInn(innEdit));
        organization->setModified(true);
        organization->save();
    }
    if (!loaded || organization->state != PerObject::Synced) {
        MessageBox::warning(this, windowTitle(), QStringLiteral("Ошибка обновления БД"));
        return;
    }
    MessageBox::information(this, windowTitle(), QStringLiteral("Информация обновлена"));
    // Closing lets the organisations list, which opens this window deleted on close, re-read its
    // rows once the window is destroyed.
    close();
}
