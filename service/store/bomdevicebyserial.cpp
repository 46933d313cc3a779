/*
 * Constructs the by-serial device lookup on the named connection.
 */
#include "bomdevicebyserial.h"

BomDeviceBySerial::BomDeviceBySerial(const QString& connection, QObject* parent) : PerObject(connection, parent) {}
