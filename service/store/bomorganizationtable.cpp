/*
 * Builds the organisation collection, whose items are BomOrganization records.
 */
#include "bomorganizationtable.h"

#include "bomorganization.h"

BomOrganizationTable::BomOrganizationTable(const QString& connection, QObject* parent)
    : PerCollection(connection, parent)
{
}

QSharedPointer<PerObject> BomOrganizationTable::newItem()
{
    // Each item takes the collection's connection, so its select and save reach the same database.
    QSharedPointer<PerObject> item(new BomOrganization(connection));
    items.append(item);
    return item;
}
