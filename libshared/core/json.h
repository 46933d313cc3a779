#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>
#include <string>

// JSON is the common currency of device results, library requests and replies.
using Json = nlohmann::json;

namespace velmora {

// Compact text of a JSON value. Device texts may hold bytes that are not UTF-8;
// they are replaced instead of failing the whole result.
std::string dumpJson(const Json& json);
QByteArray dumpJsonBytes(const Json& json);

// Parses JSON text; a JSON null (discarded value) on malformed input, never throws.
Json parseJson(const QByteArray& text);
bool parseJson(const QByteArray& text, Json& out);

// Bytes that are no text (a serial as the device holds it) in JSON text: each byte as the
// character of its value.
std::string latin1Text(const QByteArray& bytes);
// The bytes of such a text at key; false when it is missing, not text, or holds a character
// past 0xFF.
bool latin1Bytes(const Json& json, const char* key, QByteArray* out);

inline std::string toStd(const QString& s)
{
    return s.toStdString();
}
inline QString fromStd(const std::string& s)
{
    return QString::fromStdString(s);
}

} // namespace velmora
