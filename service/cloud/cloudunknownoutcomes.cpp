/*
 * Builds the keys of requests that create something and keeps the set of those whose outcome is
 * unknown. A device task is keyed by its task type and an account by its login, both read from the
 * body. A device, an organisation and an invitation are keyed by the SHA-256 digest of the whole
 * body, so only byte-identical bodies match. Ordering by kind, then object, then detail lets
 * std::set hold the keys. remember() and forget() log only when the set actually changes, naming
 * just the kind.
 */
#include "cloudunknownoutcomes.h"

#include "core/json.h"
#include "core/logging.h"

#include <QCryptographicHash>

#include <tuple>

namespace {

// The text of `key` in a JSON object body, whole (also past a NUL); empty when the body is
// not an object or the value is not a string.
QString bodyText(const QByteArray& body, const char* key)
{
    Json object;
    // A body that velmora::parseJson fails on, or one that is not an object, gives an empty text
    // without raising, so a key is still built.
    if (!velmora::parseJson(body, object) || !object.is_object())
        return QString();
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return QString();
    return QString::fromStdString(it->get<std::string>());
}

QString digest(const QByteArray& body)
{
    // 64 lowercase hexadecimal characters.
    return QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
}

CloudCreation make(CloudCreation::Kind kind, const QString& object, const QString& detail)
{
    CloudCreation c;
    c.kind = kind;
    c.object = object;
    c.detail = detail;
    return c;
}

const char* kindName(CloudCreation::Kind kind)
{
    switch (kind) {
    case CloudCreation::Kind::Device:
        return "device";
    case CloudCreation::Kind::DeviceTask:
        return "device task";
    case CloudCreation::Kind::Account:
        return "account";
    case CloudCreation::Kind::Organisation:
        return "organisation";
    case CloudCreation::Kind::Invitation:
        return "invitation";
    // None falls out of the switch into the "nothing" return, as does any value outside the listed
    // kinds.
    case CloudCreation::Kind::None:
        break;
    }
    return "nothing";
}

} // namespace

bool CloudCreation::operator==(const CloudCreation& other) const
{
    return kind == other.kind && object == other.object && detail == other.detail;
}

bool CloudCreation::operator<(const CloudCreation& other) const
{
    // std::tie compares lexicographically: the kind decides first, and the object and the detail
    // break ties in that order.
    return std::tie(kind, object, detail) < std::tie(other.kind, other.object, other.detail);
}

CloudCreation CloudCreation::deviceTask(qint64 deviceId, const QString& taskType)
{
    return make(Kind::DeviceTask, QString::number(deviceId), taskType);
}

CloudCreation CloudCreation::account(const QString& login)
{
    return make(Kind::Account, login, QString());
}

CloudCreation CloudCreation::deviceTask(qint64 deviceId, const QByteArray& body)
{
    // A body without a string "task_type" gives an empty detail, so every such task on one device
    // shares one key.
    return deviceTask(deviceId, bodyText(body, "task_type"));
}

CloudCreation CloudCreation::account(const QByteArray& body)
{
    return account(bodyText(body, "login"));
}

CloudCreation CloudCreation::device(const QByteArray& body)
{
    return make(Kind::Device, QString(), digest(body));
}

CloudCreation CloudCreation::organisation(const QByteArray& body)
{
    return make(Kind::Organisation, QString(), digest(body));
}

CloudCreation CloudCreation::invitation(qint64 organisationId, const QByteArray& body)
{
    return make(Kind::Invitation, QString::number(organisationId), digest(body));
}

void CloudUnknownOutcomes::remember(const CloudCreation& what)
{
    // A null key is never stored or logged; a repeated key is kept once and logged only the first
    // time.
    if (what.isNull())
        return;
    // The object (a login among them) stays out of the log.
    if (entries.insert(what).second)
        VLOG_INFO(QStringLiteral("cloud: outcome of a %1 request unknown").arg(QLatin1String(kindName(what.kind))));
}

void CloudUnknownOutcomes::forget(const CloudCreation& what)
{
    // erase() returns how many keys were removed, so forgetting an absent key logs nothing.
    if (entries.erase(what) != 0)
        VLOG_INFO(QStringLiteral("cloud: outcome of a %1 request settled").arg(QLatin1String(kindName(what.kind))));
}

bool CloudUnknownOutcomes::isUnknown(const CloudCreation& what) const
{
    // In a set the count is 0 or 1.
    return entries.count(what) != 0;
}
