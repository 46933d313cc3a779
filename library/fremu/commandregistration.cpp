/*
 * Writes the registration fields into a payload in a fixed order and frames them under the task.
 * The writer uses no command state, so it also runs standalone on any payload.
 */
#include "commandregistration.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

namespace {
} // namespace

void CommandRegistration::writeFields(const Json& request, FremuPayload& payload)
{
    payload.codepage();
    payload.write(request, tags::Regnum);
    payload.write(request, tags::FdSerial);
    // Both taxpayer IDs are checked before they are written, and an empty one passes. A refused ID
    // is still written, which does no harm because finish frames nothing once any key is refused.
    payload.checkInn(tags::CompanyInn, payload.text(request, tags::CompanyInn));
    payload.write(request, tags::CompanyInn);
    payload.write(request, tags::Taxcode);
    payload.write(request, tags::FdMode);
    payload.write(request, tags::FdExtMode);
    payload.write(request, tags::Agents);
    payload.write(request, tags::AutomatNumber, FremuPayload::Text::Codepage);
    payload.checkInn(tags::OfdInn, payload.text(request, tags::OfdInn));
    payload.write(request, tags::OfdInn);
    payload.write(request, tags::SenderEmail, FremuPayload::Text::Codepage);
    payload.write(request, tags::RegReason);
    payload.write(request, tags::RegReasonExt);
}

int CommandRegistration::prepare()
{
    VLOG_DEBUG(QStringLiteral("registration begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    writeFields(json, payload);
    return finish(217, payload);
}

} // namespace velmora::lib
