/*
 * Declares the agent record. Each Q_PROPERTY name is what registerClasses pairs with a column of
 * the "agents" table: Id is the key and the other eleven are plain columns. The accessors that the
 * properties read and write are the names given in the VELMORA_STORED_VALUE lines.
 */
#pragma once

#include "perobject.h"

// An agent: its type, the operator's, payment agent's and supplier's fields. The database
// numbers new rows; the Id is read back after the insert.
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
    // connection names the database connection that this record's statements run on.
    explicit BomAgent(const QString& connection, QObject* parent = nullptr);

    // The registry matches the Q_PROPERTY names, not these accessor names, so renaming a property
    // needs the same change in registerClasses.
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
