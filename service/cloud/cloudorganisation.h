#pragma once

#include "cloudaddress.h"
#include "cloudjson.h"

#include <QByteArray>
#include <QString>

// Stored as JSON text in the info column of the org table.
class CloudOrganisationInfo
{
public:
    CloudOrganisationInfo() = default;
    explicit CloudOrganisationInfo(const nlohmann::json& value);

    // Reads and commits "card"."real_address" when "card" is an object holding it;
    // anything else leaves the address as it was.
    void read(const nlohmann::json& value);
    nlohmann::json toJson() const;
    nlohmann::json changesToJson() const;
    void commit();

    // The stored text: empty gives an empty record; anything but one JSON value raises the
    // JSON library's parse error.
    static CloudOrganisationInfo parse(const QByteArray& text);

    CloudAddress realAddress;
};

class CloudOrganisation
{
public:
    CloudOrganisation() = default;
    explicit CloudOrganisation(const nlohmann::json& value);

    // "id" is required; "info", when present, is read into `info`.
    void read(const nlohmann::json& value);
    // Without "info".
    nlohmann::json toJson() const;

    qint64 id = 0;
    QString name;
    QString inn;
    CloudOrganisationInfo info;
};
