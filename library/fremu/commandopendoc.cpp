/*
 * Builds the open-document request. The document kind is required. It is followed by the tax code,
 * a cashier given by number, name or taxpayer ID, the client and correction details, and an
 * additional attribute capped at 16 device code-page bytes.
 */
#include "commandopendoc.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

namespace {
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
    // A missing kind is refused, but building goes on, so the reply lists every bad key at once.
    if (!payload.write(json, tags::DocKind))
        payload.reject(tags::DocKind);
    payload.write(json, tags::Taxcode);
    payload.codepage();

    const qint64 userId = payload.integer(json, tags::UserId);
    const std::string userName = payload.text(json, tags::UserName);
    const std::string userInn = payload.text(json, tags::UserInn);
    payload.checkInn(tags::UserInn, userInn);
    if (userId != 0)
        payload.writeNumber(tags::UserId, quint64(userId));
    if (!userName.empty())
        payload.writeBytes(tags::UserName, payload.toCodepage(userName));
    // All three cashier keys are refused only when all are empty; a taxpayer ID alone is enough.
    if (userId == 0 && userName.empty() && userInn.empty()) {
        payload.reject(tags::UserId);
        payload.reject(tags::UserName);
        payload.reject(tags::UserInn);
    }
    if (!userInn.empty())
        payload.writeBytes(tags::UserInn, QByteArray::fromStdString(userInn));

    payload.write(json, tags::ForcePrint);
    payload.write(json, tags::ClientContact, FremuPayload::Text::Codepage);
    payload.checkInn(tags::ClientInn, payload.text(json, tags::ClientInn));
    payload.write(json, tags::ClientInn);
    payload.write(json, tags::ClientName, FremuPayload::Text::Codepage);
    payload.write(json, tags::CorrectionKind);
    payload.write(json, tags::CorrectionDate);
    payload.write(json, tags::CorrectionDocument, FremuPayload::Text::Codepage);
    payload.write(json, tags::CorrectionDescription, FremuPayload::Text::Codepage);

    // The limit counts bytes after conversion to the single-byte code page: 16 Cyrillic letters
    // fit, 17 are refused.
    if (payload.toCodepage(payload.text(json, tags::AdditionalProps)).size() > AdditionalPropsMax)
        payload.reject(tags::AdditionalProps);
    payload.write(json, tags::AdditionalProps, FremuPayload::Text::Codepage);
    return finish(205, payload);
}

} // namespace velmora::lib
