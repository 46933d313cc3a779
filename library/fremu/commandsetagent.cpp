/*
 * Frames the agent request: a numeric agent kind of at most 7, then the transfer operator, payment
 * operator and provider details, with both taxpayer IDs checked.
 */
#include "commandsetagent.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

int CommandSetAgent::prepare()
{
    // Agent kinds are bits 0 to 2.
    constexpr qint64 AgentMax = 7;
    VLOG_DEBUG(QStringLiteral("set agent begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    const qint64 agent = payload.integer(json, tags::Agent);
    // Example: kind 8 (bit 3 set) is refused; kind 5 (bits 0 and 2) passes.
    if (agent > AgentMax)
        payload.reject(tags::Agent);
    payload.writeNumber(tags::Agent, quint64(agent));

    // Names, addresses and actions are re-encoded in the device code page, while phone numbers and
    // taxpayer IDs go out as the caller's UTF-8.
    payload.write(json, tags::TransferOpAddr, FremuPayload::Text::Codepage);
    payload.checkInn(tags::TransferOpInn, payload.text(json, tags::TransferOpInn));
    payload.write(json, tags::TransferOpInn);
    payload.write(json, tags::TransferOpName, FremuPayload::Text::Codepage);
    payload.write(json, tags::TransferOpPhone);
    payload.write(json, tags::PaymentOpPhone);
    payload.write(json, tags::PaymentOpAction, FremuPayload::Text::Codepage);
    payload.write(json, tags::PaymentReceptionOpPhone);
    payload.write(json, tags::ProviderName, FremuPayload::Text::Codepage);
    payload.write(json, tags::ProviderPhone);
    payload.checkInn(tags::ProviderInn, payload.text(json, tags::ProviderInn));
    payload.write(json, tags::ProviderInn);
    return finish(213, payload);
}

} // namespace velmora::lib
