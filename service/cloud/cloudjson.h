#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

// The cloud service exchanges accounts, organisations, devices and addresses as JSON
// objects; the cloud value records (CloudAccount, CloudOrganisation, CloudAddress, CloudKkt,
// CloudKktInfo and the records they hold) map them to Qt fields. The organisation and device
// info records are also the JSON text of the info columns of the local org and device tables.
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

// What the cloud records share when they read and write their JSON.
namespace cloudjson {

nlohmann::json text(const QString& value);
// Sets `key` of `out` when the current text differs from its saved copy (case counts; a
// null and an empty text are the same).
void putChange(nlohmann::json& out, const char* key, const QString& current, const QString& saved);
QString joinNonEmpty(const QStringList& parts, const QString& separator);
// A stored info text as JSON; anything but one JSON value raises the JSON library's parse
// error.
nlohmann::json parseStored(const QByteArray& stored);

} // namespace cloudjson
