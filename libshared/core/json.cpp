#include "json.h"

namespace velmora {

std::string dumpJson(const Json& json)
{
    try {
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

} // namespace velmora
