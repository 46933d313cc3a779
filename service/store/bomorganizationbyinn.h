#pragma once

#include "perobject.h"

// Looks an organisation up by taxpayer id: Inn is its key, Id a plain column.
class BomOrganizationByInn : public PerObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Id READ id WRITE setId)
    Q_PROPERTY(QVariant Inn READ inn WRITE setInn)
public:
    explicit BomOrganizationByInn(const QString& connection, QObject* parent = nullptr);

    VELMORA_STORED_VALUE(id, setId)
    VELMORA_STORED_VALUE(inn, setInn)
};
