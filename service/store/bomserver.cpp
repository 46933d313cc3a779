/*
 * Server record constructors; both kinds only hand the connection to BomServer.
 */
#include "bomserver.h"

BomServer::BomServer(const QString& connection, QObject* parent) : PerObject(connection, parent) {}

BomOism::BomOism(const QString& connection, QObject* parent) : BomServer(connection, parent) {}

BomOkp::BomOkp(const QString& connection, QObject* parent) : BomServer(connection, parent) {}
