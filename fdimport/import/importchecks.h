#pragma once

#include "core/json.h"
#include "registry/devicerecord.h"

#include <QString>

// The checks both imports make on the device's first answers.

// The firmware of an information reply tried against a gate: empty when it passes, else
// "Версия ККТ <major.minor.build> не поддерживается.\nОбновите ПО ККТ".
QString firmwareRefusal(const Json& info, bool (*gate)(quint16 version, quint16 build));

// The fiscal drive of a drive-state reply against the record: a record without a drive
// serial takes the drive's. Empty when they agree, else "Зав.номера ФН не совпадают. (<serial>)".
QString adoptDriveSerial(DeviceRecord& device, const Json& state);
