/*
 * Builds device command 209, which closes the open receipt, from the payments in the caller's
 * JSON.
 */
#include "commandfremuclosedoc.h"

#include <logging.h>

int CommandCloseDoc::prepare()
{
    enum : quint16 {
        TagCash = 31,
        TagCredit = 32,
        TagPostpay = 33,
        TagPrepay = 34,
        TagOtherpay = 35,
        TagForbidPrint = 140,
    };
    VLOG_DEBUG(QStringLiteral("close document begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    // Each write result is ignored, so an empty request still reaches finish.
    for (quint16 tag : {TagCash, TagCredit, TagPostpay, TagPrepay, TagOtherpay, TagForbidPrint})
        payload.write(json, tag);
    return finish(209, payload);
}
