#pragma once

#include "perobject.h"

// Looks a device up by serial number: Serial is its key, Id a plain column.
class BomDeviceBySerial : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Id READ id WRITE setId)
    Q_PROPERTY(QVariant Serial READ serial WRITE setSerial)
public:
    explicit BomDeviceBySerial(const QString& connection, QObject* parent = nullptr);

    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(serial, setSerial)
};
