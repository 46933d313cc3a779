/*
 * Creates device items for the table; each item shares the table's connection and owner and is
 * appended to its items.
 */
#include "bomdevicetable.h"

#include "bomdevice.h"

BomDeviceTable::BomDeviceTable(const QString& connection, QObject* parent) : PerCollection(connection, parent) {}

QSharedPointer<PerObject> BomDeviceTable::newItem()
{
    QSharedPointer<PerObject> item(new BomDevice(connection));
    item->owner = owner;
    items.append(item);
    return item;
}
