/*
 * A device record that names its table "device" and draws new keys from that table's sequence.
 */
#include "bomdevice.h"

BomDevice::BomDevice(const QString& connection, QObject* parent) : PerObject(connection, parent) {}

QString BomDevice::tableName()
{
    return QStringLiteral("device");
}

void BomDevice::newOID()
{
    takeSequenceKey(m_id, "device");
}
