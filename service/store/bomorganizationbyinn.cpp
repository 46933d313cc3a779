/*
 * Constructs the Inn lookup record; it keeps the base newOID(), which assigns nothing.
 */
#include "bomorganizationbyinn.h"

BomOrganizationByInn::BomOrganizationByInn(const QString& connection, QObject* parent) : PerObject(connection, parent)
{
}
