#pragma once

#include "cloudjson.h"

#include <QString>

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
