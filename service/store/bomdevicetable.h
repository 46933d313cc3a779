#pragma once

#include "percollection.h"

// The devices of the owner organisation (a BomOrganization), or every device without one.
// New items take the owner's Id into OrgId when the table is saved.
class BomDeviceTable : public PerCollection
{
    Q_OBJECT
public:
    explicit BomDeviceTable(const QString& connection, QObject* parent = nullptr);
    QSharedPointer<PerObject> newItem() override;
};
