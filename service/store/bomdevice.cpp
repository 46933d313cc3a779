#include "bomdevice.h"

BomDevice::BomDevice(const QString& connection, QObject* parent)
    : PerObject(connection, parent)
{
}

QString BomDevice::tableName()
{
    return QStringLiteral("device");
}

void BomDevice::newOID()
{
    takeSequenceKey(m_id, "device");
}

BomDeviceBySerial::BomDeviceBySerial(const QString& connection, QObject* parent)
    : PerObject(connection, parent)
{
}

BomDeviceTable::BomDeviceTable(const QString& connection, QObject* parent)
    : PerCollection(connection, parent)
{
}

QSharedPointer<PerObject> BomDeviceTable::newItem()
{
    QSharedPointer<PerObject> item(new BomDevice(connection));
    item->owner = owner;
    items.append(item);
    return item;
}
