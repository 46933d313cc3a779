/*
 * Turns the caller's goods list into the body of device command 402 and reads the device's answer
 * back into JSON. prepare writes the DeleteBefore field first without refusing on its failure,
 * then orders the records by goods number and packs each one as an Item TLV inside a single List
 * field. Every missing or malformed field goes into one rejection list, and any entry there
 * returns that list through reject instead of sending. parse splits the reply into its Item
 * records.
 */
#include "commandwritegoods.h"

#include "core/codepages.h"
#include "core/logging.h"
#include "core/tags.h"
#include "core/tlv.h"
#include "core/tlvparser.h"
#include "transport/fieldcodec.h"
#include "transport/requestjson.h"

#include <QTextCodec>

#include <algorithm>
#include <vector>

namespace velmora::lib {

namespace {

// The goods number a record is sorted by; null for a record without one.
const Json* goodsIdOf(const Json& element, const std::string& key)
{
    if (!element.is_object())
        return nullptr;
    const auto it = element.find(key);
    return it == element.end() ? nullptr : &*it;
}

} // namespace

int CommandWriteGoods::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    Json json;
    if (const int result = requestjson::parseRequest(request, json))
        return result;

    const FieldCodec codec;
    const std::string listKey = codec.name(tags::List);
    Json rejected = Json::array();
    if (!codec.contains(json, tags::List))
        rejected.push_back(listKey);
    const Json list = codec.contains(json, tags::List) ? json.at(listKey) : Json();
    // A list that is present but not an array is refused here, yet its contents are still checked
    // below, so one call reports every problem.
    if (!list.is_array())
        rejected.push_back(listKey);

    QByteArray body;
    codec.write(json, tags::DeleteBefore, body);
    QTextCodec* cp1251 = codepages::windows1251();

    // The records in ascending order of their numbers, compared as JSON values (booleans
    // before numbers). Records without a number go last; they are refused below anyway.
    std::vector<const Json*> elements;
    // An object is walked like an array, a single non-null value counts as one record, and null
    // adds none.
    if (list.is_array() || list.is_object()) {
        for (const Json& element : list)
            elements.push_back(&element);
    } else if (!list.is_null()) {
        elements.push_back(&list);
    }
    const std::string idKey = codec.name(tags::GoodsId);
    // Records with a number sort before those without, and two records without one compare equal,
    // so stable_sort keeps their input order. Example: numbers 5, none, 2 come out as 2, 5, none.
    std::stable_sort(elements.begin(), elements.end(), [&idKey](const Json* a, const Json* b) {
        const Json* left = goodsIdOf(*a, idKey);
        const Json* right = goodsIdOf(*b, idKey);
        if (!left || !right)
            return left && !right;
        return *left < *right;
    });

    QByteArray items;
    for (const Json* element : elements) {
        QByteArray fields;
        // A refusal pairs the tag's name with the whole offending record, so the caller can tell
        // which record failed.
        auto refuse = [&](quint16 tag) { rejected.push_back(Json{{codec.name(tag), *element}}); };

        // The goods number, the name (in the Windows-1251 code page) and the internal code are
        // required; a failure is refused but does not stop the loop.
        if (!codec.write(*element, tags::GoodsId, fields))
            refuse(tags::GoodsId);
        if (!codec.write(*element, tags::Name, fields, cp1251))
            refuse(tags::Name);
        if (!codec.write(*element, tags::Intcode, fields))
            refuse(tags::Intcode);
        // Optional texts, sent only when not empty; one that is not a text at all is a
        // caller's mistake worth naming rather than silently dropping.
        for (const auto& optional :
             {std::make_pair(tags::Barcode, (QTextCodec*)nullptr), std::make_pair(tags::Unit, cp1251)}) {
            if (!codec.contains(*element, optional.first))
                continue;
            if (!element->at(codec.name(optional.first)).is_string()) {
                refuse(optional.first);
                continue;
            }
            const QByteArray text = codec.text(*element, optional.first, optional.second);
            // An empty text adds nothing and is not refused; only a failed append is.
            if (!text.isEmpty() && !tlv::append(fields, optional.first, text))
                refuse(optional.first);
        }
        if (!codec.write(*element, tags::ItemAttr, fields))
            refuse(tags::ItemAttr);
        for (quint16 tag : {tags::ItemAttrExt, tags::Price, tags::Excise})
            codec.write(*element, tag, fields);
        if (!codec.write(*element, tags::DeptId, fields))
            refuse(tags::DeptId);
        // A record with no written field adds no Item at all, but its refusals still stop the
        // command.
        if (!fields.isEmpty() && !tlv::append(items, tags::Item, fields))
            refuse(tags::Item);
    }
    // An empty array writes no List field and, when nothing was refused, goes out without one.
    if (!items.isEmpty() && !codec.writeBytes(items, tags::List, body))
        rejected.push_back(listKey);

    if (!rejected.empty())
        return reject(rejected);
    return setPacket(402, body, Json::array({listKey}));
}

Json CommandWriteGoods::parse(const QByteArray& body)
{
    Json data;
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    // Each Item is parsed as its own record with the main dictionary, and the result holds one
    // object per item in reply order, with its goods number and response.
    for (const QByteArray& item : parser.values(tags::Item)) {
        TLVParser record(TLVDictionaryRegistry::instance().main);
        record.parse(item);
        Json goods = Json::object();
        record.setJsonField(goods, tags::GoodsId);
        record.setJsonField(goods, tags::Response);
        data.push_back(std::move(goods));
    }
    return data;
}

} // namespace velmora::lib
