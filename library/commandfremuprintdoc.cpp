/*
 * Builds device command 220 for the current task, naming the document to print by its number.
 */
#include "commandfremuprintdoc.h"

#include <logging.h>

int CommandPrintDoc::prepare()
{
    enum : quint16 { TagFdNumber = 59 };
    VLOG_DEBUG(QStringLiteral("print document begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    // The number is optional, and nothing is refused here.
    payload.write(json, TagFdNumber);
    return finish(220, payload);
}
