/*
 * Constructs an agent record bound to the named database connection.
 */
#include "bomagent.h"

BomAgent::BomAgent(const QString& connection, QObject* parent) : PerObject(connection, parent) {}
