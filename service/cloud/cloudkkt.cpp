/*
 * Maps one device entry of the cloud list to its id, organisation id, serial and version; it keeps
 * no saved copies, so it only reads and writes whole objects.
 */
#include "cloudkkt.h"

using cloudjson::text;
using nlohmann::json;

CloudKkt::CloudKkt(const json& value)
{
    read(value);
}

void CloudKkt::read(const json& value)
{
    id = jsonId(value, "id");
    organisation = jsonId(value, "organisation");
    serial = jsonString(value, "serial");
    version = jsonString(value, "version");
}

json CloudKkt::toJson() const
{
    json out = json::object();
    out["id"] = id;
    out["organisation"] = organisation;
    out["serial"] = text(serial);
    out["version"] = text(version);
    return out;
}
