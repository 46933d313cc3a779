#pragma once

#include "goodstable.h"

#include <QByteArray>
#include <QList>

class BomConfig;

// Writing local rows to a device: the record-table image and the goods API items. The
// position of a row in the list, counted from 1, is its goods number or goods id: the
// device's goods are renumbered on every export.
namespace goods {

// goods_tag as the item attribute and its extension: t below 100 is the attribute alone,
// otherwise t / 100 and t % 100, each cut to one byte.
void goodsTagToDevice(quint32 goodsTag, quint8& attribute, quint8& extension);
// An amount in currency units as device ten-thousandths (toDeviceAmount) of the amount
// rounded to the hundredths the table shows (roundHalfAway); 0 for a value that has no
// device form, which the checks before an export never let through.
qint64 moneyToDevice(double value);

// The most rows one export can number: goods numbers and ids, and the record count, are
// 16-bit on the device.
int maxExportRows(Generation generation);

// The record-table image of the rows: a record numbered 0, the rows numbered 1 to N, a
// record numbered 0xFFFF and, for odd N, a second one, so that the count is always even.
// Returns the record count.
int buildRecordsLegacy(const BomConfig& config, const QList<GoodsRow>& rows, QByteArray& out);
// One goods API item (its TLVs) per row: firmware 59 to 63 with the unit as a text,
// 64 and above with the unit as a measure code and the country. Excise and country are sent
// only where the configuration has those columns.
QList<QByteArray> buildItems59(const BomConfig& config, const QList<GoodsRow>& rows);
QList<QByteArray> buildItems64(const BomConfig& config, const QList<GoodsRow>& rows);

} // namespace goods
