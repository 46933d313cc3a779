#pragma once

#include "perobject.h"

// A server entry: name, address and port. Marking and OKP servers share the form and
// differ in their table. The database numbers new rows; the Id is read back after the insert.
class BomServer : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Id READ id WRITE setId)
    Q_PROPERTY(QVariant Name READ name WRITE setName)
    Q_PROPERTY(QVariant Url READ url WRITE setUrl)
    Q_PROPERTY(QVariant Port READ port WRITE setPort)
protected:
    explicit BomServer(const QString& connection, QObject* parent = nullptr);

    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(name, setName)
    VELMORA_STORED_VALUE(url, setUrl)
    VELMORA_STORED_VALUE(port, setPort)
};

// A marking server.
class BomOism : public BomServer
{
    Q_OBJECT
public:
    explicit BomOism(const QString& connection, QObject* parent = nullptr);
};

// An OKP server.
class BomOkp : public BomServer
{
    Q_OBJECT
public:
    explicit BomOkp(const QString& connection, QObject* parent = nullptr);
};
