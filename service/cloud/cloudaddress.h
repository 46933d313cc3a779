#pragma once

#include "cloudjson.h"

#include <QString>

class CloudAddress
{
public:
    CloudAddress() = default;
    explicit CloudAddress(const nlohmann::json& value);

    // Every field is set from its key; a value that is not an object empties them all.
    void read(const nlohmann::json& value);
    nlohmann::json toJson() const;
    nlohmann::json changesToJson() const;
    void commit();
    // City, street, building and office, the non-empty ones joined with ", ".
    QString toString() const;

    QString city;
    QString street;
    QString building;
    QString office;
    QString savedCity;
    QString savedStreet;
    QString savedBuilding;
    QString savedOffice;
};
