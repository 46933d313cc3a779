/*
 * Reads request fields from a JSON object under the dictionary's key for a tag, and writes them as
 * TLV items. Every path first looks the tag up, so nothing is read or written without a dictionary
 * or for an unknown tag. Integer reads go through jsonToInteger, and integer writes take their
 * width from the tag's type.
 */
#include "tlvfieldcodec.h"

#include "tlv.h"
#include "tlvparser.h"

#include <QTextCodec>

#include <type_traits>

std::string TLVFieldCodec::keyOf(quint16 tag) const
{
    // An unknown tag gives an empty key, which every reader treats as absent.
    return dict ? dict->lookup(tag).key : std::string();
}

bool TLVFieldCodec::contains(const Json& json, quint16 tag) const
{
    const std::string key = keyOf(tag);
    return !key.empty() && json.is_object() && json.contains(key);
}

std::string TLVFieldCodec::string(const Json& json, quint16 tag) const
{
    const std::string key = keyOf(tag);
    if (key.empty() || !json.is_object())
        return std::string();
    const auto it = json.find(key);
    if (it == json.end() || !it->is_string())
        return std::string();
    return it->get<std::string>();
}

template <typename T>
T TLVFieldCodec::value(const Json& json, quint16 tag, T defaultValue) const
{
    const std::string key = keyOf(tag);
    if (key.empty() || !json.is_object())
        return defaultValue;
    const auto it = json.find(key);
    if (it == json.end())
        return defaultValue;
    T out = defaultValue;
    // A string, null, array or object at the key fails the conversion and gives the default.
    return jsonToInteger<T>(*it, out) ? out : defaultValue;
}

template int TLVFieldCodec::value<int>(const Json&, quint16, int) const;
template quint32 TLVFieldCodec::value<quint32>(const Json&, quint16, quint32) const;
template qint64 TLVFieldCodec::value<qint64>(const Json&, quint16, qint64) const;
template quint16 TLVFieldCodec::value<quint16>(const Json&, quint16, quint16) const;

bool TLVFieldCodec::writeText(const std::string& text, quint16 tag, QByteArray& out, QTextCodec* codec) const
{
    if (text.empty() || !dict)
        return false;
    const TLVDictionary::Info& info = dict->lookup(tag);
    if (info.name.isEmpty() || info.type != 0)
        return false;
    // The JSON text is UTF-8; the codec re-encodes it, and without a codec the UTF-8 bytes go out
    // as they are.
    const QByteArray bytes =
        codec ? codec->fromUnicode(QString::fromStdString(text)) : QByteArray(text.data(), int(text.size()));
    return tlv::append(out, tag, bytes);
}

bool TLVFieldCodec::writeInteger(quint64 bits, quint16 tag, QByteArray& out) const
{
    if (!dict)
        return false;
    const TLVDictionary::Info& info = dict->lookup(tag);
    if (info.name.isEmpty())
        return false;
    const int width = info.type;
    // Type 0 (text) and any other width are refused, so a text tag never gets an integer item.
    if (width != 1 && width != 2 && width != 4 && width != 8)
        return false;
    tlv::appendUInt(out, tag, bits, width);
    return true;
}

// Example: an int of -1 writes FF FF into a 2-byte tag and eight FF bytes into an 8-byte tag,
// while a quint8 of 200 writes C8 00 00 00 into a 4-byte tag.
template <typename T>
bool TLVFieldCodec::writeValue(const T& value, quint16 tag, QByteArray& out) const
{
    // Signed values widen through qint64, so their sign reaches every written byte.
    if constexpr (std::is_signed<T>::value)
        return writeInteger(quint64(qint64(value)), tag, out);
    else
        return writeInteger(quint64(value), tag, out);
}

// Only these instantiations exist, so other files can call writeValue with only these types.
template bool TLVFieldCodec::writeValue<quint8>(const quint8&, quint16, QByteArray&) const;
template bool TLVFieldCodec::writeValue<quint16>(const quint16&, quint16, QByteArray&) const;
template bool TLVFieldCodec::writeValue<int>(const int&, quint16, QByteArray&) const;
template bool TLVFieldCodec::writeValue<quint32>(const quint32&, quint16, QByteArray&) const;
template bool TLVFieldCodec::writeValue<qint64>(const qint64&, quint16, QByteArray&) const;
template bool TLVFieldCodec::writeValue<quint64>(const quint64&, quint16, QByteArray&) const;
