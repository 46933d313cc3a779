/*
 * Builds the TLV bodies of emulator commands from JSON requests and ends each one in either a
 * packet or a refusal list. FremuPayload appends fields to its byte buffer, records the names of
 * refused fields and of values too long for one TLV value, and tracks the longest text written.
 * Each FremuCommand prepare method reads fields from the request, checks them, writes them in a
 * fixed order and calls finish. finish replies with the refusals and libresult::Rejected when any
 * exist; otherwise it frames the body with the command code and serial into packet.
 */
#include "commandfremu.h"

#include <codepages.h>
#include "exportsupport.h"
#include "inncheck.h"

#include <logging.h>
#include <packet.h>
#include <tags.h>
#include <tlv.h>

#include <QTextCodec>
#include <algorithm>

namespace {

// An empty key or a non-object request gives nullptr, so a tag without a name finds nothing.
const Json* findKey(const Json& request, const std::string& key)
{
    if (key.empty() || !request.is_object())
        return nullptr;
    const auto it = request.find(key);
    return it == request.end() ? nullptr : &*it;
}

bool listed(const Json& list, const std::string& name)
{
    // Used to keep each name in a list only once.
    return list.is_array() && std::find(list.begin(), list.end(), Json(name)) != list.end();
}

} // namespace

bool innAcceptable(const std::string& inn)
{
    // A NUL byte inside the caller's text would cut it short for the check below.
    if (inn.find('\0') != std::string::npos)
        return false;
    return checkInnRu(inn.c_str(), true);
}

FremuPayload::FremuPayload(quint32 task)
{
    // A task of 0 writes no task id; otherwise the id is written first and leads the body.
    if (task != 0)
        writeNumber(tags::TaskId, task);
}

QTextCodec* FremuPayload::codepage()
{
    return codepages::windows1251();
}

void FremuPayload::reject(quint16 tag)
{
    reject(codec.name(tag));
}

void FremuPayload::reject(const std::string& name)
{
    // Names keep the order in which they were first refused.
    if (!listed(refused, name))
        refused.push_back(name);
}

void FremuPayload::noteText(const std::string& name, int size)
{
    // Only a strictly longer text replaces the current one, so of two 10-byte texts the first is
    // kept.
    if (size > longestSize) {
        longestSize = size;
        longest = name;
    }
}

bool FremuPayload::write(const Json& request, quint16 tag, bool convert)
{
    const Json* field = findKey(request, codec.name(tag));
    // The length check covers only string fields whose dictionary type is 0, and it measures the
    // converted bytes; other fields go straight to codec.write.
    if (field && field->is_string() && codec.dictionary()->lookup(tag).type == 0) {
        const QByteArray value = codec.text(request, tag, convert ? codepage() : nullptr);
        if (value.size() > tlv::MaxValueLength) {
            const std::string name = codec.name(tag);
            if (!listed(tooLong, name))
                tooLong.push_back(name);
            reject(name);
            return false;
        }
        noteText(codec.name(tag), value.size());
    }
    // The return value is whatever codec.write reports.
    return codec.write(request, tag, bytes, convert ? codepage() : nullptr);
}

bool FremuPayload::writeBytes(quint16 tag, const QByteArray& value, const std::string& refuseAs)
{
    // An empty value writes nothing and is not refused.
    if (value.isEmpty())
        return false;
    // A tag outside the dictionary has no key of its own to name.
    const std::string name = refuseAs.empty() ? codec.name(tag) : refuseAs;
    if (value.size() > tlv::MaxValueLength) {
        if (!listed(tooLong, name))
            tooLong.push_back(name);
        reject(name);
        return false;
    }
    noteText(name, value.size());
    return tlv::append(bytes, tag, value);
}

void FremuPayload::writeNumber(quint16 tag, quint64 value)
{
    codec.writeValue<quint64>(value, tag, bytes);
}

std::string FremuPayload::text(const Json& request, quint16 tag) const
{
    const Json* field = findKey(request, codec.name(tag));
    return field ? field->get<std::string>() : std::string();
}

qint64 FremuPayload::integer(const Json& request, quint16 tag) const
{
    return codec.value<qint64>(request, tag, 0);
}

quint64 FremuPayload::bits(const Json& request, quint16 tag) const
{
    const Json* field = findKey(request, codec.name(tag));
    quint64 value = 0;
    // A field missing or not readable as bits yields 0.
    if (!field || !FieldCodec::numberBits(*field, value))
        return 0;
    return value;
}

QByteArray FremuPayload::toCodepage(const std::string& utf8)
{
    // The text is converted from UTF-8 to Windows-1251.
    return codepage()->fromUnicode(QString::fromUtf8(utf8.data(), int(utf8.size())));
}

void FremuPayload::checkInn(quint16 tag, const std::string& inn)
{
    if (!innAcceptable(inn))
        reject(tag);
}

int FremuCommand::readRequest(Json& json)
{
    // Callers pass a non-zero parse result up unchanged.
    Command::prepare();
    VLOG_DEBUG(QString::fromUtf8(request));
    return exportsupport::parseRequest(request, json);
}

int FremuCommand::finish(quint16 code, const FremuPayload& payload)
{
    // Clearing first means a refused command never leaves a packet from an earlier call.
    packet.clear();
    if (payload.rejected()) {
        reply = velmora::dumpJsonBytes(payload.refusals());
        return libresult::Rejected;
    }
    packet = Packet::make(code, serial, payload.body());
    if (packet.isEmpty()) {
        // Every text fits its own length field, but together they overflow the frame.
        Json list = Json::array();
        // The reply names the longest text, or is an empty array when no text was written.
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
    // Unlike the other prepare methods, this one takes an already parsed request.
    const qint64 userId = payload.integer(request, tags::UserId);
    const std::string userName = payload.text(request, tags::UserName);
    const std::string userInn = payload.text(request, tags::UserInn);

    // The INN is checked before anything else, so a bad INN is listed ahead of the user fields.
    payload.checkInn(tags::UserInn, userInn);
    // A non-zero id makes the name optional; with neither an id nor a name, the name is refused
    // first and then the id.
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
    // With userIdFirst set, UserId is listed before UserName, and the other way round otherwise.
    if (userId == 0 && userName.empty()) {
        payload.reject(userIdFirst ? tags::UserId : tags::UserName);
        payload.reject(userIdFirst ? tags::UserName : tags::UserId);
    }
    if (!userInn.empty())
        payload.writeBytes(tags::UserInn, QByteArray::fromStdString(userInn));

    // ForcePrint and ForbidPrint are written as they are, while OptAttr is converted to the
    // codepage.
    payload.write(json, tags::ForcePrint);
    payload.write(json, tags::ForbidPrint);
    payload.write(json, tags::OptAttr, true);
    // Raw bytes travel as Base64; stray characters outside the alphabet are skipped.
    const std::string optData = payload.text(json, tags::OptData);
    // Base64 that decodes to nothing writes no tag and adds no refusal.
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
    // A missing or zero type is refused but still written, so that finish refuses the command.
    if (textType == 0)
        payload.reject(tags::TextType);
    payload.writeNumber(tags::TextType, quint64(textType));
    // A text already refused inside write as too long is not listed twice.
    if (!payload.write(json, tags::Text, true))
        payload.reject(tags::Text);
    return finish(code, payload);
}

int FremuCommand::prepareTaskOnly(quint16 code)
{
    // No request is parsed, so the body holds only the task id, or nothing when the task is 0.
    Command::prepare();
    FremuPayload payload(task);
    return finish(code, payload);
}
