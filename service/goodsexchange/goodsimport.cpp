#include "goodsimport.h"

#include "core/tags.h"
#include "core/tlvdictionary.h"
#include "core/tlvfieldcodec.h"
#include "core/tlvparser.h"
#include "model/amount.h"
#include "model/bomconfig.h"
#include "model/devgoods.h"
#include "model/itemsubjects.h"

#include <QBuffer>
#include <QHash>

#include <algorithm>

namespace goods {

namespace {

constexpr quint16 NoGoods = 0;
constexpr quint16 EndMark = 0xFFFF;

TLVFieldCodec mainCodec()
{
    return TLVFieldCodec(TLVDictionaryRegistry::instance().main);
}

// Fills an internal-code map. Next to the map it keeps which keys hold each internal code,
// so that a device with thousands of goods is not searched once per record.
template <typename Key>
class IntcodeAssigner
{
public:
    explicit IntcodeAssigner(IntcodeMap<Key>& map) : map(map)
    {
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            holders[it.value().second].append(it.key());
    }

    void add(Key key, const QString& own)
    {
        QString intcode;
        Key holder{};
        if (own.isEmpty()) {
            intcode = freeCode();
        } else if (firstHolder(own, holder)) {
            QPair<QString, QString>& e = map[holder];
            if (e.first.isEmpty()) {
                // A generated code that this record's real one claims: move it on.
                const QString moved = freeCode();
                if (!moved.isEmpty())
                    setIntcode(holder, e, moved);
                intcode = own;
            } else {
                // The device holds this code twice.
                intcode = freeCode();
            }
        } else {
            intcode = own;
        }
        auto it = map.find(key);
        if (it != map.end())
            release(key, it.value().second);
        map.insert(key, qMakePair(own, intcode));
        holders[intcode].append(key);
    }

private:
    // The lowest key holding the code; false when none does.
    bool firstHolder(const QString& intcode, Key& holder) const
    {
        const auto it = holders.constFind(intcode);
        if (it == holders.cend() || it.value().isEmpty())
            return false;
        holder = *std::min_element(it.value().cbegin(), it.value().cend());
        return true;
    }

    // The next generated code nobody holds; empty once the range is used up. The counter
    // only grows within one assignment.
    QString freeCode()
    {
        Key unused{};
        while (counter <= LastGeneratedCode) {
            const QString code = QString::number(counter++);
            if (!firstHolder(code, unused))
                return code;
        }
        return QString();
    }

    void setIntcode(Key key, QPair<QString, QString>& entry, const QString& intcode)
    {
        release(key, entry.second);
        entry.second = intcode;
        holders[intcode].append(key);
    }

    void release(Key key, const QString& intcode)
    {
        auto it = holders.find(intcode);
        if (it != holders.end())
            it.value().removeOne(key);
    }

    IntcodeMap<Key>& map;
    QHash<QString, QList<Key>> holders;
    int counter = FirstGeneratedCode;
};

// Walks the 128-byte records of an image in data order, each read through a record of the
// configuration's class. One record object serves the whole walk: a read sets every field
// its layout carries, and the others keep the defaults of a new record. The visitor returns
// false to end the walk.
template <typename Visit>
void walkRecords(const BomConfig& config, const QByteArray& records, Visit visit)
{
    QByteArray bytes = records;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const std::unique_ptr<DevGoods> record = createGoodsRecord(config, 0);
    while (buffer.bytesAvailable() >= DevGoods::RecordSize) {
        record->read(&buffer);
        if (!visit(*record))
            return;
    }
}

// The goods id of an item; false for an item that is not an object or carries no numeric id.
bool goodsIdOf(const TLVFieldCodec& codec, const Json& item, int& id)
{
    if (!item.is_object() || !codec.contains(item, tags::GoodsId))
        return false;
    const std::string key = codec.dictionary()->lookup(tags::GoodsId).name.toStdString();
    return jsonToInteger(item.at(key), id);
}

// Items the device reports as not read (their own "response" is not 0) are left out.
bool isItemRead(const TLVFieldCodec& codec, const Json& item)
{
    return codec.value<int>(item, tags::Response, 0) == 0;
}

} // namespace

std::unique_ptr<DevGoods> createGoodsRecord(const BomConfig& config, quint16 number)
{
    BomTextConv* conv = config.textConv.get();
    if (config.minor == 54)
        return std::make_unique<DevGoods54>(conv, number);
    if (config.minor == 57 || config.minor == 58)
        return std::make_unique<DevGoods57>(conv, number);
    return std::make_unique<DevGoods55>(conv, number);
}

void assignIntcodesLegacy(const BomConfig& config, const QByteArray& records, IntcodeMap<quint16>& out)
{
    IntcodeAssigner<quint16> assigner(out);
    walkRecords(config, records, [&](const DevGoods& record) {
        if (record.goodsNumber != NoGoods && record.goodsNumber != EndMark)
            assigner.add(record.goodsNumber, fromDeviceText(record.conv, record.code, sizeof record.code));
        return true;
    });
}

void assignIntcodes(const Json& data, IntcodeMap<int>& out)
{
    if (!data.is_array())
        return;
    const TLVFieldCodec codec = mainCodec();
    IntcodeAssigner<int> assigner(out);
    for (const Json& item : data) {
        int id = 0;
        if (goodsIdOf(codec, item, id) && isItemRead(codec, item))
            assigner.add(id, QString::fromStdString(codec.string(item, tags::Intcode)));
    }
}

quint32 goodsTagFromDevice(quint8 attribute, quint8 extension, int build)
{
    if (attribute == 0 || attribute > 19)
        return 1;
    if (build > 74 || (attribute != 15 && attribute != 16))
        return extension == 0 ? attribute : quint32(attribute) * 100 + extension;
    // Builds up to 74 know subjects 15 and 16 only with their own sub-kinds.
    if (attribute == 15)
        return extension >= 1 && extension <= 25 ? 1500u + extension : 1u;
    return extension >= 26 && extension <= 31 ? 1600u + extension : 1u;
}

QList<GoodsRow> rowsFromRecords(const BomConfig& config, const QByteArray& records)
{
    IntcodeMap<quint16> intcodes;
    assignIntcodesLegacy(config, records, intcodes);

    QList<GoodsRow> rows;
    bool endSeen = false;
    walkRecords(config, records, [&](const DevGoods& record) {
        if (record.goodsNumber == EndMark) {
            if (endSeen)
                return false;
            endSeen = true;
            return true;
        }
        if (record.goodsNumber == NoGoods)
            return true;
        GoodsRow row;
        row.intcode = intcodes.value(record.goodsNumber).second;
        row.barcode = QString::fromLatin1(record.barcode());
        row.name = fromDeviceText(record.conv, record.goodsName, sizeof record.goodsName);
        row.price = fromDeviceAmount(record.price);
        row.deptId = record.dept;
        row.goodsTag = goodsTagFromDevice(record.attribute, record.attributeExt, config.build);
        row.unit = fromDeviceText(record.conv, record.unit, sizeof record.unit);
        rows.append(row);
        return true;
    });
    return rows;
}

ItemRows rowsFromItems(const BomConfig& config, const Json& data)
{
    ItemRows out;
    if (!data.is_array())
        return out;
    const TLVFieldCodec codec = mainCodec();
    QMap<int, const Json*> byId;
    for (const Json& item : data) {
        int id = 0;
        if (goodsIdOf(codec, item, id))
            byId.insert(id, &item);
        else if (!item.is_object() || isItemRead(codec, item))
            ++out.malformed;
    }

    IntcodeMap<int> intcodes;
    assignIntcodes(data, intcodes);
    const bool unitCodes = generationOf(config.minor) == Generation::ApiUnitCode;
    for (auto it = byId.cbegin(); it != byId.cend(); ++it) {
        const Json& item = *it.value();
        if (!isItemRead(codec, item))
            continue;
        GoodsRow row;
        row.intcode = intcodes.value(it.key()).second;
        row.barcode = QString::fromStdString(codec.string(item, tags::Barcode));
        row.name = QString::fromStdString(codec.string(item, tags::Name));
        row.price = fromDeviceAmount(codec.value<qint64>(item, tags::Price, 0));
        row.deptId = codec.value<int>(item, tags::DeptId, 0);
        row.goodsTag = goodsTagFromDevice(quint8(codec.value<int>(item, tags::ItemAttr, 0)),
                                          quint8(codec.value<int>(item, tags::ItemAttrExt, 0)), config.build);
        row.unitId = unitCodes ? codec.value<int>(item, tags::UnitId, 0)
                               : measureUnitCode(QString::fromStdString(codec.string(item, tags::Unit)));
        row.excise = fromDeviceAmount(codec.value<qint64>(item, tags::Excise, 0));
        row.country = codec.value<quint16>(item, tags::Country, 0);
        out.rows.append(row);
    }
    return out;
}

namespace {

// The "data" value of a reply object; null when there is none.
const Json* replyData(const QByteArray& reply, Json& json)
{
    if (!velmora::parseJson(reply, json) || !json.is_object())
        return nullptr;
    const auto data = json.find("data");
    return data == json.end() ? nullptr : &*data;
}

} // namespace

bool recordsOfReply(const QByteArray& reply, QByteArray& records)
{
    Json json;
    const Json* data = replyData(reply, json);
    if (!data || !data->is_string())
        return false;
    QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(data->get<std::string>()), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return false;
    records = std::move(*decoded);
    return true;
}

bool itemsOfReply(const QByteArray& reply, Json& data)
{
    Json json;
    const Json* value = replyData(reply, json);
    if (!value || !(value->is_array() || value->is_null()))
        return false;
    data = *value;
    return true;
}

} // namespace goods
