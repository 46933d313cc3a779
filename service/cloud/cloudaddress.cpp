/*
 * Maps an address JSON object to four text fields, each with a saved copy. The constructor reads
 * and then commits, so a fresh record reports no changes, and changesToJson() lists only the
 * fields edited since the last commit().
 */
#include "cloudaddress.h"

using cloudjson::joinNonEmpty;
using cloudjson::putChange;
using cloudjson::text;
using nlohmann::json;

CloudAddress::CloudAddress(const json& value)
{
    read(value);
    commit();
}

void CloudAddress::read(const json& value)
{
    city = jsonString(value, "city");
    street = jsonString(value, "street");
    building = jsonString(value, "building");
    office = jsonString(value, "office");
}

json CloudAddress::toJson() const
{
    json out = json::object();
    out["city"] = text(city);
    out["street"] = text(street);
    out["building"] = text(building);
    out["office"] = text(office);
    return out;
}

json CloudAddress::changesToJson() const
{
    json out;
    putChange(out, "city", city, savedCity);
    putChange(out, "street", street, savedStreet);
    putChange(out, "building", building, savedBuilding);
    putChange(out, "office", office, savedOffice);
    return out;
}

void CloudAddress::commit()
{
    savedCity = city;
    savedStreet = street;
    savedBuilding = building;
    savedOffice = office;
}

QString CloudAddress::toString() const
{
    // With city "A", street empty, building "5" and office empty, this gives "A, 5".
    return joinNonEmpty({city, street, building, office}, QStringLiteral(", "));
}
