#include "commandsetclientinfo.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

int CommandSetClientInfo::prepare()
{
    VLOG_DEBUG(QStringLiteral("set client info begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    payload.codepage();
    payload.write(json, tags::BirthDate);
    payload.write(json, tags::Citizenship);
    payload.write(json, tags::ClientIdentType);
    payload.write(json, tags::ClientIdentData, FremuPayload::Text::Codepage);
    payload.write(json, tags::ClientAddress, FremuPayload::Text::Codepage);
    // Passed on unchecked, unlike the client of a receipt: the device judges it here.
    payload.write(json, tags::ClientInn);
    payload.write(json, tags::ClientName, FremuPayload::Text::Codepage);
    return finish(227, payload);
}

} // namespace velmora::lib
