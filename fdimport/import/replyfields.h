#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Fields of a device reply's JSON, looked up by the key the main tag table gives the tag.
namespace replyfields {

// The reply as JSON; the JSON null when the text is empty, not JSON or the JSON null itself.
Json parse(const QByteArray& response);

// The number under the tag's key: booleans read as 0 or 1, fractions are dropped, anything
// else (or no such key) reads as 0.
quint64 number(const Json& reply, quint16 tag);
// The text under the tag's key as its UTF-8 bytes; empty when absent or not a text.
QByteArray text(const Json& reply, quint16 tag);
// The bytes of the Base64 text under "data"; false when the reply has no such text.
bool data(const Json& reply, QByteArray* bytes);

// "major.minor.build" of the version word (major in the top 4 bits) and the build.
QString versionText(quint16 version, quint16 build);

// A byte string as messages show it: Latin-1 up to the first zero byte.
QString latin1Text(const QByteArray& bytes);

} // namespace replyfields
