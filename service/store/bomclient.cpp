/*
 * Constructs a client record bound to the named database connection.
 */
#include "bomclient.h"

BomClient::BomClient(const QString& connection, QObject* parent) : PerObject(connection, parent) {}
