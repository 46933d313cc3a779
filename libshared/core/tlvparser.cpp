/*
 * Indexes the items of a TLV body once and answers lookups by tag from that index. Integers are
 * read little-endian, and fields are turned into JSON by the dictionary's type and key.
 * jsonToInteger converts the other way, clamping JSON numbers into a C++ integer type. The reply
 * helpers run a parser on the main dictionary over a fixed list of tags to build a device result.
 * Lookups reflect only the latest parse, which replaces both the data and the index.
 */
#include "tlvparser.h"

#include "le.h"
#include "tags.h"
#include "tlv.h"

#include <QTextCodec>

#include <cmath>
#include <limits>
#include <type_traits>

void TLVParser::parse(const QByteArray& body)
{
    data = body;
    index.clear();
    const int size = data.size();
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    int pos = 0;
    while (size - pos >= 4) {
        const quint16 tag = quint16(bytes[pos] | bytes[pos + 1] << 8);
        const quint16 length = quint16(bytes[pos + 2] | bytes[pos + 3] << 8);
        // An item whose value runs past the body ends the walk, and fewer than four trailing bytes
        // are ignored; the items before it stay indexed.
        if (length > size - pos - 4)
            break;
        index.push_back(Item{tag, length, pos + 4});
        pos += 4 + length;
    }
}

const TLVParser::Item* TLVParser::last(quint16 tag) const
{
    // Scanning from the end makes the last item of a repeated tag win.
    for (auto it = index.rbegin(); it != index.rend(); ++it)
        if (it->tag == tag)
            return &*it;
    return nullptr;
}

bool TLVParser::contains(quint16 tag) const
{
    return last(tag) != nullptr;
}

QByteArray TLVParser::value(quint16 tag) const
{
    const Item* item = last(tag);
    return item ? data.mid(item->offset, item->length) : QByteArray();
}

QList<QByteArray> TLVParser::values(quint16 tag) const
{
    QList<QByteArray> out;
    // This is also walked backward, so the list starts with the last occurrence.
    for (auto it = index.rbegin(); it != index.rend(); ++it)
        if (it->tag == tag)
            out.append(data.mid(it->offset, it->length));
    return out;
}

quint32 TLVParser::toUInt(quint16 tag, quint32 defaultValue) const
{
    const Item* item = last(tag);
    // A value longer than four bytes keeps its first four, the low-order ones. Example: the value
    // bytes 34 12 read as 0x1234.
    return item ? quint32(le::read(data, item->offset, qMin<int>(item->length, 4))) : defaultValue;
}

quint64 TLVParser::toUInt64(quint16 tag, quint64 defaultValue) const
{
    const Item* item = last(tag);
    return item ? le::read(data, item->offset, qMin<int>(item->length, 8)) : defaultValue;
}

QString TLVParser::nameOf(quint16 tag) const
{
    return dict ? dict->lookup(tag).name : QString();
}

bool TLVParser::setJsonField(Json& json, quint16 tag, QTextCodec* codec) const
{
    if (!dict)
        return false;
    const TLVDictionary::Info& info = dict->lookup(tag);
    if (info.key.empty())
        return false;
    const Item* found = last(tag);
    if (!found)
        return false;
    const Item& item = *found;
    Json field;
    switch (info.type) {
    case 0: {
        const QByteArray bytes = data.mid(int(item.offset), item.length);
        // Without a codec, the raw bytes become the JSON string as they are.
        field = codec ? codec->toUnicode(bytes).toStdString() : bytes.toStdString();
        break;
    }
    case 1:
    case 2:
    case 4:
    case 8:
        // Example: a 4-byte type with a 2-byte value reads just those two bytes, while a 6-byte
        // value in a 4-byte type reads the first four.
        field = le::read(data, item.offset, qMin<int>(item.length, info.type));
        break;
    default:
        return false;
    }
    // A null or other non-object JSON becomes an empty object first; an existing key is
    // overwritten.
    if (!json.is_object())
        json = Json::object();
    json[info.key] = std::move(field);
    return true;
}

template <typename T>
bool jsonToInteger(const Json& j, T& out)
{
    constexpr T lo = std::numeric_limits<T>::min();
    constexpr T hi = std::numeric_limits<T>::max();
    if (j.is_boolean()) {
        out = j.get<bool>() ? 1 : 0;
        return true;
    }
    if (j.is_number_unsigned()) {
        const auto v = j.get<quint64>();
        // A number above the type's maximum clamps to it. Example: 5000000000 into quint32 gives
        // 4294967295.
        out = v > quint64(hi) ? hi : T(v);
        return true;
    }
    if (j.is_number_integer()) {
        const auto v = j.get<qint64>();
        // Negative values clamp to 0 for unsigned types and to the minimum for signed ones.
        if (std::is_unsigned<T>::value && v < 0)
            out = 0;
        else if (!std::is_unsigned<T>::value && v < qint64(lo))
            out = lo;
        else if (v > 0 && quint64(v) > quint64(hi))
            out = hi;
        else
            out = T(v);
        return true;
    }
    if (j.is_number_float()) {
        // Fractions are cut toward zero before clamping: -3.7 becomes -3 for int and 0 for
        // quint32, and NaN gives 0.
        const double d = std::trunc(j.get<double>());
        if (std::isnan(d))
            out = 0;
        else if (d <= double(lo))
            out = lo;
        else if (d >= double(hi))
            out = hi;
        else
            out = T(d);
        return true;
    }
    // Strings, null, arrays and objects are not converted.
    return false;
}

template bool jsonToInteger<int>(const Json&, int&);
template bool jsonToInteger<quint32>(const Json&, quint32&);
template bool jsonToInteger<qint64>(const Json&, qint64&);
template bool jsonToInteger<quint64>(const Json&, quint64&);
template bool jsonToInteger<quint16>(const Json&, quint16&);
template bool jsonToInteger<quint8>(const Json&, quint8&);

Json replyFieldsToJson(const QByteArray& body, std::initializer_list<quint16> tags)
{
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    // The result stays null when none of the tags is in the body, since only a found field turns
    // it into an object.
    Json json;
    for (quint16 tag : tags)
        parser.setJsonField(json, tag);
    return json;
}

Json deviceInfoToJson(const QByteArray& body)
{
    return replyFieldsToJson(body,
                             {tags::Version, tags::Build, tags::Flags, tags::FlashBank, tags::FlashSize,
                              tags::GoodsCount, tags::ActiveGoods, tags::PageSize, tags::BootVersion, tags::Serial});
}

Json deviceStateToJson(const QByteArray& body)
{
    return replyFieldsToJson(body, {tags::DevContext, tags::Agents, tags::FdMode, tags::FdExtMode, tags::Taxcode,
                                    tags::FdSerial, tags::Regnum, tags::DateTime});
}

Json fdStateToJson(const QByteArray& body)
{
    return replyFieldsToJson(body, {tags::FdSerial, tags::FdLastDate, tags::FdLastDoc, tags::FdFlags, tags::FdPhase,
                                    tags::ShiftId, tags::ShiftDocNumber, tags::FdShiftState, tags::FdWaiting,
                                    tags::FdWaitingDocument, tags::FdWaitingDate, tags::FdExpired, tags::FdRegLeft,
                                    tags::FdRegCount, tags::FdRegDocument, tags::FdRegDate, tags::FfdVersion,
                                    tags::KktFfdVersion});
}
