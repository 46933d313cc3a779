/*
 * Converts goods rows into the forms devices keep: a fixed-record table image for the oldest
 * firmware, and TLV-encoded items for goods API firmware. Both forms share the same conversions:
 * trimmed texts, money as a device amount, the goods tag split into attribute and extension, and
 * the unit as a name or a code. Both number the rows from 1 in list order. maxExportRows bounds
 * the list so that the 16-bit numbers cannot wrap.
 */
#include "goodsexport.h"

#include "core/codepages.h"
#include "core/tags.h"
#include "core/tlvdictionary.h"
#include "core/tlvfieldcodec.h"
#include "goodsimport.h"
#include "model/amount.h"
#include "model/bomconfig.h"
#include "model/devgoods.h"
#include "model/itemsubjects.h"

#include <QBuffer>
#include <QTextCodec>

namespace goods {

namespace {

// This record number marks the end of the record table.
constexpr quint16 EndMark = 0xFFFF;

// Device texts go out without surrounding white space, as the checks read them.
std::string trimmed(const QString& text)
{
    return text.trimmed().toStdString();
}

QList<QByteArray> buildItems(const BomConfig& config, const QList<GoodsRow>& rows, bool unitCodes)
{
    // Names, internal codes and unit names are written in Windows-1251; the barcode is written
    // without a code page.
    const TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
    QTextCodec* cp1251 = codepages::windows1251();
    // A null uiConfig turns off both the excise and the country fields. Country is sent only with
    // unit codes.
    const bool excise = config.uiConfig && config.uiConfig->hasExcise();
    const bool country = unitCodes && config.uiConfig && config.uiConfig->hasCountry();
    QList<QByteArray> items;
    items.reserve(rows.size());
    int position = 0;
    for (const GoodsRow& row : rows) {
        QByteArray item;
        quint8 attribute = 0;
        quint8 extension = 0;
        goodsTagToDevice(row.goodsTag, attribute, extension);
        // The position, counted from 1, becomes the item's goods id.
        codec.writeValue<int>(++position, tags::GoodsId, item);
        codec.writeText(trimmed(row.name), tags::Name, item, cp1251);
        codec.writeText(trimmed(row.intcode), tags::Intcode, item, cp1251);
        codec.writeText(trimmed(row.barcode), tags::Barcode, item);
        codec.writeValue<qint64>(moneyToDevice(row.price), tags::Price, item);
        codec.writeValue<int>(row.deptId, tags::DeptId, item);
        codec.writeValue<quint8>(attribute, tags::ItemAttr, item);
        codec.writeValue<quint8>(extension, tags::ItemAttrExt, item);
        // The unit-code generation sends the numeric unit id, and the older API sends the unit's
        // name.
        if (unitCodes)
            codec.writeValue<quint32>(quint32(row.unitId), tags::UnitId, item);
        else
            codec.writeText(measureUnitName(qint16(row.unitId)).toStdString(), tags::Unit, item, cp1251);
        if (excise)
            codec.writeValue<qint64>(moneyToDevice(row.excise), tags::Excise, item);
        if (country)
            codec.writeValue<int>(row.country, tags::Country, item);
        items.append(item);
    }
    return items;
}

} // namespace

void goodsTagToDevice(quint32 goodsTag, quint8& attribute, quint8& extension)
{
    // Tags below 100 fit the attribute alone. Larger tags split into hundreds and remainder: for
    // example, 1203 gives attribute 12 and extension 3, while 45 gives 45 and 0.
    if (goodsTag < 100) {
        attribute = quint8(goodsTag);
        extension = 0;
    } else {
        attribute = quint8(goodsTag / 100);
        extension = quint8(goodsTag % 100);
    }
}

qint64 moneyToDevice(double value)
{
    qint64 out = 0;
    // The value is rounded to cents half away from zero, so 12.345 becomes 12.35. An amount the
    // device form cannot hold is sent as 0.
    return toDeviceAmount(roundHalfAway(value, 2), out) ? out : 0;
}

int maxExportRows(Generation generation)
{
    // Records 1 to N between the record 0 and one or two 0xFFFF records: N + 2 or N + 3
    // records, at most 0xFFFF.
    return generation == Generation::RecordTable ? 0xFFFF - 3 : 0xFFFF;
}

int buildRecordsLegacy(const BomConfig& config, const QList<GoodsRow>& rows, QByteArray& out)
{
    out.clear();
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    BomTextConv* conv = config.textConv.get();
    // Record 0 goes first, and the rows follow as records 1 to N.
    createGoodsRecord(config, 0)->write(&buffer);
    quint16 number = 0;
    for (const GoodsRow& row : rows) {
        const std::unique_ptr<DevGoods> record = createGoodsRecord(config, ++number);
        toDeviceText(conv, row.name.trimmed(), record->goodsName, sizeof record->goodsName);
        toDeviceText(conv, row.intcode.trimmed(), record->code, sizeof record->code);
        // The barcode goes out as Latin-1, so characters outside Latin-1 do not survive.
        record->setBarcode(row.barcode.trimmed().toLatin1());
        record->price = moneyToDevice(row.price);
        record->dept = quint8(row.deptId);
        goodsTagToDevice(row.goodsTag, record->attribute, record->attributeExt);
        toDeviceText(conv, measureUnitName(qint16(row.unitId)), record->unit, sizeof record->unit);
        record->write(&buffer);
    }
    // The count covers record 0 and one end mark. An odd row count adds a second end mark, so the
    // total is always even: 3 rows give 0, 1 to 3 and two ends, 6 records, and 4 rows also give 6.
    int count = rows.size() + 2;
    createGoodsRecord(config, EndMark)->write(&buffer);
    if (rows.size() % 2 == 1) {
        createGoodsRecord(config, EndMark)->write(&buffer);
        ++count;
    }
    return count;
}

QList<QByteArray> buildItems59(const BomConfig& config, const QList<GoodsRow>& rows)
{
    // Items for this generation carry the unit's name and never a country.
    return buildItems(config, rows, false);
}

QList<QByteArray> buildItems64(const BomConfig& config, const QList<GoodsRow>& rows)
{
    // Items for this generation carry the numeric unit id, plus the country when the config has
    // it.
    return buildItems(config, rows, true);
}

} // namespace goods
