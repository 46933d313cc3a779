#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

// The cloud service exchanges accounts, organisations, devices and addresses as JSON
// objects; these value records map them to Qt fields. The organisation and device info
// records are also the JSON text of the info columns of the local org and device tables.
//
// Malformed or mistyped JSON is reported through the JSON library's exceptions
// (nlohmann::json::exception and its subclasses); callers that read outside JSON catch them.
//
// Records that track changes keep a saved copy of each text field, taken by commit();
// changesToJson() writes only the fields that differ from it (null when none do), for the
// partial updates of the cloud service.

// The text of `key` in `object`: empty when `object` is not an object or the key is absent
// or null; UTF-8 up to the first NUL character. A value of another type raises the JSON
// library's type error 302 ("type must be string, but is ...").
QString jsonString(const nlohmann::json& object, const char* key);

// A required numeric key as a 64-bit integer; a fraction is cut off toward zero.
// Raises the JSON library's errors: out_of_range 403 when the key is absent, type error 302
// when the value is not a number, out_of_range 406 when it does not fit in 64 bits, type
// error 305 when `object` is not an object.
qint64 jsonId(const nlohmann::json& object, const char* key);

class CloudUserName
{
public:
    CloudUserName() = default;
    explicit CloudUserName(const nlohmann::json& value);

    // Every field is set from its key; a value that is not an object empties them all.
    void read(const nlohmann::json& value);
    nlohmann::json toJson() const;
    nlohmann::json changesToJson() const;
    void commit();
    // Surname, given name and patronymic, the non-empty ones joined with a blank.
    QString toString() const;

    QString first;
    QString second;
    QString last;
    QString savedFirst;
    QString savedSecond;
    QString savedLast;
};

// Read, written and committed by CloudUserInfo.
class CloudPhones
{
public:
    QString mobile;
    QString work;
    QString home;
    QString savedMobile;
    QString savedWork;
    QString savedHome;
};

class CloudUserInfo
{
public:
    CloudUserInfo() = default;
    explicit CloudUserInfo(const nlohmann::json& value);

    // "name" is read and committed when present; "phones" is read when present but its
    // saved copies stay (the caller commits). A value that is not an object changes nothing.
    void read(const nlohmann::json& value);
    nlohmann::json toJson() const;
    nlohmann::json changesToJson() const;
    void commit();

    CloudUserName name;
    CloudPhones phones;
};

class CloudAccount
{
public:
    CloudAccount() = default;
    explicit CloudAccount(const nlohmann::json& value);

    // "id" is required; "info", when present, is read into `info` and committed.
    void read(const nlohmann::json& value);
    // Without "info".
    nlohmann::json toJson() const;

    qint64 id = 0;
    QString login;
    QString email;
    QString tz;
    CloudUserInfo info;
};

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
