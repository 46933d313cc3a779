#pragma once

#include "perobject.h"

// An OFD operator of the operators directory. The database numbers new rows; the Id is read
// back after the insert.
class BomOfd : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Id READ id WRITE setId)
    Q_PROPERTY(QVariant Name READ name WRITE setName)
    Q_PROPERTY(QVariant Inn READ inn WRITE setInn)
    Q_PROPERTY(QVariant Site READ site WRITE setSite)
    Q_PROPERTY(QVariant Url READ url WRITE setUrl)
    Q_PROPERTY(QVariant Port READ port WRITE setPort)
public:
    explicit BomOfd(const QString& connection, QObject* parent = nullptr);

    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(name, setName)
    VELMORA_STORED_VALUE(inn, setInn)
    VELMORA_STORED_VALUE(site, setSite)
    VELMORA_STORED_VALUE(url, setUrl)
    VELMORA_STORED_VALUE(port, setPort)
};
