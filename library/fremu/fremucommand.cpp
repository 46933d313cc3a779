/*
 * Holds the steps the register-emulation commands share. readRequest resets the exchange and
 * parses the JSON, a helper fills a FremuPayload, and finish turns the payload into a frame or a
 * refusal reply. The cashier, shift, text and task-only helpers are whole prepare bodies reused
 * under different codes; only the cashier helper takes a request that has already been read.
 */
#include "fremucommand.h"

#include "core/codepages.h"
#include "core/logging.h"
#include "core/packet.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "model/inncheck.h"
#include "transport/requestjson.h"

#include <QTextCodec>

#include <algorithm>

namespace velmora::lib {

int FremuCommand::readRequest(Json& json)
{
    // The base reset runs before parsing, so a parse failure still leaves the exchange cleared.
    Command::prepare();
    VLOG_DEBUG(QString::fromUtf8(request));
    return requestjson::parseRequest(request, json);
}

int FremuCommand::finish(quint16 code, const FremuPayload& payload)
{
    // Cleared first so that neither refusal path leaves an earlier frame behind to be sent.
    packet.clear();
    if (payload.rejected()) {
        reply = velmora::dumpJsonBytes(payload.refusals());
        return libresult::Rejected;
    }
    packet = Packet::make(code, serial, payload.body());
    // An empty frame means the whole body did not fit. The refusal then names the longest text as
    // the key to shorten, or is an empty list when no text was written.
    if (packet.isEmpty()) {
        // Every text fits its own length field, but together they overflow the frame.
        Json list = Json::array();
        if (!payload.longestText().empty())
            list.push_back(payload.longestText());
        reply = velmora::dumpJsonBytes(list);
        return libresult::Rejected;
    }
    return 0;
}

int FremuCommand::prepareCashierReport(quint16 code, const Json& request)
{
    FremuPayload payload(task);
    const qint64 userId = payload.integer(request, tags::UserId);
    const std::string userName = payload.text(request, tags::UserName);
    const std::string userInn = payload.text(request, tags::UserInn);

    payload.checkInn(tags::UserInn, userInn);
    // Both cashier keys are refused only when neither a number nor a name is given; a taxpayer ID
    // alone is not enough.
    if (userId != 0) {
        payload.writeNumber(tags::UserId, quint64(userId));
    } else if (userName.empty()) {
        payload.reject(tags::UserName);
        payload.reject(tags::UserId);
    }
    if (!userName.empty())
        payload.writeBytes(tags::UserName, payload.toCodepage(userName));
    if (!userInn.empty())
        payload.writeBytes(tags::UserInn, QByteArray::fromStdString(userInn));
    return finish(code, payload);
}

int FremuCommand::prepareShift(quint16 code, bool userIdFirst)
{
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    payload.codepage();
    const qint64 userId = payload.integer(json, tags::UserId);
    const std::string userName = payload.text(json, tags::UserName);
    const std::string userInn = payload.text(json, tags::UserInn);

    payload.checkInn(tags::UserInn, userInn);
    if (userId != 0)
        payload.writeNumber(tags::UserId, quint64(userId));
    if (!userName.empty())
        payload.writeBytes(tags::UserName, payload.toCodepage(userName));
    if (userId == 0 && userName.empty()) {
        // With userIdFirst the number's key is listed before the name's, and reject keeps that
        // order.
        payload.reject(userIdFirst ? tags::UserId : tags::UserName);
        payload.reject(userIdFirst ? tags::UserName : tags::UserId);
    }
    if (!userInn.empty())
        payload.writeBytes(tags::UserInn, QByteArray::fromStdString(userInn));

    payload.write(json, tags::ForcePrint);
    payload.write(json, tags::ForbidPrint);
    payload.write(json, tags::OptAttr, FremuPayload::Text::Codepage);
    // Raw bytes travel as Base64; stray characters outside the alphabet are skipped.
    const std::string optData = payload.text(json, tags::OptData);
    if (!optData.empty())
        payload.writeBytes(tags::OptData, QByteArray::fromBase64(QByteArray::fromStdString(optData)));
    return finish(code, payload);
}

int FremuCommand::prepareText(quint16 code)
{
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    const qint64 textType = payload.integer(json, tags::TextType);
    // A missing or non-numeric type reads as 0 and is refused, yet 0 is still written; finish then
    // frames nothing.
    if (textType == 0)
        payload.reject(tags::TextType);
    payload.writeNumber(tags::TextType, quint64(textType));
    if (!payload.write(json, tags::Text, FremuPayload::Text::Codepage))
        payload.reject(tags::Text);
    return finish(code, payload);
}

int FremuCommand::prepareTaskOnly(quint16 code)
{
    // No request is read: the body is the task number alone, or empty when the task is 0.
    Command::prepare();
    FremuPayload payload(task);
    return finish(code, payload);
}

} // namespace velmora::lib
