#pragma once

#include "perobject.h"

// A counterparty of the clients directory. The database numbers new rows; the Id is read back
// after the insert.
class BomClient : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Id READ id WRITE setId)
    Q_PROPERTY(QVariant Name READ name WRITE setName)
    Q_PROPERTY(QVariant Inn READ inn WRITE setInn)
    Q_PROPERTY(QVariant Contacts READ contacts WRITE setContacts)
public:
    explicit BomClient(const QString& connection, QObject* parent = nullptr);

    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(name, setName)
    VELMORA_STORED_VALUE(inn, setInn)
    VELMORA_STORED_VALUE(contacts, setContacts)
};
