/*
 * Reads typed values out of a device reply parsed as JSON. number and text find a tag's key
 * through the main tag dictionary and convert leniently, giving 0 or empty instead of failing;
 * data decodes the Base64 "data" member. The last two helpers format values for display and do not
 * touch JSON.
 */
#include "replyfields.h"

#include "core/tlvdictionary.h"

namespace replyfields {

namespace {

const Json* field(const Json& reply, quint16 tag)
{
    if (!reply.is_object())
        return nullptr;
    // An empty key is treated as no field, so the reply is never searched for it.
    const std::string& key = TLVDictionaryRegistry::instance().main->lookup(tag).key;
    if (key.empty())
        return nullptr;
    const auto it = reply.find(key);
    return it == reply.end() ? nullptr : &*it;
}

} // namespace

Json parse(const QByteArray& response)
{
    return velmora::parseJson(response);
}

quint64 number(const Json& reply, quint16 tag)
{
    const Json* value = field(reply, tag);
    if (!value)
        return 0;
    if (value->is_boolean())
        return value->get<bool>() ? 1 : 0;
    if (value->is_number_unsigned())
        return value->get<quint64>();
    if (value->is_number_integer())
        return quint64(value->get<qint64>());
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // Negative values and values past quint64's range read as 0; others lose their fraction,
        // so 2.9 reads as 2.
        return d >= 0 && d < 18446744073709551616.0 ? quint64(d) : 0;
    }
    return 0;
}

QByteArray text(const Json& reply, quint16 tag)
{
    const Json* value = field(reply, tag);
    if (!value || !value->is_string())
        return QByteArray();
    const std::string& s = value->get_ref<const std::string&>();
    return QByteArray(s.data(), int(s.size()));
}

bool data(const Json& reply, QByteArray* bytes)
{
    if (!reply.is_object())
        return false;
    const auto it = reply.find("data");
    if (it == reply.end() || !it->is_string())
        return false;
    const std::string& s = it->get_ref<const std::string&>();
    *bytes = QByteArray::fromBase64(QByteArray(s.data(), int(s.size())));
    // An empty "data" string still returns true, with bytes left empty.
    return true;
}

QString versionText(quint16 version, quint16 build)
{
    // Example: version 0x1234 with build 5 gives "1.564.5".
    return QStringLiteral("%1.%2.%3").arg(version >> 12).arg(version & 0x0FFF).arg(build);
}

QString latin1Text(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    // Example: the bytes "AB", a zero byte, then "C" give "AB".
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace replyfields
