/*
 * Defines the directory record constructors, each of which passes the connection on to PerObject.
 * BomOism and BomOkp go through the protected BomServer constructor and add nothing of their own.
 */
#include "bomdirectory.h"

BomOfd::BomOfd(const QString& connection, QObject* parent)
    : PerObject(connection, parent)
{
}

BomAgent::BomAgent(const QString& connection, QObject* parent)
    : PerObject(connection, parent)
{
}

BomClient::BomClient(const QString& connection, QObject* parent)
    : PerObject(connection, parent)
{
}

BomServer::BomServer(const QString& connection, QObject* parent)
    : PerObject(connection, parent)
{
}

BomOism::BomOism(const QString& connection, QObject* parent)
    : BomServer(connection, parent)
{
}

BomOkp::BomOkp(const QString& connection, QObject* parent)
    : BomServer(connection, parent)
{
}
