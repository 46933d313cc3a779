/*
 * Converts organisation records between the cloud service's JSON and C++ objects.
 * CloudOrganisationInfo reads only "card"."real_address" into its address and commits it.
 * changesToJson() then reports just what the address itself reports as changed. CloudOrganisation
 * reads id, name, inn and, when present, info.
 */
#include "cloudorganisation.h"

using cloudjson::parseStored;
using cloudjson::text;
using nlohmann::json;

CloudOrganisationInfo::CloudOrganisationInfo(const json& value)
{
    read(value);
    commit();
}

void CloudOrganisationInfo::read(const json& value)
{
    if (!value.is_object())
        return;
    const auto card = value.find("card");
    if (card == value.end() || !card->is_object())
        return;
    const auto address = card->find("real_address");
    if (address == card->end())
        return;
    realAddress.read(*address);
    realAddress.commit();
}

json CloudOrganisationInfo::toJson() const
{
    json card = json::object();
    card["real_address"] = realAddress.toJson();
    json out = json::object();
    out["card"] = card;
    return out;
}

json CloudOrganisationInfo::changesToJson() const
{
    const json address = realAddress.changesToJson();
    // No address changes gives a null value rather than an object holding an empty card.
    if (address.is_null())
        return json();
    json out;
    // On a null value, operator[] builds the nested "card" object.
    out["card"]["real_address"] = address;
    return out;
}

void CloudOrganisationInfo::commit()
{
    realAddress.commit();
}

CloudOrganisationInfo CloudOrganisationInfo::parse(const QByteArray& text)
{
    CloudOrganisationInfo info;
    // An empty column gives an empty record without parsing.
    if (text.isEmpty())
        return info;
    info.read(parseStored(text));
    info.commit();
    return info;
}

CloudOrganisation::CloudOrganisation(const json& value)
{
    read(value);
    info.commit();
}

void CloudOrganisation::read(const json& value)
{
    id = jsonId(value, "id");
    name = jsonString(value, "name");
    inn = jsonString(value, "inn");
    const auto info_ = value.find("info");
    if (info_ != value.end())
        info.read(*info_);
}

json CloudOrganisation::toJson() const
{
    json out = json::object();
    // The info block is left out of the output.
    out["id"] = id;
    out["name"] = text(name);
    out["inn"] = text(inn);
    return out;
}
