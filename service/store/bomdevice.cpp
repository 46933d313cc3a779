#include "bomdevice.h"

#include "bommanager.h"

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
    if (!m_id.isNull())
        return;
    QSqlError error;
    const int oid = BomManager::instance()->generateOID("device", connection, &error);
    // Without a key of its own the row is numbered by the database on insert.
    if (!error.isValid())
        setId(oid);
    setLastError(error);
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
