#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QtGlobal>

// Reading device results without trusting their shape: a key that is missing or holds a
// value of another type reads as absent or empty instead of throwing.
namespace jsonvalue {

inline bool has(const Json& object, const char* key)
{
    return object.is_object() && object.contains(key) && !object.at(key).is_null();
}

// An integral number as a 64-bit value; `fallback` for anything else.
inline qint64 integer(const Json& value, qint64 fallback = 0)
{
    if (value.is_number_unsigned())
        return qint64(value.get<quint64>());
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        const double d = value.get<double>();
        return (d > -9.2e18 && d < 9.2e18) ? qint64(d) : fallback;
    }
    return fallback;
}

inline qint64 integer(const Json& object, const char* key, qint64 fallback = 0)
{
    return has(object, key) ? integer(object.at(key), fallback) : fallback;
}

// A text value's bytes; empty for anything that is not a string.
inline QByteArray text(const Json& object, const char* key)
{
    if (!has(object, key) || !object.at(key).is_string())
        return QByteArray();
    const std::string& s = object.at(key).get_ref<const std::string&>();
    return QByteArray(s.data(), int(s.size()));
}

} // namespace jsonvalue
