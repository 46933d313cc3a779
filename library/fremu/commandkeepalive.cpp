#include "commandkeepalive.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

int CommandKeepAlive::prepare()
{
    VLOG_DEBUG(QStringLiteral("keep alive begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    // Keep-alive never runs under a task: the body is the time-out alone, if any.
    FremuPayload payload(0);
    payload.write(json, tags::Timeout);
    return finish(224, payload);
}

} // namespace velmora::lib
