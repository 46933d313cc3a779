#pragma once

#include "core/json.h"

#include <QByteArray>

namespace velmora::lib {

// The caller's request text as every command reads it: one reading, shared by the exports
// and by the device and register-emulation commands below them.
namespace requestjson {

// The caller's request text; the JSON literal null for a null pointer.
QByteArray requestText(const char* json);

// Requests nested deeper than this are treated as unusable text.
constexpr int MaxRequestDepth = 64;
// The deepest nesting of arrays and objects in a JSON text (strings skipped).
int nestingDepth(const QByteArray& text);

// Reads a request without exceptions. A text that is not JSON becomes an object without
// keys, anything else stays as parsed (a value that is not an object simply has no fields);
// the JSON literal null is refused with -9. 0 otherwise.
int parseRequest(const QByteArray& text, Json& out);

} // namespace requestjson

} // namespace velmora::lib
