/*
 * Frames the close-receipt request from the task number, the payment sums and the print-forbid
 * flag.
 */
#include "commandclosedoc.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

int CommandCloseDoc::prepare()
{
    VLOG_DEBUG(QStringLiteral("close document begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    // Results are ignored, so a payment the caller leaves out is simply absent from the body.
    for (quint16 tag : {tags::Cash, tags::Credit, tags::Postpay, tags::Prepay, tags::Otherpay, tags::ForbidPrint})
        payload.write(json, tag);
    return finish(209, payload);
}

} // namespace velmora::lib
