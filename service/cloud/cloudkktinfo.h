#pragma once

#include "cloudaddress.h"
#include "cloudjson.h"

#include <QByteArray>

// The address of a cash register; stored as JSON text in the info column of the device table.
class CloudKktInfo
{
public:
    CloudKktInfo() = default;
    explicit CloudKktInfo(const nlohmann::json& value);

    // Reads and commits "address" when present; a value that is not an object changes nothing.
    void read(const nlohmann::json& value);
    nlohmann::json toJson() const;
    nlohmann::json changesToJson() const;
    void commit();

    // As CloudOrganisationInfo::parse.
    static CloudKktInfo parse(const QByteArray& text);

    CloudAddress address;
};
