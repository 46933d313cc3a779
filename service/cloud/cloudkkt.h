#pragma once

#include "cloudjson.h"

#include <QString>

// One cash register as the cloud service lists it.
class CloudKkt
{
public:
    CloudKkt() = default;
    explicit CloudKkt(const nlohmann::json& value);

    // "id" and "organisation" are required.
    void read(const nlohmann::json& value);
    nlohmann::json toJson() const;

    qint64 id = 0;
    qint64 organisation = 0;
    QString serial;
    QString version;
};
