/*
 * Frames a free-text print. The text is required and is re-encoded in the device code page; the
 * text type is optional.
 */
#include "commandprint.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

int CommandPrint::prepare()
{
    VLOG_DEBUG(QStringLiteral("print begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    if (!payload.write(json, tags::Text, FremuPayload::Text::Codepage))
        payload.reject(tags::Text);
    payload.write(json, tags::TextType);
    return finish(211, payload);
}

} // namespace velmora::lib
