#pragma once

#include "perobject.h"

// A registered device; new ones take their key from the table's sequence.
class BomDevice : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Id READ id WRITE setId)
    Q_PROPERTY(QVariant Serial READ serial WRITE setSerial)
    Q_PROPERTY(QVariant Version READ version WRITE setVersion)
    Q_PROPERTY(QVariant OrgId READ orgId WRITE setOrgId)
    Q_PROPERTY(QVariant Info READ info WRITE setInfo)
    Q_PROPERTY(QVariant IpAddr READ ipAddr WRITE setIpAddr)
    Q_PROPERTY(QVariant Comment READ comment WRITE setComment)
public:
    explicit BomDevice(const QString& connection, QObject* parent = nullptr);

    static QString tableName();
    // A null Id becomes the next key of "device"; a set one stays.
    void newOID() override;

    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(serial, setSerial)
    VELMORA_STORED_VALUE(version, setVersion)
    VELMORA_STORED_VALUE(orgId, setOrgId)
    VELMORA_STORED_VALUE(info, setInfo)
    VELMORA_STORED_VALUE(ipAddr, setIpAddr)
    VELMORA_STORED_VALUE(comment, setComment)
};
