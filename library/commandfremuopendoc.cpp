/*
 * Builds device command 205, which opens a receipt, from the caller's JSON. Fields are written
 * into a FremuPayload for the current task in a fixed order, and finish receives the result. The
 * document kind and some identification of the cashier are required. Taxpayer IDs go through
 * checkInn before they are written. A missing or over-long value goes to reject while the rest of
 * the body is still written.
 */
#include "commandfremuopendoc.h"

#include <logging.h>

namespace {
enum : quint16 {
    TagDocKind = 14,
    TagTaxcode = 27,
    TagUserId = 13,
    TagUserName = 50,
    TagUserInn = 52,
    TagForcePrint = 62,
    TagClientContact = 61,
    TagClientInn = 63,
    TagClientName = 64,
    TagCorrectionKind = 111,
    TagCorrectionDate = 112,
    TagCorrectionDocument = 113,
    TagCorrectionDescription = 114,
    TagAdditionalProps = 175,
};
// The device keeps the additional receipt attribute in a 16-byte field.
constexpr int AdditionalPropsMax = 16;
} // namespace

int CommandOpenDoc::prepare()
{
    VLOG_DEBUG(QStringLiteral("open document begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    // The document kind is required; the tax code is optional.
    if (!payload.write(json, TagDocKind))
        payload.reject(TagDocKind);
    payload.write(json, TagTaxcode);
    payload.codepage();

    // Any one of cashier ID, name or taxpayer ID is enough. Only when all three are zero or empty
    // are all three refused. The name is converted to the device code page, while the taxpayer ID
    // goes out as its raw bytes.
    const qint64 userId = payload.integer(json, TagUserId);
    const std::string userName = payload.text(json, TagUserName);
    const std::string userInn = payload.text(json, TagUserInn);
    payload.checkInn(TagUserInn, userInn);
    if (userId != 0)
        payload.writeNumber(TagUserId, quint64(userId));
    if (!userName.empty())
        payload.writeBytes(TagUserName, payload.toCodepage(userName));
    if (userId == 0 && userName.empty() && userInn.empty()) {
        payload.reject(TagUserId);
        payload.reject(TagUserName);
        payload.reject(TagUserInn);
    }
    if (!userInn.empty())
        payload.writeBytes(TagUserInn, QByteArray::fromStdString(userInn));

    payload.write(json, TagForcePrint);
    payload.write(json, TagClientContact, true);
    // The client's taxpayer ID is checked and then written like any other optional field.
    payload.checkInn(TagClientInn, payload.text(json, TagClientInn));
    payload.write(json, TagClientInn);
    payload.write(json, TagClientName, true);
    payload.write(json, TagCorrectionKind);
    payload.write(json, TagCorrectionDate);
    payload.write(json, TagCorrectionDocument, true);
    payload.write(json, TagCorrectionDescription, true);

    // The limit is measured after code page conversion, so a text that converts to 17 or more
    // bytes is refused. The write below still runs for it.
    if (payload.toCodepage(payload.text(json, TagAdditionalProps)).size() > AdditionalPropsMax)
        payload.reject(TagAdditionalProps);
    payload.write(json, TagAdditionalProps, true);
    return finish(205, payload);
}
