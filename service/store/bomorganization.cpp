#include "bomorganization.h"

#include "bommanager.h"

BomOrganization::BomOrganization(const QString& connection, QObject* parent)
    : PerObject(connection, parent)
{
}

QString BomOrganization::tableName()
{
    return QStringLiteral("org");
}

void BomOrganization::newOID()
{
    if (!m_id.isNull())
        return;
    QSqlError error;
    const int oid = BomManager::instance()->generateOID("org", connection, &error);
    // Without a key of its own the row is numbered by the database on insert.
    if (!error.isValid())
        setId(oid);
    setLastError(error);
}

BomOrganizationByInn::BomOrganizationByInn(const QString& connection, QObject* parent)
    : PerObject(connection, parent)
{
}

BomOrganizationTable::BomOrganizationTable(const QString& connection, QObject* parent)
    : PerCollection(connection, parent)
{
}

QSharedPointer<PerObject> BomOrganizationTable::newItem()
{
    QSharedPointer<PerObject> item(new BomOrganization(connection));
    items.append(item);
    return item;
}
