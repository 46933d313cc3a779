/*
 * Reads the "response" and "extended" integers of a reply text; a null text, invalid JSON, a
 * non-object or a key that jsonToInteger refuses leaves that field at -1.
 */
#include "response.h"

#include "core/tlvparser.h"

namespace velmora {

Response::Response(const char* text)
{
    if (!text || !parseJson(QByteArray(text), json) || !json.is_object())
        return;
    int value = 0;
    const auto r = json.find("response");
    if (r != json.end() && jsonToInteger(*r, value))
        response = value;
    const auto e = json.find("extended");
    if (e != json.end() && jsonToInteger(*e, value))
        extended = value;
}

Response::~Response() = default;

} // namespace velmora
