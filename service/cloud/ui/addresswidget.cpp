/*
 * Lays out four line edits as form rows and moves the city, street, building and office texts
 * between them and a CloudAddress record.
 */
#include "addresswidget.h"

#include "cloud/cloudaddress.h"

#include <QFormLayout>
#include <QLineEdit>

AddressWidget::AddressWidget(QWidget* parent)
    : QWidget(parent),
      cityEdit(new QLineEdit(this)),
      streetEdit(new QLineEdit(this)),
      buildingEdit(new QLineEdit(this)),
      officeEdit(new QLineEdit(this))
{
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Город:"), cityEdit);
    form->addRow(QStringLiteral("Улица:"), streetEdit);
    form->addRow(QStringLiteral("Дом:"), buildingEdit);
    form->addRow(QStringLiteral("Офис:"), officeEdit);
}

// Every edit is overwritten, so an empty part in the record clears whatever was typed there.
void AddressWidget::setAddress(const CloudAddress& address)
{
    cityEdit->setText(address.city);
    streetEdit->setText(address.street);
    buildingEdit->setText(address.building);
    officeEdit->setText(address.office);
}

void AddressWidget::getAddress(CloudAddress& address) const
{
    address.city = cityEdit->text();
    address.street = streetEdit->text();
    address.building = buildingEdit->text();
    address.office = officeEdit->text();
}
