/*
 * Builds a TLV request body field by field while collecting refusals. Each writer either appends
 * an item or puts its key on the refusal list, and it notes the longest text so finish can name it
 * on overflow. Keys are found through the codec by their tag's dictionary name.
 */
#include "fremupayload.h"

#include "core/codepages.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "model/inncheck.h"

#include <QTextCodec>

#include <algorithm>

namespace velmora::lib {

namespace {

const Json* findKey(const Json& request, const std::string& key)
{
    // A tag with no dictionary name gives an empty key, which counts as absent rather than being
    // looked up.
    if (key.empty() || !request.is_object())
        return nullptr;
    const auto it = request.find(key);
    return it == request.end() ? nullptr : &*it;
}

bool listed(const Json& list, const std::string& name)
{
    // Compares as JSON strings, which keeps the refusal and too-long lists free of duplicates.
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
    // Task 0 means no task: the body starts empty, and the first write lands first.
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
    // A key refused by two checks appears once, at the place of its first refusal.
    if (!listed(refused, name))
        refused.push_back(name);
}

void FremuPayload::noteText(const std::string& name, int size)
{
    // Strictly greater, so on equal sizes the first text keeps the name. The start value of -1
    // lets even an empty text be noted.
    if (size > longestSize) {
        longestSize = size;
        longest = name;
    }
}

bool FremuPayload::write(const Json& request, quint16 tag, Text as)
{
    QTextCodec* const convert = as == Text::Codepage ? codepage() : nullptr;
    const Json* field = findKey(request, codec.name(tag));
    // Only string values whose dictionary type is 0 are measured here; anything else goes straight
    // to the codec.
    if (field && field->is_string() && codec.dictionary()->lookup(tag).type == 0) {
        const QByteArray value = codec.text(request, tag, convert);
        if (value.size() > tlv::MaxValueLength) {
            const std::string name = codec.name(tag);
            if (!listed(tooLong, name))
                tooLong.push_back(name);
            reject(name);
            return false;
        }
        noteText(codec.name(tag), value.size());
    }
    return codec.write(request, tag, bytes, convert);
}

bool FremuPayload::writeBytes(quint16 tag, const QByteArray& value, const std::string& refuseAs)
{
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
    // A value the codec cannot read as bits gives 0, the same as an absent key.
    if (!field || !FieldCodec::numberBits(*field, value))
        return 0;
    return value;
}

QByteArray FremuPayload::toCodepage(const std::string& utf8)
{
    return codepage()->fromUnicode(QString::fromUtf8(utf8.data(), int(utf8.size())));
}

void FremuPayload::checkInn(quint16 tag, const std::string& inn)
{
    if (!innAcceptable(inn))
        reject(tag);
}

} // namespace velmora::lib
