/*
 * Builds the goods selector that reading and deleting share, and decodes a read reply into an
 * array of goods objects. buildGoodsSelector turns the request's list or range member into one TLV
 * body and collects whatever it could not encode. parse splits the reply into Item TLVs and
 * decodes each one with the same tag table.
 */
#include "commandreadgoods.h"

#include "core/codepages.h"
#include "core/logging.h"
#include "core/tags.h"
#include "core/tlvparser.h"
#include "transport/fieldcodec.h"
#include "transport/requestjson.h"

#include <QTextCodec>

namespace velmora::lib {

namespace {

// The elements a `list` value stands for: an array's elements, an object's member values,
// a lone value itself, nothing for null.
QList<const Json*> elementsOf(const Json& value)
{
    QList<const Json*> elements;
    // Iterating an object yields its member values, so an object-valued list is still encoded
    // element by element.
    if (value.is_array() || value.is_object()) {
        for (const Json& element : value)
            elements.append(&element);
    } else if (!value.is_null()) {
        elements.append(&value);
    }
    return elements;
}

} // namespace

int buildGoodsSelector(const Json& request, QByteArray& body, Json& rejected)
{
    const FieldCodec codec;
    rejected = Json();
    body.clear();
    QByteArray inner;

    // When both are present, the list wins and the range is ignored.
    if (codec.contains(request, tags::List)) {
        const Json& list = request.at(codec.name(tags::List));
        // A non-array list is still encoded, but its name in rejected makes the whole call fail.
        if (!list.is_array())
            rejected.push_back(codec.name(tags::List));
        for (const Json* element : elementsOf(list))
            if (!codec.write(*element, tags::GoodsId, inner, nullptr))
                rejected.push_back(Json{{codec.name(tags::GoodsId), *element}});
        // More numbers than one TLV can carry.
        if (!inner.isEmpty() && !codec.writeBytes(inner, tags::List, body))
            rejected.push_back(codec.name(tags::List));
    } else if (codec.contains(request, tags::Range)) {
        const Json& range = request.at(codec.name(tags::Range));
        if (!codec.write(range, tags::GoodsId, inner, nullptr))
            rejected.push_back(codec.name(tags::GoodsId));
        // The count is written if present; its result is not checked.
        codec.write(range, tags::GoodsCount, inner, nullptr);
        codec.writeBytes(inner, tags::Range, body);
    } else {
        // rejected stays null here, which callers read as no selector named.
        return libresult::Rejected;
    }
    // rejected was reset to null, which counts as empty unless something was pushed.
    return rejected.empty() ? 0 : libresult::Rejected;
}

int CommandReadGoods::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    Json json;
    if (const int result = requestjson::parseRequest(request, json))
        return result;
    QByteArray body;
    Json rejected;
    if (buildGoodsSelector(json, body, rejected) != 0)
        return rejected.is_null() ? libresult::Rejected : reject(rejected);
    return setPacket(401, body, Json::array({"list"}));
}

Json CommandReadGoods::parse(const QByteArray& body)
{
    Json data;
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    QTextCodec* cp1251 = codepages::windows1251();
    const struct {
        quint16 tag;
        bool cp1251;
    } fields[] = {{tags::GoodsId, false},     {tags::Name, true},    {tags::Intcode, true},  {tags::Barcode, false},
                  {tags::Unit, true},         {tags::Price, false},  {tags::Excise, false},  {tags::ItemAttr, false},
                  {tags::ItemAttrExt, false}, {tags::DeptId, false}, {tags::Response, false}};
    // A reply without Item TLVs leaves data null rather than an empty array.
    for (const QByteArray& item : parser.values(tags::Item)) {
        TLVParser record(TLVDictionaryRegistry::instance().main);
        record.parse(item);
        Json goods = Json::object();
        for (const auto& field : fields)
            record.setJsonField(goods, field.tag, field.cp1251 ? cp1251 : nullptr);
        data.push_back(std::move(goods));
    }
    return data;
}

} // namespace velmora::lib
