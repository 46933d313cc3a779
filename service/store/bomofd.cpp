/*
 * Constructs an OFD operator record bound to the named database connection.
 */
#include "bomofd.h"

BomOfd::BomOfd(const QString& connection, QObject* parent) : PerObject(connection, parent) {}
