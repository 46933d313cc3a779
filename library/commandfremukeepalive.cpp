#include "commandfremukeepalive.h"

#include <logging.h>

int CommandKeepAlive::prepare()
{
    enum : quint16 { TagTimeout = 138 };
    VLOG_DEBUG(QStringLiteral("keep alive begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    // Keep-alive never runs under a task: the body is the time-out alone, if any.
    FremuPayload payload(0);
    payload.write(json, TagTimeout);
    return finish(224, payload);
}
