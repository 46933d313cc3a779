/*
 * Reads cloud account JSON into value objects that keep a saved copy of each editable field. read
 * fills the fields, commit copies them to the saved ones, toJson gives the full object and
 * changesToJson only the fields that differ from their saved copies. The constructors of the name
 * and the info read and then commit, so a fresh object has no changes; CloudAccount commits its
 * info while reading.
 */
#include "cloudaccount.h"

using cloudjson::joinNonEmpty;
using cloudjson::putChange;
using cloudjson::text;
using nlohmann::json;

CloudUserName::CloudUserName(const json& value)
{
    read(value);
    // Committing after the read marks the loaded state as unchanged.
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
    out["first"] = text(first);
    out["second"] = text(second);
    out["last"] = text(last);
    return out;
}

json CloudUserName::changesToJson() const
{
    // Starts as null; CloudUserInfo treats a null result as no name changes.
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
    // The family name comes first, then the first and second names, with empty parts left out.
    return joinNonEmpty({last, first, second}, QStringLiteral(" "));
}

CloudUserInfo::CloudUserInfo(const json& value)
{
    read(value);
    commit();
}

void CloudUserInfo::read(const json& value)
{
    // A value that is not an object leaves the info as it was.
    if (!value.is_object())
        return;
    const auto name_ = value.find("name");
    if (name_ != value.end()) {
        name.read(*name_);
        // The name is committed at once, so a name that was just read is not a change.
        name.commit();
    }
    const auto phones_ = value.find("phones");
    // The phones are not committed here; the constructor and CloudAccount::read commit afterwards.
    if (phones_ != value.end()) {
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
    const json nameChanges = name.changesToJson();
    json phoneChanges;
    putChange(phoneChanges, "mobile", phones.mobile, phones.savedMobile);
    putChange(phoneChanges, "work", phones.work, phones.savedWork);
    putChange(phoneChanges, "home", phones.home, phones.savedHome);
    // Only non-null parts are added, so with no changes the result stays null.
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

CloudAccount::CloudAccount(const json& value)
{
    // No commit here: read commits the info itself, and the account's own fields have no saved
    // copies.
    read(value);
}

void CloudAccount::read(const json& value)
{
    id = jsonId(value, "id");
    login = jsonString(value, "login");
    email = jsonString(value, "email");
    tz = jsonString(value, "tz");
    // A missing info key keeps the previous info.
    const auto info_ = value.find("info");
    if (info_ != value.end()) {
        info.read(*info_);
        info.commit();
    }
}

json CloudAccount::toJson() const
{
    // The info is not included; only id, login, email and tz are written.
    json out = json::object();
    out["id"] = id;
    out["login"] = text(login);
    out["email"] = text(email);
    out["tz"] = text(tz);
    return out;
}
