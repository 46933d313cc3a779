/*
 * Wraps the address of a device's info. Reading commits the address at once; changesToJson() nests
 * the address changes under "address", or gives null when there are none; parse() turns the stored
 * column text back into a committed record.
 */
#include "cloudkktinfo.h"

using cloudjson::parseStored;
using nlohmann::json;

CloudKktInfo::CloudKktInfo(const json& value)
{
    read(value);
    commit();
}

void CloudKktInfo::read(const json& value)
{
    if (!value.is_object())
        return;
    const auto address_ = value.find("address");
    if (address_ == value.end())
        return;
    address.read(*address_);
    address.commit();
}

json CloudKktInfo::toJson() const
{
    json out = json::object();
    out["address"] = address.toJson();
    return out;
}

json CloudKktInfo::changesToJson() const
{
    const json changes = address.changesToJson();
    if (changes.is_null())
        return json();
    json out;
    out["address"] = changes;
    return out;
}

void CloudKktInfo::commit()
{
    address.commit();
}

CloudKktInfo CloudKktInfo::parse(const QByteArray& text)
{
    CloudKktInfo info;
    // An empty column gives a default record without parsing, so an unset info never raises a
    // parse error and reports no changes.
    if (text.isEmpty())
        return info;
    info.read(parseStored(text));
    info.commit();
    return info;
}
