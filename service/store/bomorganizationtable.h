/*
 * Declares the organisation collection, whose own behaviour is making BomOrganization items for
 * PerCollection's select and save.
 */
#pragma once

#include "percollection.h"

// Every organisation.
class BomOrganizationTable : public PerCollection
{
    Q_OBJECT
public:
    explicit BomOrganizationTable(const QString& connection, QObject* parent = nullptr);
    QSharedPointer<PerObject> newItem() override;
};
