/*
 * Converts between JSON values and their text without letting malformed input or non-UTF-8 device
 * text escape as an exception. It also carries raw bytes through JSON as Latin-1 text, one
 * character per byte.
 */
#include "json.h"

namespace velmora {

std::string dumpJson(const Json& json)
{
    try {
        // Indent -1 gives compact output, and the replace handler puts U+FFFD in place of invalid
        // UTF-8. Anything still thrown yields an empty string.
        return json.dump(-1, ' ', false, Json::error_handler_t::replace);
    } catch (...) {
        return std::string();
    }
}

QByteArray dumpJsonBytes(const Json& json)
{
    const std::string text = dumpJson(json);
    return QByteArray(text.data(), int(text.size()));
}

bool parseJson(const QByteArray& text, Json& out)
{
    // With exceptions off, a parse error returns a discarded value, which is reset to null.
    out = Json::parse(text.constData(), text.constData() + text.size(), nullptr, false);
    if (out.is_discarded()) {
        out = Json();
        return false;
    }
    return true;
}

Json parseJson(const QByteArray& text)
{
    Json out;
    parseJson(text, out);
    return out;
}

std::string latin1Text(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes).toStdString();
}

bool latin1Bytes(const Json& json, const char* key, QByteArray* out)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return false;
    const QString text = QString::fromStdString(it->get<std::string>());
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    *out = text.toLatin1();
    return true;
}

} // namespace velmora
