#pragma once

// Shift-totals records and fiscal documents laid out byte by byte as the register keeps them:
// records in the 512-byte layout (firmware up to minor 55) and the 2048-byte one, documents
// in the document tags with their receipt items.

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTextCodec>
#include <QTime>
#include <QtGlobal>

namespace shiftfixtures {

inline void put(QByteArray& b, int off, quint64 v, int width)
{
    for (int i = 0; i < width; ++i, v >>= 8)
        b[off + i] = char(v & 0xFF);
}

// Packed date-time: bits 25-30 year - 2000, 21-24 month, 16-20 day, 6-10 hour, 0-5 minute.
inline quint32 packed(const QDate& d, const QTime& t)
{
    return quint32(d.year() - 2000) << 25 | quint32(d.month()) << 21 | quint32(d.day()) << 16 | quint32(t.hour()) << 6
           | quint32(t.minute());
}

// Money and quantities in ten-thousandths.
inline quint64 raw(double units)
{
    return quint64(qRound64(units * 10000.0));
}

// Operations and payment kinds in the order of the record's getters.
enum Operation { Sales, SalesReturn, Purchases, PurchasesReturn };
enum Kind { Cash, Electronic, Postpay, Prepay, Other };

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
    quint16 documents = 0;
    quint16 counts[4] = {};      // by operation
    quint64 payments[4][5] = {}; // by operation and kind
    quint16 withdrawCount = 0;
    quint64 withdraw = 0;
    quint16 depositCount = 0;
    quint64 deposit = 0;
    quint16 discountCount = 0; // the 2048-byte layout keeps them in the sales block
    quint64 discount = 0;
    quint16 markupCount = 0;
    quint64 markup = 0;
    quint16 corrections[2] = {}; // sales, purchases: made independently
    quint16 correctionsByOrder[2] = {};
    quint64 correctionSum[2] = {};
    quint64 correctionPayments[2][5] = {};
};

inline quint64 operationSum(const Shift& s, int op)
{
    const quint64 sums[4] = {s.sales, s.salesReturn, s.purchases, s.purchasesReturn};
    return sums[op];
}

inline void putHeader(QByteArray& r, const Shift& s)
{
    put(r, 0, s.last, 4);
    put(r, 8, s.first, 4);
    put(r, 12, quint32(s.number), 4);
    put(r, 20, s.opened, 4);
    put(r, 24, s.closed, 4);
    put(r, 28, s.documents, 2);
    put(r, 30, s.cash, 8);
}

// The 512-byte record: counts each followed by their sums, payments postpay before prepay.
inline QByteArray legacyRecord(const Shift& s)
{
    QByteArray r(512, '\0');
    putHeader(r, s);
    const int pairs[4] = {66, 76, 86, 96};
    const quint16 counts[4] = {s.withdrawCount, s.depositCount, s.discountCount, s.markupCount};
    const quint64 sums[4] = {s.withdraw, s.deposit, s.discount, s.markup};
    for (int i = 0; i < 4; ++i) {
        put(r, pairs[i], counts[i], 2);
        put(r, pairs[i] + 2, sums[i], 8);
    }
    for (int op = 0; op < 4; ++op) {
        const int at = 106 + 50 * op;
        put(r, at, s.counts[op], 2);
        put(r, at + 2, operationSum(s, op), 8);
        for (int k = 0; k < 5; ++k)
            put(r, at + 10 + 8 * k, s.payments[op][k], 8);
    }
    for (int c = 0; c < 2; ++c) {
        const int at = 306 + 52 * c;
        put(r, at, s.corrections[c], 2);
        put(r, at + 2, s.correctionsByOrder[c], 2);
        put(r, at + 4, s.correctionSum[c], 8);
        for (int k = 0; k < 5; ++k)
            put(r, at + 12 + 8 * k, s.correctionPayments[c][k], 8);
    }
    return r;
}

// The 2048-byte record: operation blocks of 358 bytes from offset 152, correction areas of
// 158 bytes from 1584; payment pairs of a count and a sum, prepay before postpay. The check
// words are left zero (a record is used whatever they hold).
inline QByteArray record56(const Shift& s)
{
    QByteArray r(2048, '\0');
    putHeader(r, s);
    put(r, 128, s.withdrawCount, 2);
    put(r, 132, s.withdraw, 8);
    put(r, 140, s.depositCount, 2);
    put(r, 144, s.deposit, 8);
    // Pair offsets of the kinds in getter order: cash, electronic, postpay, prepay, other.
    const int payPair[5] = {0, 10, 30, 20, 40};
    for (int op = 0; op < 4; ++op) {
        const int at = 152 + 358 * op;
        put(r, at, s.counts[op], 2);
        put(r, at + 4, operationSum(s, op), 8);
        for (int k = 0; k < 5; ++k)
            put(r, at + 298 + payPair[k] + 2, s.payments[op][k], 8);
    }
    put(r, 152 + 182, s.discountCount, 2);
    put(r, 152 + 184, s.discount, 8);
    put(r, 152 + 192, s.markupCount, 2);
    put(r, 152 + 194, s.markup, 8);
    for (int c = 0; c < 2; ++c) {
        const int at = 1584 + 158 * c;
        put(r, at, s.corrections[c], 2);
        put(r, at + 2, s.correctionsByOrder[c], 2);
        put(r, at + 4, s.correctionSum[c], 8);
        for (int k = 0; k < 5; ++k)
            put(r, at + 12 + payPair[k] + 2, s.correctionPayments[c][k], 8);
    }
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
    QString deptName;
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
    if (!i.deptName.isEmpty())
        b += tlv(108, cp1251(i.deptName));
    return tlv(118, b);
}

struct Document {
    quint32 number = 0;
    quint16 shift = 0;
    quint32 when = 0;
    quint8 taxcode = 0;
    QString user;
    double cash = 0, credit = 0, postpay = 0, prepay = 0, otherpay = 0, change = 0;
    QList<Item> items; // in the order the receipt holds them
};

inline QByteArray document(const Document& d)
{
    QByteArray b = tlvUInt(100, d.when, 4) + tlvUInt(101, d.number, 4) + tlvUInt(102, d.shift, 2)
                   + tlvUInt(107, d.taxcode, 1) + tlvUInt(104, raw(d.cash), 8) + tlvUInt(106, raw(d.credit), 8)
                   + tlvUInt(122, raw(d.postpay), 8) + tlvUInt(123, raw(d.prepay), 8) + tlvUInt(124, raw(d.otherpay), 8)
                   + tlvUInt(158, raw(d.change), 8);
    if (!d.user.isEmpty())
        b += tlv(103, cp1251(d.user));
    for (const Item& i : d.items)
        b += item(i);
    return b;
}

} // namespace shiftfixtures
