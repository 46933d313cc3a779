/*
 * Builds device command 211, which prints one text with an optional text type.
 */
#include "commandfremuprint.h"

#include <logging.h>

int CommandPrint::prepare()
{
    enum : quint16 { TagText = 42, TagTextType = 120 };
    VLOG_DEBUG(QStringLiteral("print begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    // The text is required and is refused when write returns false.
    if (!payload.write(json, TagText, true))
        payload.reject(TagText);
    payload.write(json, TagTextType);
    return finish(211, payload);
}
