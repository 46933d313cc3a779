#pragma once

// Device records for the console tool's tests, laid out byte by byte as the register keeps
// them: shift-totals records in both layouts, fiscal documents in the document tags and
// firmware images (tests/support/imagefixtures.h).

#include "imagefixtures.h"

#include <QByteArray>
#include <QDate>
#include <QTextCodec>
#include <QTime>
#include <QtEndian>

namespace cmdfixtures {

inline void put(QByteArray& b, int off, quint64 v, int width)
{
    for (int i = 0; i < width; ++i, v >>= 8)
        b[off + i] = char(v & 0xFF);
}

// Packed date-time: bits 25-30 year - 2000, 21-24 month, 16-20 day, 6-10 hour, 0-5 minute.
inline quint32 packed(const QDate& d, const QTime& t)
{
    return quint32(d.year() - 2000) << 25 | quint32(d.month()) << 21 | quint32(d.day()) << 16
           | quint32(t.hour()) << 6 | quint32(t.minute());
}

// Money and quantities in ten-thousandths.
inline quint64 raw(double units) { return quint64(qRound64(units * 10000.0)); }

struct Shift {
    qint32 number = 0;
    quint32 first = 0;
    quint32 last = 0;
    quint32 opened = 0;
    quint32 closed = 0;
    quint64 cash = 0;
    quint64 sales = 0;
    quint64 salesReturn = 0;
    quint64 purchases = 0;
    quint64 purchasesReturn = 0;
};

// The 512-byte record of firmware up to minor 55.
inline QByteArray legacyRecord(const Shift& s)
{
    QByteArray r(512, '\0');
    put(r, 0, s.last, 4);
    put(r, 8, s.first, 4);
    put(r, 12, quint32(s.number), 4);
    put(r, 20, s.opened, 4);
    put(r, 24, s.closed, 4);
    put(r, 30, s.cash, 8);
    put(r, 106 + 2, s.sales, 8);
    put(r, 156 + 2, s.salesReturn, 8);
    put(r, 206 + 2, s.purchases, 8);
    put(r, 256 + 2, s.purchasesReturn, 8);
    return r;
}

// The 2048-byte record of later firmware: operation blocks of 358 bytes from offset 152
// (sales, sales returns, purchases, purchase returns), the sum 4 bytes into each block.
inline QByteArray record56(const Shift& s)
{
    QByteArray r(2048, '\0');
    put(r, 0, s.last, 4);
    put(r, 8, s.first, 4);
    put(r, 12, quint32(s.number), 4);
    put(r, 20, s.opened, 4);
    put(r, 24, s.closed, 4);
    put(r, 30, s.cash, 8);
    put(r, 152 + 4, s.sales, 8);
    put(r, 510 + 4, s.salesReturn, 8);
    put(r, 868 + 4, s.purchases, 8);
    put(r, 1226 + 4, s.purchasesReturn, 8);
    return r;
}

inline QByteArray tlv(quint16 tag, const QByteArray& value)
{
    QByteArray b(4, '\0');
    put(b, 0, tag, 2);
    put(b, 2, quint16(value.size()), 2);
    return b + value;
}

inline QByteArray tlvUInt(quint16 tag, quint64 v, int width)
{
    QByteArray value(width, '\0');
    put(value, 0, v, width);
    return tlv(tag, value);
}

inline QByteArray cp1251(const QString& text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

struct Item {
    quint32 dept = 0;
    QString intcode;
    QString name;
    double quantity = 0;
    double price = 0;
    double discount = 0;
    quint8 taxId = 0;
};

// A receipt item in the document tags.
inline QByteArray item(const Item& i)
{
    QByteArray b = tlvUInt(116, i.dept, 1) + tlvUInt(125, i.taxId, 1) + tlvUInt(110, raw(i.quantity), 8)
                   + tlvUInt(111, raw(i.price), 8) + tlvUInt(113, raw(i.discount), 8) + tlv(109, cp1251(i.name));
    if (!i.intcode.isEmpty())
        b += tlv(121, cp1251(i.intcode));
    return tlv(118, b);
}

struct Document {
    quint32 number = 0;
    quint16 shift = 0;
    quint32 when = 0;
    quint8 taxcode = 0;
    double cash = 0, credit = 0, postpay = 0, prepay = 0, otherpay = 0, change = 0;
    QList<Item> items;   // in the order the receipt holds them
};

inline QByteArray document(const Document& d)
{
    QByteArray b = tlvUInt(100, d.when, 4) + tlvUInt(101, d.number, 4) + tlvUInt(102, d.shift, 2)
                   + tlvUInt(107, d.taxcode, 1) + tlvUInt(104, raw(d.cash), 8) + tlvUInt(106, raw(d.credit), 8)
                   + tlvUInt(122, raw(d.postpay), 8) + tlvUInt(123, raw(d.prepay), 8)
                   + tlvUInt(124, raw(d.otherpay), 8) + tlvUInt(158, raw(d.change), 8);
    for (const Item& i : d.items)
        b += item(i);
    return b;
}

using imagefixtures::Image;
using imagefixtures::image;

} // namespace cmdfixtures
