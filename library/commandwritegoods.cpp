/*
 * Writes goods records to the device with command 402 and reads back a response per record.
 * prepare checks the request, sorts the records by goods number, encodes each as an item TLV of
 * little-endian fields, and wraps them all in one list TLV. Any refused field stops the packet and
 * is reported together with its record. parse pairs each returned goods number with its response.
 */
#include "commandwritegoods.h"

#include "codepages.h"
#include "exportsupport.h"
#include "fieldcodec.h"
#include "goodstags.h"

#include <logging.h>

#include <QTextCodec>
#include <algorithm>
#include <vector>

namespace {

using namespace goodstags;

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
    if (const int result = exportsupport::parseRequest(request, json))
        return result;

    const FieldCodec codec;
    const std::string listKey = codec.name(TagList);
    Json rejected = Json::array();
    // A missing list and a list that is not an array are both named under the list key. A missing
    // list fails both tests.
    if (!codec.contains(json, TagList))
        rejected.push_back(listKey);
    const Json list = codec.contains(json, TagList) ? json.at(listKey) : Json();
    if (!list.is_array())
        rejected.push_back(listKey);

    QByteArray body;
    QDataStream payload(&body, QIODevice::WriteOnly);
    payload.setByteOrder(QDataStream::LittleEndian);
    // The delete-before value is optional and is written ahead of the list.
    codec.write(json, TagDeleteBefore, payload);
    QTextCodec* cp1251 = codepages::windows1251();

    // The records in ascending order of their numbers, compared as JSON values (booleans
    // before numbers). Records without a number go last; they are refused below anyway.
    std::vector<const Json*> elements;
    // Records are gathered the same way as in the read command: array elements, object member
    // values, or a lone value.
    if (list.is_array() || list.is_object()) {
        for (const Json& element : list)
            elements.push_back(&element);
    } else if (!list.is_null()) {
        elements.push_back(&list);
    }
    const std::string idKey = codec.name(TagGoodsId);
    // When either record lacks a number, the comparator returns true only for a left record with a
    // number and a right one without. Records without a number therefore sink to the end, and
    // stable_sort keeps their order. For example, ids 5, none, 2 sort to 2, 5, none.
    std::stable_sort(elements.begin(), elements.end(), [&idKey](const Json* a, const Json* b) {
        const Json* left = goodsIdOf(*a, idKey);
        const Json* right = goodsIdOf(*b, idKey);
        if (!left || !right)
            return left && !right;
        return *left < *right;
    });

    QByteArray items;
    QDataStream itemStream(&items, QIODevice::WriteOnly);
    itemStream.setByteOrder(QDataStream::LittleEndian);
    for (const Json* element : elements) {
        QByteArray fields;
        QDataStream out(&fields, QIODevice::WriteOnly);
        out.setByteOrder(QDataStream::LittleEndian);
        // Each refusal carries the whole record, so the caller can tell which record failed.
        auto refuse = [&](quint16 tag) { rejected.push_back(Json{{codec.name(tag), *element}}); };

        // Goods number, name (converted to Windows-1251) and internal code are required.
        if (!codec.write(*element, TagGoodsId, out))
            refuse(TagGoodsId);
        if (!codec.write(*element, TagName, out, cp1251))
            refuse(TagName);
        if (!codec.write(*element, TagIntcode, out))
            refuse(TagIntcode);
        // Optional texts, sent only when not empty; one that is not a text at all is a
        // caller's mistake worth naming rather than silently dropping.
        for (const auto& optional : {std::make_pair(TagBarcode, (QTextCodec*)nullptr),
                                     std::make_pair(TagUnit, cp1251)}) {
            if (!codec.contains(*element, optional.first))
                continue;
            // A barcode given as a number, for example, is refused here, while an empty string is
            // simply skipped.
            if (!element->at(codec.name(optional.first)).is_string()) {
                refuse(optional.first);
                continue;
            }
            const QByteArray text = codec.text(*element, optional.first, optional.second);
            if (!text.isEmpty() && !writeTlv(out, optional.first, text))
                refuse(optional.first);
        }
        // The item attribute and department are required; extended attribute, price and excise are
        // optional.
        if (!codec.write(*element, TagItemAttr, out))
            refuse(TagItemAttr);
        for (quint16 tag : {TagItemAttrExt, TagPrice, TagExcise})
            codec.write(*element, tag, out);
        if (!codec.write(*element, TagDeptId, out))
            refuse(TagDeptId);
        // A record that produced no field adds no item TLV. Such a record has already been refused
        // for its goods number.
        if (!fields.isEmpty() && !writeTlv(itemStream, TagItem, fields))
            refuse(TagItem);
    }
    // An empty list adds no list TLV, so the body may hold only the delete-before field, or
    // nothing.
    if (!items.isEmpty() && !codec.writeBytes(items, TagList, payload))
        rejected.push_back(listKey);

    // A single refusal anywhere blocks the whole write, so no part of the list is sent.
    if (!rejected.empty())
        return reject(rejected);
    return setPacket(402, body, Json::array({listKey}));
}

Json CommandWriteGoods::parse(const QByteArray& body)
{
    Json data;
    TLVParser parser(TLVDictionaryRegistry::instance().main);
    parser.parse(body);
    // Each item TLV of the reply yields an object with only its goods number and response.
    for (const QByteArray& item : parser.values(TagItem)) {
        TLVParser record(TLVDictionaryRegistry::instance().main);
        record.parse(item);
        Json goods = Json::object();
        record.setJsonField(goods, TagGoodsId);
        record.setJsonField(goods, TagResponse);
        data.push_back(std::move(goods));
    }
    return data;
}
