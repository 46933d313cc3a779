/*
 * Builds device command 227 with the client's details from the caller's JSON. codepage is called
 * on the payload, then each field is written if present. No field is required or refused, so an
 * empty request still reaches finish.
 */
#include "commandfremusetclientinfo.h"

#include <logging.h>

int CommandSetClientInfo::prepare()
{
    enum : quint16 {
        TagBirthDate = 158,
        TagCitizenship = 159,
        TagClientIdentType = 160,
        TagClientIdentData = 161,
        TagClientAddress = 162,
        TagClientInn = 63,
        TagClientName = 64,
    };
    VLOG_DEBUG(QStringLiteral("set client info begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    payload.codepage();
    payload.write(json, TagBirthDate);
    payload.write(json, TagCitizenship);
    payload.write(json, TagClientIdentType);
    payload.write(json, TagClientIdentData, true);
    payload.write(json, TagClientAddress, true);
    // Passed on unchecked, unlike the client of a receipt: the device judges it here.
    payload.write(json, TagClientInn);
    payload.write(json, TagClientName, true);
    return finish(227, payload);
}
