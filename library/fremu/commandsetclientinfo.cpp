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
    payload.write(json, tags::ClientIdentData, true);
    payload.write(json, tags::ClientAddress, true);
    // Passed on unchecked, unlike the client of a receipt: the device judges it here.
    payload.write(json, tags::ClientInn);
    payload.write(json, tags::ClientName, true);
    return finish(227, payload);
}

} // namespace velmora::lib
