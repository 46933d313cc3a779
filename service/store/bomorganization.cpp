#include "bomorganization.h"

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
    takeSequenceKey(m_id, "org");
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
