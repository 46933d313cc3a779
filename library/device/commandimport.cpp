#include "commandimport.h"

#include "core/codepages.h"
#include "core/le.h"
#include "core/logging.h"
#include "core/packetreply.h"
#include "core/tags.h"
#include "core/tlvparser.h"
#include "transport/fieldcodec.h"
#include "transport/requestjson.h"

#include <QTextCodec>

#include <iterator>

namespace velmora::lib {

namespace {

enum : quint16 { StatusMore = 0, StatusLast = 5 };

enum class Kind { Text, RawText, UInt32, FirstByte, Amount, Quantity, FiscalSign, Base64, TaxRate };

struct Field {
    quint16 documentTag;
    quint16 mainTag;
    Kind kind;
};

const Field documentFields[] = {
    {tags::fiscal::FdSerial, tags::FdSerial, Kind::RawText},
    {tags::fiscal::CompanyName, tags::CompanyName, Kind::Text},
    {tags::fiscal::CompanyInn, tags::CompanyInn, Kind::RawText},
    {tags::fiscal::FdDate, tags::FdDate, Kind::UInt32},
    {tags::fiscal::FdSign, tags::FdSign, Kind::FiscalSign},
    {tags::fiscal::ShiftId, tags::ShiftId, Kind::UInt32},
    {tags::fiscal::DocKind, tags::DocKind, Kind::FirstByte},
    {tags::fiscal::CheckTotal, tags::CheckTotal, Kind::Amount},
    {tags::fiscal::UserName, tags::UserName, Kind::Text},
    {tags::fiscal::Cash, tags::Cash, Kind::Amount},
    {tags::fiscal::Credit, tags::Credit, Kind::Amount},
    {tags::fiscal::Prepay, tags::Prepay, Kind::Amount},
    {tags::fiscal::Postpay, tags::Postpay, Kind::Amount},
    {tags::fiscal::Otherpay, tags::Otherpay, Kind::Amount},
    {tags::fiscal::Taxcode, tags::Taxcode, Kind::FirstByte},
    {tags::fiscal::ClientInn, tags::ClientInn, Kind::RawText},
    {tags::fiscal::ClientName, tags::ClientName, Kind::Text},
};

const Field itemFields[] = {
    {tags::fiscal::Name, tags::Name, Kind::Text},
    {tags::fiscal::Price, tags::Price, Kind::Amount},
    {tags::fiscal::Quant, tags::Quant, Kind::Quantity},
    {tags::fiscal::TaxId, tags::TaxId, Kind::TaxRate},
    {tags::fiscal::TaxValue, tags::TaxValue, Kind::Amount},
    {tags::fiscal::PaymentMethod, tags::PaymentMethod, Kind::FirstByte},
    {tags::fiscal::ItemAttr, tags::ItemAttr, Kind::FirstByte},
    {tags::fiscal::MarkStamp, tags::MarkStamp, Kind::Base64},
    {tags::fiscal::Unit, tags::Unit, Kind::Text},
};

// Little-endian unsigned value of at most the first 8 bytes: wider values keep their low
// part instead of shifting past 64 bits.
quint64 littleEndian(const QByteArray& value)
{
    return le::read(value, 0, qMin(value.size(), 8));
}

quint64 powerOfTen(int exponent)
{
    quint64 result = 1;
    for (int i = 0; i < exponent; ++i)
        result *= 10;
    return result;
}

// value * factor, or false when the product does not fit 64 bits: a wrapped sum would be
// handed out as if the device had sent it.
bool scaled(quint64 value, quint64 factor, quint64& out)
{
    return !__builtin_mul_overflow(value, factor, &out);
}

// Quantities carry their decimal places in the first byte; the library's unit is
// ten-thousandths.
bool quantity(const QByteArray& value, quint64& out)
{
    out = 0;
    if (value.size() < 2)
        return true;
    const int places = quint8(value.at(0));
    const quint64 mantissa = littleEndian(value.mid(1));
    if (places <= 4)
        return scaled(mantissa, powerOfTen(4 - places), out);
    // 10^20 no longer fits 64 bits: any mantissa divided by it is 0.
    if (places - 4 <= 19)
        out = mantissa / powerOfTen(places - 4);
    return true;
}

// The fiscal sign sits big-endian in bytes 2 to 5 of its value.
quint32 fiscalSign(const QByteArray& value)
{
    quint32 sign = 0;
    for (int i = 2; i < 6; ++i)
        sign = (sign << 8) | le::u8(value, i);
    return sign;
}

// Tax rate codes of the fiscal data format in the library's tax_id numbering.
quint32 taxId(const QByteArray& value)
{
    switch (le::u8(value, 0)) {
    case 1:
        return 3;
    case 2:
        return 2;
    case 3:
        return 5;
    case 4:
        return 4;
    case 5:
        return 6;
    case 6:
        return 1;
    default:
        return 3;
    }
}

// The value in the reply's form; false when it cannot be given truthfully.
bool convert(const QByteArray& value, Kind kind, quint8 mode, QTextCodec* cp866, Json& out)
{
    quint64 number = 0;
    switch (kind) {
    case Kind::Text: {
        const QString text = cp866 ? cp866->toUnicode(value) : QString::fromLatin1(value);
        out = mode == 1 ? EscapedUnicodeString(text) : text.toStdString();
        return true;
    }
    case Kind::RawText:
        out = value.toStdString();
        return true;
    case Kind::UInt32:
        out = le::read(value, 0, qMin(value.size(), 4));
        return true;
    case Kind::FirstByte:
        out = le::u8(value, 0);
        return true;
    case Kind::Amount:
        // Hundredths to the library's ten-thousandths.
        if (!scaled(littleEndian(value), 100u, number))
            return false;
        out = number;
        return true;
    case Kind::Quantity:
        if (!quantity(value, number))
            return false;
        out = number;
        return true;
    case Kind::FiscalSign:
        out = fiscalSign(value);
        return true;
    case Kind::Base64:
        out = value.toBase64().toStdString();
        return true;
    case Kind::TaxRate:
        out = taxId(value);
        return true;
    }
    return false;
}

bool addFields(Json& target, const TLVParser& parser, const Field* fields, int count, quint8 mode, QTextCodec* cp866)
{
    const TLVDictionary* main = TLVDictionaryRegistry::instance().main;
    for (int i = 0; i < count; ++i) {
        const Field& field = fields[i];
        if (!parser.contains(field.documentTag))
            continue;
        const std::string& key = main->lookup(field.mainTag).key;
        if (!convert(parser.value(field.documentTag), field.kind, mode, cp866, target[key]))
            return false;
    }
    return true;
}

} // namespace

std::string EscapedUnicodeString(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()) * 6);
    static const char digits[] = "0123456789abcdef";
    for (const QChar unit : text) {
        const ushort u = unit.unicode();
        out += "\\u";
        out += digits[(u >> 12) & 0xF];
        out += digits[(u >> 8) & 0xF];
        out += digits[(u >> 4) & 0xF];
        out += digits[u & 0xF];
    }
    return out;
}

CommandImport::CommandImport(const QString& host, quint16 port, const QString& serial, quint8 mode)
    : Command(host, port, serial), mode(mode)
{
}

int CommandImport::prepare()
{
    if (phase == 0)
        return prepareBeginImport();
    Command::prepare();
    return setPacket(405, QByteArray());
}

int CommandImport::prepareBeginImport()
{
    VLOG_FUNC();
    Command::prepare();
    document.clear();
    pieces = 0;
    quint64 number = 0;
    if (!request.isEmpty()) {
        // This request is read strictly: text that is not JSON is refused like null.
        Json json;
        if (requestjson::nestingDepth(request) > requestjson::MaxRequestDepth || !velmora::parseJson(request, json)
            || json.is_null())
            return libresult::Rejected;
        // The number's low bits, as every other request field is sent; anything but a
        // number or boolean counts as 0.
        const FieldCodec codec;
        const auto field = json.is_object() ? json.find(codec.name(tags::FdDocId)) : json.end();
        if (field != json.end())
            FieldCodec::numberBits(*field, number);
    }
    QByteArray body;
    FieldCodec().writeValue<quint64>(number, tags::FdDocId, body);
    phase = 1;
    return setPacket(404, body);
}

int CommandImport::process(bool& more)
{
    PacketReply frame;
    frame.parse(std::move(buffer));
    more = false;
    if (frame.response == StatusMore || frame.response == StatusLast) {
        // A document never outgrows its 16-bit length; a device that keeps sending pieces
        // is not answered further.
        if (++pieces > MaxPieces || document.size() + qint64(frame.body.size()) > MaxDocumentSize) {
            document.clear();
            return libresult::BadMagic;
        }
        document.append(frame.body);
        if (frame.response == StatusMore) {
            more = true;
            return 0;
        }
        if (!document.isEmpty()) {
            if (composeDocument())
                return 0;
            // A sum the device cannot have meant: its data is not what the protocol says.
            document.clear();
            return libresult::BadMagic;
        }
    }
    Json status = Json::object();
    status["response"] = frame.response;
    status["extended"] = frame.extended;
    reply = velmora::dumpJsonBytes(status);
    return 0;
}

bool CommandImport::composeDocument()
{
    const quint16 type = le::u16(document, 0);
    const int length = le::u16(document, 2);
    // A document shorter than its header says reads as if filled up with zero bytes.
    QByteArray content = document.mid(4, length);
    if (content.size() < length)
        content.append(QByteArray(length - content.size(), '\0'));
    TLVParser parser;
    parser.parse(content);

    QTextCodec* cp866 = codepages::cp866();
    Json data = Json::object();
    data["fd_doc_type"] = type;
    if (!addFields(data, parser, documentFields, int(std::size(documentFields)), mode, cp866))
        return false;

    Json list;
    for (const QByteArray& item : parser.values(tags::fiscal::Item)) {
        TLVParser itemParser;
        itemParser.parse(item);
        Json object = Json::object();
        if (!addFields(object, itemParser, itemFields, int(std::size(itemFields)), mode, cp866))
            return false;
        list.push_back(std::move(object));
    }
    data["list"] = std::move(list);

    Json composed = Json::object();
    composed["data"] = std::move(data);
    composed["extended"] = 0;
    composed["response"] = 0;
    reply = velmora::dumpJsonBytes(composed);
    return true;
}

} // namespace velmora::lib
