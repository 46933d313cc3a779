/*
 * Builds device command 217, a fiscal registration, from the caller's JSON. prepare reads the
 * request, makes a FremuPayload for the current task, and lets writeFields copy the registration
 * fields into it before finish receives it. No field is required here. Only the two taxpayer IDs,
 * the company's and the one under tag 96, are checked.
 */
#include "commandfremuregistration.h"

#include <logging.h>

namespace {
enum : quint16 {
    TagRegnum = 28,
    TagFdSerial = 24,
    TagCompanyInn = 92,
    TagTaxcode = 27,
    TagFdMode = 26,
    TagFdExtMode = 49,
    TagAgents = 25,
    TagAutomatNumber = 99,
    TagOfdInn = 96,
    TagSenderEmail = 98,
    TagRegReason = 116,
    TagRegReasonExt = 167,
};
} // namespace

// Calls codepage on the payload first, then writes every field in a fixed order. Each taxpayer ID
// goes through checkInn before its write, and write results are ignored.
void CommandRegistration::writeFields(const Json& request, FremuPayload& payload)
{
    payload.codepage();
    payload.write(request, TagRegnum);
    payload.write(request, TagFdSerial);
    payload.checkInn(TagCompanyInn, payload.text(request, TagCompanyInn));
    payload.write(request, TagCompanyInn);
    payload.write(request, TagTaxcode);
    payload.write(request, TagFdMode);
    payload.write(request, TagFdExtMode);
    payload.write(request, TagAgents);
    payload.write(request, TagAutomatNumber, true);
    payload.checkInn(TagOfdInn, payload.text(request, TagOfdInn));
    payload.write(request, TagOfdInn);
    payload.write(request, TagSenderEmail, true);
    payload.write(request, TagRegReason);
    payload.write(request, TagRegReasonExt);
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
