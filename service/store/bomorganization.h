#pragma once

#include "perobject.h"

// An organisation; new ones take their key from the table's sequence.
class BomOrganization : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Id READ id WRITE setId)
    Q_PROPERTY(QVariant Name READ name WRITE setName)
    Q_PROPERTY(QVariant Inn READ inn WRITE setInn)
    Q_PROPERTY(QVariant Info READ info WRITE setInfo)
public:
    explicit BomOrganization(const QString& connection, QObject* parent = nullptr);

    static QString tableName();
    // A null Id becomes the next key of "org"; a set one stays.
    void newOID() override;

    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(name, setName)
    VELMORA_STORED_VALUE(inn, setInn)
    VELMORA_STORED_VALUE(info, setInfo)
};
