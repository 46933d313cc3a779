#pragma once

#include "perobject.h"

// The stored profile of one device: configuration image, state and logo. DevId is the
// device's Id, set by the caller.
class BomProfile : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant DevId READ devId WRITE setDevId)
    Q_PROPERTY(QVariant Config READ config WRITE setConfig)
    Q_PROPERTY(QVariant ConfigDate READ configDate WRITE setConfigDate)
    Q_PROPERTY(QVariant ConfigTask READ configTask WRITE setConfigTask)
    Q_PROPERTY(QVariant DevState READ devState WRITE setDevState)
    Q_PROPERTY(QVariant StateDate READ stateDate WRITE setStateDate)
    Q_PROPERTY(QVariant Logo READ logo WRITE setLogo)
public:
    explicit BomProfile(const QString& connection, QObject* parent = nullptr);

    VELMORA_STORED_VALUE(devId, setDevId)
    VELMORA_STORED_VALUE(config, setConfig)
    VELMORA_STORED_VALUE(configDate, setConfigDate)
    VELMORA_STORED_VALUE(configTask, setConfigTask)
    VELMORA_STORED_VALUE(devState, setDevState)
    VELMORA_STORED_VALUE(stateDate, setStateDate)
    VELMORA_STORED_VALUE(logo, setLogo)
};
