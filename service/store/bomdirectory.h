/*
 * Declares the directory records in one header: operators, agents, clients, and a server form
 * shared by two subclasses. Each property maps by name to a column registered in registerClasses,
 * and the accessors are the names given in the VELMORA_STORED_VALUE lines. BomServer keeps its
 * constructor and accessors protected, so only BomOism and BomOkp are built. Their own Q_OBJECT
 * gives each a distinct class name, which selects table "oism" or "okp".
 */
#pragma once

#include "perobject.h"

// The directory records: OFD operators, agents, clients, marking and OKP servers. The
// database numbers new rows; the Id is read back after the insert.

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
    // connection names the database connection that this record's statements use.
    explicit BomOfd(const QString& connection, QObject* parent = nullptr);

    // Id is the key column; the other five properties map to plain columns of "ofd".
    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(name, setName)
    VELMORA_STORED_VALUE(inn, setInn)
    VELMORA_STORED_VALUE(site, setSite)
    VELMORA_STORED_VALUE(url, setUrl)
    VELMORA_STORED_VALUE(port, setPort)
};

// An agent: its type, the operator's, payment agent's and supplier's fields.
class BomAgent : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Id READ id WRITE setId)
    Q_PROPERTY(QVariant AgentType READ agentType WRITE setAgentType)
    Q_PROPERTY(QVariant Name READ name WRITE setName)
    Q_PROPERTY(QVariant Inn READ inn WRITE setInn)
    Q_PROPERTY(QVariant Address READ address WRITE setAddress)
    Q_PROPERTY(QVariant Phone READ phone WRITE setPhone)
    Q_PROPERTY(QVariant PhonePaymOp READ phonePaymOp WRITE setPhonePaymOp)
    Q_PROPERTY(QVariant PhonePaymAgent READ phonePaymAgent WRITE setPhonePaymAgent)
    Q_PROPERTY(QVariant ActionPaymAgent READ actionPaymAgent WRITE setActionPaymAgent)
    Q_PROPERTY(QVariant ShipName READ shipName WRITE setShipName)
    Q_PROPERTY(QVariant ShipPhone READ shipPhone WRITE setShipPhone)
    Q_PROPERTY(QVariant ShipInn READ shipInn WRITE setShipInn)
public:
    explicit BomAgent(const QString& connection, QObject* parent = nullptr);

    // Name, Inn, Address and Phone map to the operator's columns of "agents"; Address is
    // registered under the column name addrEss_op.
    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(agentType, setAgentType)
    VELMORA_STORED_VALUE(name, setName)
    VELMORA_STORED_VALUE(inn, setInn)
    VELMORA_STORED_VALUE(address, setAddress)
    VELMORA_STORED_VALUE(phone, setPhone)
    VELMORA_STORED_VALUE(phonePaymOp, setPhonePaymOp)
    VELMORA_STORED_VALUE(phonePaymAgent, setPhonePaymAgent)
    VELMORA_STORED_VALUE(actionPaymAgent, setActionPaymAgent)
    VELMORA_STORED_VALUE(shipName, setShipName)
    VELMORA_STORED_VALUE(shipPhone, setShipPhone)
    VELMORA_STORED_VALUE(shipInn, setShipInn)
};

// A counterparty of the clients directory.
class BomClient : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Id READ id WRITE setId)
    Q_PROPERTY(QVariant Name READ name WRITE setName)
    Q_PROPERTY(QVariant Inn READ inn WRITE setInn)
    Q_PROPERTY(QVariant Contacts READ contacts WRITE setContacts)
public:
    explicit BomClient(const QString& connection, QObject* parent = nullptr);

    // Id keys the "clients" row, and Contacts maps to a plain column.
    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(name, setName)
    VELMORA_STORED_VALUE(inn, setInn)
    VELMORA_STORED_VALUE(contacts, setContacts)
};

// A server entry: name, address and port. Marking and OKP servers share the form and
// differ in their table.
class BomServer : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Id READ id WRITE setId)
    Q_PROPERTY(QVariant Name READ name WRITE setName)
    Q_PROPERTY(QVariant Url READ url WRITE setUrl)
    Q_PROPERTY(QVariant Port READ port WRITE setPort)
protected:
    // The constructor is protected, so a bare BomServer cannot be built, and registerClasses maps
    // no columns to its class name.
    explicit BomServer(const QString& connection, QObject* parent = nullptr);

    // Code outside this class family reaches these values only through the properties declared
    // above.
    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(name, setName)
    VELMORA_STORED_VALUE(url, setUrl)
    VELMORA_STORED_VALUE(port, setPort)
};

// Adds no members; its Q_OBJECT gives it the class name that registerClasses maps to table "oism".
class BomOism : public BomServer
{
    Q_OBJECT
public:
    explicit BomOism(const QString& connection, QObject* parent = nullptr);
};

// Adds no members; its Q_OBJECT gives it the class name that registerClasses maps to table "okp".
class BomOkp : public BomServer
{
    Q_OBJECT
public:
    explicit BomOkp(const QString& connection, QObject* parent = nullptr);
};
