#include "cloudjson.h"

#include <cmath>
#include <string>

using nlohmann::json;

namespace cloudjson {

json text(const QString& value)
{
    return value.toStdString();
}

void putChange(json& out, const char* key, const QString& current, const QString& saved)
{
    if (current != saved)
        out[key] = text(current);
}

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
    return json::parse(stored.constData(), stored.constData() + stored.size());
}

} // namespace cloudjson

QString jsonString(const json& object, const char* key)
{
    if (!object.is_object())
        return QString();
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return QString();
    // Raises type error 302 for anything but a string.
    const std::string value = it->get<std::string>();
    // A text ends at its first NUL, as the service's own readers see it.
    return QString::fromUtf8(value.c_str());
}

qint64 jsonId(const json& object, const char* key)
{
    if (!object.is_object()) {
        throw json::type_error::create(
            305, std::string("cannot use operator[] with a string argument with ") + object.type_name(), &object);
    }
    const json& value = object.at(key);
    // The library would read a boolean as 0 or 1; an id never is one.
    if (!value.is_number()) {
        throw json::type_error::create(302, std::string("type must be number, but is ") + value.type_name(), &value);
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        // 2^63 itself does not fit; every double below it in magnitude does.
        if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) {
            throw json::out_of_range::create(406, std::string("number overflow reading \"") + key + "\"", &value);
        }
        return static_cast<qint64>(number);
    }
    if (value.is_number_unsigned() && value.get<json::number_unsigned_t>() > json::number_unsigned_t(INT64_MAX)) {
        throw json::out_of_range::create(406, std::string("number overflow reading \"") + key + "\"", &value);
    }
    return value.get<qint64>();
}
