/*
 * Reads goods records from the device with command 401, selected either by a list of goods numbers
 * or by a range. buildGoodsSelector turns the request into a little-endian TLV body and collects
 * refused fields. prepare parses the request, calls the selector builder and sends the packet.
 * parse splits the reply into one JSON object per item record, decoding text fields from
 * Windows-1251.
 */
#include "commandreadgoods.h"

#include "codepages.h"
#include "exportsupport.h"
#include "fieldcodec.h"
#include "goodstags.h"

#include <logging.h>

#include <QTextCodec>

namespace {

using namespace goodstags;

// The elements a `list` value stands for: an array's elements, an object's member values,
// a lone value itself, nothing for null.
QList<const Json*> elementsOf(const Json& value)
{
    QList<const Json*> elements;
    if (value.is_array() || value.is_object()) {
        for (const Json& element : value)
            elements.append(&element);
    } else if (!value.is_null()) {
        elements.append(&value);
    }
    return elements;
}

} // namespace

// Returns 0 with the body filled, or Rejected. rejected stays null when the request has neither a
// list nor a range, and collects entries otherwise. A list is checked first, so a request holding
// both is read as a list.
int buildGoodsSelector(const Json& request, QByteArray& body, Json& rejected)
{
    const FieldCodec codec;
    rejected = Json();
    body.clear();
    QDataStream payload(&body, QIODevice::WriteOnly);
    payload.setByteOrder(QDataStream::LittleEndian);
    QByteArray inner;
    QDataStream items(&inner, QIODevice::WriteOnly);
    items.setByteOrder(QDataStream::LittleEndian);

    if (codec.contains(request, TagList)) {
        const Json& list = request.at(codec.name(TagList));
        // A list that is not an array is named, yet its elements are still gathered: an object's
        // member values, or a lone value. Each bad number among them is named as well, paired with
        // the element. An empty array writes no list TLV and yields an empty body with result 0.
        if (!list.is_array())
            rejected.push_back(codec.name(TagList));
        for (const Json* element : elementsOf(list))
            if (!codec.write(*element, TagGoodsId, items, nullptr))
                rejected.push_back(Json{{codec.name(TagGoodsId), *element}});
        // More numbers than one TLV can carry.
        if (!inner.isEmpty() && !codec.writeBytes(inner, TagList, payload))
            rejected.push_back(codec.name(TagList));
    } else if (codec.contains(request, TagRange)) {
        const Json& range = request.at(codec.name(TagRange));
        // The starting number is required; the count is optional.
        if (!codec.write(range, TagGoodsId, items, nullptr))
            rejected.push_back(codec.name(TagGoodsId));
        codec.write(range, TagGoodsCount, items, nullptr);
        codec.writeBytes(inner, TagRange, payload);
    } else {
        return libresult::Rejected;
    }
    return rejected.empty() ? 0 : libresult::Rejected;
}

int CommandReadGoods::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    Json json;
    if (const int result = exportsupport::parseRequest(request, json))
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
    } fields[] = {{TagGoodsId, false}, {TagName, true},      {TagIntcode, true},
                  {TagBarcode, false}, {TagUnit, true},      {TagPrice, false},
                  {TagExcise, false},  {TagItemAttr, false}, {TagItemAttrExt, false},
                  {TagDeptId, false},  {TagResponse, false}};
    // Each item TLV becomes one object holding the listed fields. Name, internal code and unit are
    // decoded from Windows-1251; the rest pass as they are. With no item, data is returned as
    // constructed.
    for (const QByteArray& item : parser.values(TagItem)) {
        TLVParser record(TLVDictionaryRegistry::instance().main);
        record.parse(item);
        Json goods = Json::object();
        for (const auto& field : fields)
            record.setJsonField(goods, field.tag, field.cp1251 ? cp1251 : nullptr);
        data.push_back(std::move(goods));
    }
    return data;
}
