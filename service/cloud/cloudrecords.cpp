/*
 * Maps the cloud service's JSON objects to Qt value records and back. Each record's read() takes
 * its fields through jsonString and jsonId, which turn missing keys, wrong types and out-of-range
 * numbers into the JSON library's exceptions. The constructors and parse() of the change-tracking
 * records read and then commit, so a freshly read record reports no changes. changesToJson() then
 * compares current text with the saved copies through putChange, and adds a nested record's
 * changes only when they are not null. A parent's read() commits the nested records it fills, so
 * the parent's changes cover only edits made after reading.
 */
#include "cloudrecords.h"

#include <QStringList>

#include <cmath>
#include <string>

using nlohmann::json;

namespace {

// Converts to a UTF-8 std::string so the JSON library stores a string value; a null QString
// becomes an empty JSON string.
json text(const QString& value)
{
    return value.toStdString();
}

// Sets `key` of `out` when the current text differs from its saved copy (case counts; a
// null and an empty text are the same).
void putChange(json& out, const char* key, const QString& current, const QString& saved)
{
    // The result stays null while nothing differs, and the first assignment turns it into an
    // object: current "A" against saved "" gives {key: "A"}.
    if (current != saved)
        out[key] = text(current);
}

// Empty parts are dropped before joining, so no separator is doubled or left at an end: {"X", "",
// "5", ""} with ", " gives "X, 5"; all-empty parts give an empty text.
QString joinNonEmpty(const QStringList& parts, const QString& separator)
{
    QStringList kept;
    for (const QString& part : parts) {
        if (!part.isEmpty())
            kept << part;
    }
    return kept.join(separator);
}

json parseStored(const QByteArray& stored)
{
    // The whole byte range is parsed, so text after the one value, or an empty range, raises the
    // library's parse error; callers that accept empty text check for it first.
    return json::parse(stored.constData(), stored.constData() + stored.size());
}

} // namespace

QString jsonString(const json& object, const char* key)
{
    // No exception here, so a key holding an array or a number reads as all-empty fields.
    if (!object.is_object())
        return QString();
    const auto it = object.find(key);
    // An absent key and a JSON null both give a null QString.
    if (it == object.end() || it->is_null())
        return QString();
    // Raises type error 302 for anything but a string.
    const std::string value = it->get<std::string>();
    // A text ends at its first NUL, as the service's own readers see it.
    return QString::fromUtf8(value.c_str());
}

qint64 jsonId(const json& object, const char* key)
{
    // A non-object is rejected here with type error 305, before at() is reached.
    if (!object.is_object()) {
        throw json::type_error::create(305,
            std::string("cannot use operator[] with a string argument with ") + object.type_name(),
            &object);
    }
    const json& value = object.at(key);
    // The library would read a boolean as 0 or 1; an id never is one.
    if (!value.is_number()) {
        throw json::type_error::create(302,
            std::string("type must be number, but is ") + value.type_name(), &value);
    }
    // Floating values are cut toward zero: 12.9 gives 12 and -12.9 gives -12.
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // 2^63 itself does not fit; every double below it in magnitude does.
        if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) {
            throw json::out_of_range::create(406,
                std::string("number overflow reading \"") + key + "\"", &value);
        }
        return static_cast<qint64>(number);
    }
    // An unsigned value such as 9223372036854775808 would not keep its value in get<qint64>(), so
    // it is rejected before the conversion.
    if (value.is_number_unsigned()
        && value.get<json::number_unsigned_t>() > json::number_unsigned_t(INT64_MAX)) {
        throw json::out_of_range::create(406,
            std::string("number overflow reading \"") + key + "\"", &value);
    }
    // Only a signed integer or an unsigned one up to INT64_MAX reaches here, and both fit exactly.
    return value.get<qint64>();
}

// --- CloudUserName

CloudUserName::CloudUserName(const json& value)
{
    read(value);
    // The saved copies then equal what the server sent, so changesToJson() starts out null.
    commit();
}

void CloudUserName::read(const json& value)
{
    first = jsonString(value, "first");
    second = jsonString(value, "second");
    last = jsonString(value, "last");
}

json CloudUserName::toJson() const
{
    json out = json::object();
    // Every field is written, empty ones as "", so the object always has all three keys.
    out["first"] = text(first);
    out["second"] = text(second);
    out["last"] = text(last);
    return out;
}

json CloudUserName::changesToJson() const
{
    // Stays null when no field changed; the parent records test this with is_null().
    json out;
    putChange(out, "first", first, savedFirst);
    putChange(out, "second", second, savedSecond);
    putChange(out, "last", last, savedLast);
    return out;
}

void CloudUserName::commit()
{
    savedFirst = first;
    savedSecond = second;
    savedLast = last;
}

QString CloudUserName::toString() const
{
    // Surname comes first: first "A", second "", last "B" gives "B A".
    return joinNonEmpty({last, first, second}, QStringLiteral(" "));
}

// --- CloudUserInfo

CloudUserInfo::CloudUserInfo(const json& value)
{
    read(value);
    commit();
}

void CloudUserInfo::read(const json& value)
{
    if (!value.is_object())
        return;
    const auto name_ = value.find("name");
    if (name_ != value.end()) {
        name.read(*name_);
        name.commit();
    }
    const auto phones_ = value.find("phones");
    if (phones_ != value.end()) {
        // A "phones" value that is not an object empties all three numbers, since jsonString
        // returns empty for it.
        phones.mobile = jsonString(*phones_, "mobile");
        phones.work = jsonString(*phones_, "work");
        phones.home = jsonString(*phones_, "home");
    }
}

json CloudUserInfo::toJson() const
{
    json out = json::object();
    out["name"] = name.toJson();
    json phoneList = json::object();
    phoneList["mobile"] = text(phones.mobile);
    phoneList["work"] = text(phones.work);
    phoneList["home"] = text(phones.home);
    out["phones"] = phoneList;
    return out;
}

json CloudUserInfo::changesToJson() const
{
    json out;
    // Each part is added only when non-null, so an edit of the work phone alone gives {"phones":
    // {"work": ...}}, and an unchanged record gives null.
    const json nameChanges = name.changesToJson();
    json phoneChanges;
    putChange(phoneChanges, "mobile", phones.mobile, phones.savedMobile);
    putChange(phoneChanges, "work", phones.work, phones.savedWork);
    putChange(phoneChanges, "home", phones.home, phones.savedHome);
    if (!nameChanges.is_null())
        out["name"] = nameChanges;
    if (!phoneChanges.is_null())
        out["phones"] = phoneChanges;
    return out;
}

void CloudUserInfo::commit()
{
    name.commit();
    phones.savedMobile = phones.mobile;
    phones.savedWork = phones.work;
    phones.savedHome = phones.home;
}

// --- CloudAccount

CloudAccount::CloudAccount(const json& value)
{
    // No commit here: the account's own fields have no saved copies, and read() commits info
    // itself.
    read(value);
}

void CloudAccount::read(const json& value)
{
    // The id is read first, so a missing or bad id raises before any field changes.
    id = jsonId(value, "id");
    login = jsonString(value, "login");
    email = jsonString(value, "email");
    tz = jsonString(value, "tz");
    // The value is an object by now, since jsonId raised otherwise.
    const auto info_ = value.find("info");
    if (info_ != value.end()) {
        info.read(*info_);
        info.commit();
    }
}

json CloudAccount::toJson() const
{
    json out = json::object();
    // Written as a JSON number.
    out["id"] = id;
    out["login"] = text(login);
    out["email"] = text(email);
    out["tz"] = text(tz);
    return out;
}

// --- CloudAddress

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
    // {"C", "", "12", ""} gives "C, 12".
    return joinNonEmpty({city, street, building, office}, QStringLiteral(", "));
}

// --- CloudOrganisationInfo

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
    // A "card" that is not an object leaves the address unchanged, as a missing one does.
    if (card == value.end() || !card->is_object())
        return;
    const auto address = card->find("real_address");
    if (address == card->end())
        return;
    // The address value may have any type; CloudAddress::read() empties every field for one that
    // is not an object.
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
    // An unchanged address makes the whole record report null; otherwise indexing the null result
    // builds {"card": {"real_address": changes}}.
    const json address = realAddress.changesToJson();
    if (address.is_null())
        return json();
    json out;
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
    // Empty stored text gives a default record without parsing, since parsing an empty range
    // raises.
    if (text.isEmpty())
        return info;
    info.read(parseStored(text));
    // The commit makes the loaded record report no changes, whether or not the text held an
    // address.
    info.commit();
    return info;
}

// --- CloudOrganisation

CloudOrganisation::CloudOrganisation(const json& value)
{
    read(value);
    // info.read() commits the address it finds; this commit also covers an info without one.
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
    out["id"] = id;
    out["name"] = text(name);
    out["inn"] = text(inn);
    return out;
}

// --- CloudKktInfo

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
    if (text.isEmpty())
        return info;
    info.read(parseStored(text));
    info.commit();
    return info;
}

// --- CloudKkt

CloudKkt::CloudKkt(const json& value)
{
    read(value);
}

void CloudKkt::read(const json& value)
{
    id = jsonId(value, "id");
    // A bad "organisation" raises after the id has already been replaced.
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
