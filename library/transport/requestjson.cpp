#include "requestjson.h"

#include "command.h"

namespace velmora::lib {

namespace requestjson {

QByteArray requestText(const char* json)
{
    return json ? QByteArray(json) : QByteArrayLiteral("null");
}

int nestingDepth(const QByteArray& text)
{
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = qMax(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

int parseRequest(const QByteArray& text, Json& out)
{
    // JSON values are copied, compared and written recursively: a request nested beyond
    // any sensible shape is unusable, like text that is not JSON at all.
    if (nestingDepth(text) > MaxRequestDepth) {
        out = Json::object();
        return 0;
    }
    if (!velmora::parseJson(text, out)) {
        out = Json::object();
        return 0;
    }
    return out.is_null() ? libresult::NullRequest : 0;
}

} // namespace requestjson

} // namespace velmora::lib
