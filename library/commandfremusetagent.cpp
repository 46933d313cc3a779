/*
 * Builds device command 213, the agent data, from the caller's JSON. The agent kind is
 * range-checked and always written. The transfer operator, payment operator and provider details
 * that follow are optional. Their two taxpayer IDs are checked with checkInn before being written.
 */
#include "commandfremusetagent.h"

#include <logging.h>

int CommandSetAgent::prepare()
{
    enum : quint16 {
        TagAgent = 66,
        TagTransferOpAddr = 68,
        TagTransferOpInn = 70,
        TagTransferOpName = 69,
        TagTransferOpPhone = 67,
        TagPaymentOpPhone = 71,
        TagPaymentOpAction = 72,
        TagPaymentReceptionOpPhone = 73,
        TagProviderName = 76,
        TagProviderPhone = 74,
        TagProviderInn = 75,
    };
    // Agent kinds are bits 0 to 2.
    constexpr qint64 AgentMax = 7;
    VLOG_DEBUG(QStringLiteral("set agent begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    // The kind is a bit mask. The value 5 (bits 0 and 2) passes, and so does 0. The value 8 lies
    // outside the three bits and is refused, yet it is still written below.
    const qint64 agent = payload.integer(json, TagAgent);
    if (agent > AgentMax)
        payload.reject(TagAgent);
    payload.writeNumber(TagAgent, quint64(agent));

    payload.write(json, TagTransferOpAddr, true);
    payload.checkInn(TagTransferOpInn, payload.text(json, TagTransferOpInn));
    payload.write(json, TagTransferOpInn);
    payload.write(json, TagTransferOpName, true);
    payload.write(json, TagTransferOpPhone);
    payload.write(json, TagPaymentOpPhone);
    payload.write(json, TagPaymentOpAction, true);
    payload.write(json, TagPaymentReceptionOpPhone);
    payload.write(json, TagProviderName, true);
    payload.write(json, TagProviderPhone);
    payload.checkInn(TagProviderInn, payload.text(json, TagProviderInn));
    payload.write(json, TagProviderInn);
    return finish(213, payload);
}
