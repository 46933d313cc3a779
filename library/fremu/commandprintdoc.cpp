/*
 * Frames a reprint from the task and the document number; nothing is checked, so without a number
 * only the task goes out.
 */
#include "commandprintdoc.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

int CommandPrintDoc::prepare()
{
    VLOG_DEBUG(QStringLiteral("print document begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    payload.write(json, tags::FdNumber);
    return finish(220, payload);
}

} // namespace velmora::lib
