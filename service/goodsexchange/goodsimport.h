#pragma once

#include "core/json.h"
#include "goodstable.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QString>

#include <memory>

class BomConfig;
class DevGoods;

// Reading a device's goods into local rows: the record classes of the record table, the
// internal codes every goods item gets, and the item-subject and money conversions.
namespace goods {

// A generated internal code lies in this range, ends included.
constexpr int FirstGeneratedCode = 80001;
constexpr int LastGeneratedCode = 89999;

// Key: goods number (record table) or goods id (goods API). Value: (own, intcode), the code
// the device holds (may be empty) and the one the row is stored under.
template <typename Key>
using IntcodeMap = QMap<Key, QPair<QString, QString>>;

// The record class of the configuration's minor version (54; 57 and 58; the rest as 55),
// with its text converter and the number.
std::unique_ptr<DevGoods> createGoodsRecord(const BomConfig& config, quint16 number);

// Gives every goods record an internal code unique within the import: a unique own code is
// kept; empty and repeated codes, and generated codes that a later record's own code claims,
// get generated ones, skipping every text in use.
void assignIntcodesLegacy(const BomConfig& config, const QByteArray& records, IntcodeMap<quint16>& out);
// The same over the items of a goods API "data" array that carry a goods id and whose
// "response" is 0.
void assignIntcodes(const Json& data, IntcodeMap<int>& out);

// goods_tag of the item attribute and its extension as the device holds them.
quint32 goodsTagFromDevice(quint8 attribute, quint8 extension, int build);

// The rows of a record-table image in data order: records numbered 0 are skipped, the
// first 0xFFFF record is skipped and the second ends the walk, and a trailing piece shorter
// than a record is never read.
QList<GoodsRow> rowsFromRecords(const BomConfig& config, const QByteArray& records);

struct ItemRows {
    QList<GoodsRow> rows; // in ascending goods id
    int malformed = 0;    // read items without a numeric goods id, and items that are not objects
};
// The rows of a goods API "data" value (an array; null gives none). Items whose "response"
// is not 0 are left out without counting.
ItemRows rowsFromItems(const BomConfig& config, const Json& data);

// What a successful goods-read reply (JSON text) carries: the record-table image of its
// Base64 "data", or the goods API "data" value (an array, or null for none). False when the
// reply carries no goods table to import: no "data", one of the wrong kind, or no JSON.
bool recordsOfReply(const QByteArray& reply, QByteArray& records);
bool itemsOfReply(const QByteArray& reply, Json& data);

} // namespace goods
