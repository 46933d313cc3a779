/*
 * Moves one 128-byte goods record through a QIODevice. A Layout table per firmware generation
 * gives each field's offset or -1; the subclasses only pick their table, while readRecord and
 * writeRecord do the field work and writeRecord ends the record with an XOR check byte. Barcodes
 * are kept packed two digits per byte, and amounts are scaled integers: price and excise in
 * ten-thousandths, excise64 in hundredths.
 */
#include "devgoods.h"

#include "amount.h"
#include "blockio.h"
#include "core/le.h"

#include <QIODevice>

#include <cstring>
#include <limits>

namespace {

constexpr int kNone = -1;

} // namespace

char xorChecksum(const char* data, qint64 length)
{
    char x = 0;
    // A null pointer or a non-positive length gives 0.
    for (qint64 i = 0; data && i < length; ++i)
        x = char(x ^ data[i]);
    return x;
}

// The number is cut to 16 bits, the width of the record's number field.
DevGoods::DevGoods(BomTextConv* textConv, int number) : goodsNumber(quint16(number)), conv(textConv) {}

double DevGoods::amount() const
{
    return fromDeviceAmount(excise);
}

bool DevGoods::setAmount(double value)
{
    return toDeviceAmount(value, excise);
}

bool DevGoods::setPrice(double value)
{
    return toDeviceAmount(value, price);
}

QByteArray DevGoods::barcode() const
{
    QByteArray digits;
    bool allZero = true;
    // All zero bytes mean no barcode; without this check they would decode as "00000000000000".
    for (quint8 b : barcodeBcd)
        allZero = allZero && b == 0;
    if (allZero)
        return digits;
    // 0xFF bytes are left padding and skipped; a byte from 0xF0 up holds a lone leading digit in
    // its low nibble. Example: 0xFF 0xFF 0xFF 0xFF 0xF1 0x23 0x45 gives "12345".
    for (quint8 b : barcodeBcd) {
        if (b == 0xFF)
            continue;
        if (b < 0xF0)
            digits.append(char(0x30 + (b >> 4)));
        digits.append(char(0x30 + (b & 0x0F)));
    }
    return digits;
}

void DevGoods::setBarcode(const QByteArray& digits)
{
    std::memset(barcodeBcd, 0, sizeof barcodeBcd);
    // At most 14 digits fit in seven bytes. Empty input fills all seven bytes with 0xFF, which
    // barcode() decodes back to an empty array.
    const int n = qMin(digits.size(), 14);
    int pos = 0;
    for (; pos < (14 - n) / 2; ++pos)
        barcodeBcd[pos] = 0xFF;
    int i = 0;
    // With an odd count the first digit goes alone into the low nibble under 0xF0, so that the
    // remaining digits pair up exactly. For "12345": (14 - 5) / 2 = 4 padding bytes, then 0xF1.
    if (n % 2 == 1) {
        barcodeBcd[pos++] = quint8(0xF0 | ((digits.at(0) - 0x30) & 0xFF));
        i = 1;
    }
    for (; i + 1 < n && pos < 7; i += 2)
        barcodeBcd[pos++] = quint8(digits.at(i) * 16 + digits.at(i + 1) - 0x30);
}

void DevGoods::readRecord(QIODevice* device, const Layout& l)
{
    if (!device)
        return;
    // Takes up to 128 bytes from the current position and advances the device, so consecutive
    // calls walk consecutive records.
    const QByteArray rec = device->read(RecordSize);
    // A field whose offset is -1 is skipped, so its member keeps its present value.
    if (l.number >= 0)
        goodsNumber = blockio::u16(rec, l.number);
    dept = le::u8(rec, l.dept);
    blockio::readRaw(rec, l.code, code, sizeof code);
    blockio::readRaw(rec, l.barcode, barcodeBcd, sizeof barcodeBcd);
    blockio::readRaw(rec, l.name, goodsName, sizeof goodsName);
    if (l.unitCode >= 0)
        unitCode = le::u8(rec, l.unitCode);
    price = blockio::i64(rec, l.price);
    attribute = le::u8(rec, l.attribute);
    if (l.attributeExt >= 0)
        attributeExt = le::u8(rec, l.attributeExt);
    if (l.unit >= 0)
        blockio::readRaw(rec, l.unit, unit, sizeof unit);
    if (l.extraWord >= 0)
        extraWord = blockio::u16(rec, l.extraWord);
    if (l.excise >= 0)
        excise = blockio::i64(rec, l.excise);
    if (l.excise64 >= 0)
        excise64 = qint32(blockio::u32(rec, l.excise64));
    checksum = le::u8(rec, RecordSize - 1);
}

void DevGoods::writeRecord(QIODevice* device, const Layout& l)
{
    if (!device)
        return;
    // Every layout covers all 127 leading bytes with fields or zero runs, so the record is
    // built whole and its check byte taken from exactly the bytes that are written.
    QByteArray rec(RecordSize, '\0');
    // A field the layout lacks stays zero in the record, whatever its member holds.
    if (l.number >= 0)
        le::put16(rec, l.number, goodsNumber);
    le::put8(rec, l.dept, dept);
    std::memcpy(rec.data() + l.code, code, sizeof code);
    std::memcpy(rec.data() + l.barcode, barcodeBcd, sizeof barcodeBcd);
    std::memcpy(rec.data() + l.name, goodsName, sizeof goodsName);
    if (l.unitCode >= 0)
        le::put8(rec, l.unitCode, unitCode);
    le::put64(rec, l.price, quint64(price));
    le::put8(rec, l.attribute, attribute);
    if (l.attributeExt >= 0)
        le::put8(rec, l.attributeExt, attributeExt);
    if (l.unit >= 0)
        std::memcpy(rec.data() + l.unit, unit, sizeof unit);
    if (l.extraWord >= 0)
        le::put16(rec, l.extraWord, extraWord);
    if (l.excise >= 0)
        le::put64(rec, l.excise, quint64(excise));
    if (l.excise64 >= 0)
        le::put32(rec, l.excise64, quint32(excise64));
    // Covers bytes 0 to 126. The member is updated too, so it matches what was written.
    checksum = quint8(xorChecksum(rec.constData(), RecordSize - 1));
    rec[RecordSize - 1] = char(checksum);
    device->write(rec);
}

//                                      num    dept code bcd name ucode  price attr ext    unit   xword  excise excise64
static constexpr DevGoods::Layout kLayout54 = {0, 2, 3, 9, 16, kNone, 101, 109, kNone, kNone, kNone, kNone, kNone};
// Same as the 54 layout plus the extended attribute at 110.
static constexpr DevGoods::Layout kLayout55 = {0, 2, 3, 9, 16, kNone, 101, 109, 110, kNone, kNone, kNone, kNone};
static constexpr DevGoods::Layout kLayout57 = {0, 2, 3, 9, 16, kNone, 101, 109, 110, 111, kNone, kNone, kNone};
// No number word, so each field sits two bytes earlier than in the 57 layout; 5977 adds an 8-byte
// excise at 113.
static constexpr DevGoods::Layout kLayout59 = {kNone, 0, 1, 7, 14, kNone, 99, 107, 108, 109, kNone, kNone, kNone};
static constexpr DevGoods::Layout kLayout5977 = {kNone, 0, 1, 7, 14, kNone, 99, 107, 108, 109, kNone, 113, kNone};
// The unit code takes byte 99 and moves the price to 100; a 4-byte excise in hundredths sits at
// 112.
static constexpr DevGoods::Layout kLayout64 = {kNone, 0, 1, 7, 14, 99, 100, 108, 109, kNone, 110, kNone, 112};

void DevGoods54::read(QIODevice* d)
{
    readRecord(d, kLayout54);
}
void DevGoods54::write(QIODevice* d)
{
    writeRecord(d, kLayout54);
}
void DevGoods55::read(QIODevice* d)
{
    readRecord(d, kLayout55);
}
void DevGoods55::write(QIODevice* d)
{
    writeRecord(d, kLayout55);
}
void DevGoods57::read(QIODevice* d)
{
    readRecord(d, kLayout57);
}
void DevGoods57::write(QIODevice* d)
{
    writeRecord(d, kLayout57);
}
void DevGoods59::read(QIODevice* d)
{
    readRecord(d, kLayout59);
}
void DevGoods59::write(QIODevice* d)
{
    writeRecord(d, kLayout59);
}
void DevGoods5977::read(QIODevice* d)
{
    readRecord(d, kLayout5977);
}
void DevGoods5977::write(QIODevice* d)
{
    writeRecord(d, kLayout5977);
}
void DevGoods64::read(QIODevice* d)
{
    readRecord(d, kLayout64);
}
void DevGoods64::write(QIODevice* d)
{
    writeRecord(d, kLayout64);
}

double DevGoods64::amount() const
{
    // Read as unsigned, so a stored pattern of -100 shows as 4294967196 / 100 = 42949671.96.
    return double(quint32(excise64)) / 100.0;
}

bool DevGoods64::setAmount(double value)
{
    // The device reads the field back as unsigned, so the whole 32-bit pattern range is
    // accepted; anything wider would be cut silently.
    qint64 v = 0;
    if (!toHundredths(value, double(std::numeric_limits<qint32>::min()) - 1.0,
                      double(std::numeric_limits<quint32>::max()) + 1.0, v))
        return false;
    // Only the low 32 bits are kept: -1.00 becomes -100, stored as 0xFFFFFF9C.
    excise64 = qint32(quint32(v));
    return true;
}
