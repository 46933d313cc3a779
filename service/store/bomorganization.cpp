/*
 * An organisation record that names its table "org" and draws new keys from that table's sequence.
 */
#include "bomorganization.h"

BomOrganization::BomOrganization(const QString& connection, QObject* parent) : PerObject(connection, parent) {}

QString BomOrganization::tableName()
{
    return QStringLiteral("org");
}

void BomOrganization::newOID()
{
    takeSequenceKey(m_id, "org");
}
