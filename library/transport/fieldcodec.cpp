/*
 * Turns fields of a caller's JSON request into TLV items appended to a body, guided by the tag
 * dictionary the codec was built on. Each writer first resolves the tag in the dictionary, then
 * finds the field under the tag's key and checks that its JSON kind fits the tag's type, and only
 * then appends; a mismatch returns false before anything is appended. Numeric fields pass through
 * numberBits, text fields through text for optional re-encoding.
 */
#include "fieldcodec.h"

#include "core/tlv.h"

#include <QTextCodec>

#include <cmath>
#include <limits>

namespace velmora::lib {

namespace {

const Json* findField(const Json& request, const std::string& key)
{
    // An empty key, which name gives when no dictionary is attached, finds nothing, and so does
    // any request that is not an object.
    if (key.empty() || !request.is_object())
        return nullptr;
    const auto it = request.find(key);
    return it == request.end() ? nullptr : &*it;
}

} // namespace

FieldCodec::FieldCodec() : TLVFieldCodec(TLVDictionaryRegistry::instance().main) {}

std::string FieldCodec::name(quint16 tag) const
{
    // Empty when no dictionary is attached, so findField then finds nothing.
    return dictionary() ? dictionary()->lookup(tag).key : std::string();
}

bool FieldCodec::numberBits(const Json& value, quint64& bits)
{
    if (value.is_boolean()) {
        bits = value.get<bool>() ? 1 : 0;
        return true;
    }
    if (value.is_number_unsigned()) {
        bits = value.get<quint64>();
        return true;
    }
    if (value.is_number_integer()) {
        // Negative integers keep their two's complement pattern: -1 becomes all 64 bits set.
        bits = quint64(value.get<qint64>());
        return true;
    }
    if (value.is_number_float()) {
        // Cut toward zero; values beyond 64 bits are held at the nearest end rather than
        // left to an undefined conversion.
        const double d = std::trunc(value.get<double>());
        // Traced: -1.7 truncates to -1 and gives all bits set; 1e20 is past the literal, which
        // rounds to 2^64, and gives the maximum; NaN gives 0; the infinities reach the clamps.
        if (std::isnan(d))
            bits = 0;
        else if (d < 0)
            bits = d <= double(std::numeric_limits<qint64>::min()) ? quint64(std::numeric_limits<qint64>::min())
                                                                   : quint64(qint64(d));
        else
            bits = d >= 18446744073709551615.0 ? std::numeric_limits<quint64>::max() : quint64(d);
        return true;
    }
    return false;
}

QByteArray FieldCodec::text(const Json& request, quint16 tag, QTextCodec* codec) const
{
    const Json* field = findField(request, name(tag));
    if (!field || !field->is_string())
        return QByteArray();
    const std::string& utf8 = field->get_ref<const std::string&>();
    if (codec)
        return codec->fromUnicode(QString::fromUtf8(utf8.data(), int(utf8.size())));
    return QByteArray(utf8.data(), int(utf8.size()));
}

bool FieldCodec::write(const Json& request, quint16 tag, QByteArray& out, QTextCodec* codec) const
{
    if (!dictionary())
        return false;
    const TLVDictionary::Info& info = dictionary()->lookup(tag);
    if (info.name.isEmpty())
        return false;
    const Json* field = findField(request, info.key);
    if (!field)
        return false;
    if (field->is_string()) {
        // Only type 0 takes a string; a string for a numeric tag writes nothing.
        if (info.type != 0)
            return false;
        return tlv::append(out, tag, text(request, tag, codec));
    }
    quint64 bits = 0;
    // Null, arrays and objects end here without writing.
    if (!numberBits(*field, bits))
        return false;
    switch (info.type) {
    case 1:
    case 2:
    case 4:
    case 8:
        // Every accepted numeric type hands the same 64-bit pattern to writeValue; any other type
        // writes nothing.
        return writeValue<quint64>(bits, tag, out);
    default:
        return false;
    }
}

bool FieldCodec::writeBytes(const QByteArray& bytes, quint16 tag, QByteArray& out) const
{
    if (!dictionary() || bytes.isEmpty())
        return false;
    const TLVDictionary::Info& info = dictionary()->lookup(tag);
    if (info.name.isEmpty() || info.type != 0)
        return false;
    return tlv::append(out, tag, bytes);
}

} // namespace velmora::lib
