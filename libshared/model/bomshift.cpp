/*
 * Reads one shift record from a stream into a byte buffer and answers each field from a fixed
 * offset. BomShift holds the bytes together with a Layout of per-operation and per-correction
 * offsets. BomShiftLegacy uses the 512-byte form, and BomShift56 the 2048-byte form with four
 * operation blocks and two correction areas. A caller takes create() from the configured
 * prototype, calls read(), then asks the getters. The getters go through blockio, so a short or
 * missing record reads as zero past its end.
 */
#include "bomshift.h"

#include "blockio.h"
#include "core/appidentity.h"
#include "core/le.h"

#include <QIODevice>

namespace {

// Payment sums of one 2048-byte operation block: pairs of a 2-byte count and an 8-byte sum,
// cash, electronic, prepay, postpay, other (prepay before postpay, unlike the old layout).
constexpr int pay56(int block, int pair)
{
    // Example: block 152 with pair 1 gives 152 + 298 + 10 + 2 = 462. That is the sum lying 2 bytes
    // after pair 1's count at 460.
    return block + 298 + pair * 10 + 2;
}

// The four operation blocks sit 358 bytes apart. pay56, the k56 layout and the discount and markup
// loops all take their offsets from here.
constexpr int kBlocks56[4] = {152, 510, 868, 1226};
// The two correction areas, 158 bytes apart. The corrections macro reads them as rows 0 and 1, for
// sales and purchases.
constexpr int kCorr56[2] = {1584, 1742};

// Each sum of the old layout follows its 2-byte count.
const BomShift::Layout kLegacy = {
    512,
    {106, 156, 206, 256},
    {108, 158, 208, 258},
    {{116, 124, 132, 140, 148}, {166, 174, 182, 190, 198}, {216, 224, 232, 240, 248}, {266, 274, 282, 290, 298}},
    {306, 358},
    {308, 360},
    {310, 362},
    {{318, 326, 334, 342, 350}, {370, 378, 386, 394, 402}},
    66,
    76,
    2,
};

// Everything here is derived from the block and correction starts. Each block's count sits at its
// start and its sum 4 bytes in. The payment slots take pairs 0, 1, 3, 2, 4, and the correction
// payments take +14, +24, +44, +34, +54, both swapping prepay and postpay into the old layout's
// slot order. The last value, 4, is the gap from the withdrawal and deposit counts to their sums;
// the old layout's gap is 2.
const BomShift::Layout k56 = {
    2048,
    {kBlocks56[0], kBlocks56[1], kBlocks56[2], kBlocks56[3]},
    {kBlocks56[0] + 4, kBlocks56[1] + 4, kBlocks56[2] + 4, kBlocks56[3] + 4},
    {{pay56(kBlocks56[0], 0), pay56(kBlocks56[0], 1), pay56(kBlocks56[0], 3), pay56(kBlocks56[0], 2),
      pay56(kBlocks56[0], 4)},
     {pay56(kBlocks56[1], 0), pay56(kBlocks56[1], 1), pay56(kBlocks56[1], 3), pay56(kBlocks56[1], 2),
      pay56(kBlocks56[1], 4)},
     {pay56(kBlocks56[2], 0), pay56(kBlocks56[2], 1), pay56(kBlocks56[2], 3), pay56(kBlocks56[2], 2),
      pay56(kBlocks56[2], 4)},
     {pay56(kBlocks56[3], 0), pay56(kBlocks56[3], 1), pay56(kBlocks56[3], 3), pay56(kBlocks56[3], 2),
      pay56(kBlocks56[3], 4)}},
    {kCorr56[0], kCorr56[1]},
    {kCorr56[0] + 2, kCorr56[1] + 2},
    {kCorr56[0] + 4, kCorr56[1] + 4},
    {{kCorr56[0] + 14, kCorr56[0] + 24, kCorr56[0] + 44, kCorr56[0] + 34, kCorr56[0] + 54},
     {kCorr56[1] + 14, kCorr56[1] + 24, kCorr56[1] + 44, kCorr56[1] + 34, kCorr56[1] + 54}},
    128,
    140,
    4,
};

} // namespace

// Cuts to hundredths with integer division before scaling, so nothing rounds up. Example: raw
// 123456789 becomes 1234567, then 12345.67.
double BomShift::money(quint64 raw)
{
    return double(raw / 100) / 100.0;
}

void BomShift::readBytes(QIODevice* device)
{
    // A null device leaves the record empty. A stream with fewer than layout.size bytes left gives
    // a shorter record, and the getters then read the missing fields as zero.
    rec = device ? device->read(layout.size) : QByteArray();
}

quint16 BomShift::u16At(int offset) const
{
    return blockio::u16(rec, offset);
}

// An 8-byte sum that the record does not hold whole reads as 0.00, never as a smaller part of
// itself.
double BomShift::moneyAt(int offset) const
{
    return money(blockio::u64(rec, offset));
}

int BomShift::number() const
{
    // The 4 bytes at offset 12 are taken as a signed number, so 0xFFFFFFFF reads as -1.
    return int(qint32(blockio::u32(rec, 12)));
}
quint32 BomShift::firstDocAddress() const
{
    return blockio::u32(rec, 8);
}
quint32 BomShift::lastDocAddress() const
{
    return blockio::u32(rec, 0);
}
QDateTime BomShift::openDateTime() const
{
    // The open and close times are packed 4-byte values at offsets 20 and 24. The header offsets
    // up to 30 are fixed and do not go through layout, so both forms share them.
    return unpackDateTime(blockio::u32(rec, 20));
}
QDateTime BomShift::closeDateTime() const
{
    return unpackDateTime(blockio::u32(rec, 24));
}
quint16 BomShift::documentCount() const
{
    return u16At(28);
}
double BomShift::cashInDrawer() const
{
    return moneyAt(30);
}

double BomShift::salesTotal() const
{
    // Operation totals and counts index the layout's per-operation arrays, so one getter serves
    // both record forms.
    return moneyAt(layout.operationSum[Sales]);
}
double BomShift::purchasesTotal() const
{
    return moneyAt(layout.operationSum[Purchases]);
}
double BomShift::salesReturnTotal() const
{
    return moneyAt(layout.operationSum[SalesReturn]);
}
double BomShift::purchasesReturnTotal() const
{
    return moneyAt(layout.operationSum[PurchasesReturn]);
}
quint16 BomShift::salesCount() const
{
    return u16At(layout.operationCount[Sales]);
}
quint16 BomShift::purchasesCount() const
{
    return u16At(layout.operationCount[Purchases]);
}
quint16 BomShift::salesReturnCount() const
{
    return u16At(layout.operationCount[SalesReturn]);
}
quint16 BomShift::purchasesReturnCount() const
{
    return u16At(layout.operationCount[PurchasesReturn]);
}

quint16 BomShift::withdrawCount() const
{
    return u16At(layout.withdraw);
}
double BomShift::withdrawTotal() const
{
    // Withdrawal and deposit sums lie sumGap bytes after their counts: 2 bytes in the old form, 4
    // in the 2048-byte form.
    return moneyAt(layout.withdraw + layout.sumGap);
}
quint16 BomShift::depositCount() const
{
    return u16At(layout.deposit);
}
double BomShift::depositTotal() const
{
    return moneyAt(layout.deposit + layout.sumGap);
}

double BomShift::discountTotal() const
{
    // These four defaults return zero for any form without its own discount and markup figures.
    // Both shown record kinds override them.
    return 0.0;
}
double BomShift::markupTotal() const
{
    return 0.0;
}
quint16 BomShift::discountCount() const
{
    return 0;
}
quint16 BomShift::markupCount() const
{
    return 0;
}

// Defines the five payment-kind getters of one operation, each reading layout.payment[op][kind].
// The slot order set in the layout decides which device pair each kind reads.
#define VELMORA_SHIFT_PAYMENTS(prefix, op)                                                                             \
    double BomShift::prefix##PaymentCash() const                                                                       \
    {                                                                                                                  \
        return moneyAt(layout.payment[op][Cash]);                                                                      \
    }                                                                                                                  \
    double BomShift::prefix##PaymentElectronic() const                                                                 \
    {                                                                                                                  \
        return moneyAt(layout.payment[op][Electronic]);                                                                \
    }                                                                                                                  \
    double BomShift::prefix##PaymentPostpay() const                                                                    \
    {                                                                                                                  \
        return moneyAt(layout.payment[op][Postpay]);                                                                   \
    }                                                                                                                  \
    double BomShift::prefix##PaymentPrepay() const                                                                     \
    {                                                                                                                  \
        return moneyAt(layout.payment[op][Prepay]);                                                                    \
    }                                                                                                                  \
    double BomShift::prefix##PaymentOther() const                                                                      \
    {                                                                                                                  \
        return moneyAt(layout.payment[op][Other]);                                                                     \
    }

// One set of payment getters per operation: prefix names the getters and op picks the layout row.
VELMORA_SHIFT_PAYMENTS(sales, Sales)
VELMORA_SHIFT_PAYMENTS(purchases, Purchases)
VELMORA_SHIFT_PAYMENTS(salesReturn, SalesReturn)
VELMORA_SHIFT_PAYMENTS(purchasesReturn, PurchasesReturn)
#undef VELMORA_SHIFT_PAYMENTS

#define VELMORA_SHIFT_CORRECTIONS(prefix, k)                                                                           \
    quint16 BomShift::prefix##CorrectionCount() const                                                                  \
    {                                                                                                                  \
        return u16At(layout.correctionCount[k]);                                                                       \
    }                                                                                                                  \
    quint16 BomShift::prefix##CorrectionByOrderCount() const                                                           \
    {                                                                                                                  \
        return u16At(layout.correctionByOrder[k]);                                                                     \
    }                                                                                                                  \
    double BomShift::prefix##CorrectionTotal() const                                                                   \
    {                                                                                                                  \
        return moneyAt(layout.correctionSum[k]);                                                                       \
    }                                                                                                                  \
    double BomShift::prefix##CorrectionPaymentCash() const                                                             \
    {                                                                                                                  \
        return moneyAt(layout.correctionPayment[k][Cash]);                                                             \
    }                                                                                                                  \
    double BomShift::prefix##CorrectionPaymentElectronic() const                                                       \
    {                                                                                                                  \
        return moneyAt(layout.correctionPayment[k][Electronic]);                                                       \
    }                                                                                                                  \
    double BomShift::prefix##CorrectionPaymentPostpay() const                                                          \
    {                                                                                                                  \
        return moneyAt(layout.correctionPayment[k][Postpay]);                                                          \
    }                                                                                                                  \
    double BomShift::prefix##CorrectionPaymentPrepay() const                                                           \
    {                                                                                                                  \
        return moneyAt(layout.correctionPayment[k][Prepay]);                                                           \
    }                                                                                                                  \
    double BomShift::prefix##CorrectionPaymentOther() const                                                            \
    {                                                                                                                  \
        return moneyAt(layout.correctionPayment[k][Other]);                                                            \
    }

VELMORA_SHIFT_CORRECTIONS(sales, 0)
VELMORA_SHIFT_CORRECTIONS(purchases, 1)
#undef VELMORA_SHIFT_CORRECTIONS

BomShiftLegacy::BomShiftLegacy() : BomShift(kLegacy) {}

// Returns a new empty record of the same form for the caller to read() into. The configured shift
// serves only as this prototype.
QSharedPointer<BomShift> BomShiftLegacy::create() const
{
    return QSharedPointer<BomShift>(new BomShiftLegacy());
}

void BomShiftLegacy::read(QIODevice* device)
{
    // Consumes exactly 512 bytes when the stream has them, so consecutive records read back to
    // back.
    readBytes(device);
}

double BomShiftLegacy::discountTotal() const
{
    // The old form keeps discount and markup once for the whole shift: counts at 86 and 96, each
    // sum 2 bytes after its count.
    return moneyAt(88);
}
double BomShiftLegacy::markupTotal() const
{
    return moneyAt(98);
}
quint16 BomShiftLegacy::discountCount() const
{
    return u16At(86);
}
quint16 BomShiftLegacy::markupCount() const
{
    return u16At(96);
}

BomShift56::BomShift56() : BomShift(k56) {}

// A new empty 2048-byte record. The prototype's bytes are not copied.
QSharedPointer<BomShift> BomShift56::create() const
{
    return QSharedPointer<BomShift>(new BomShift56());
}

void BomShift56::read(QIODevice* device)
{
    // The whole 2048 bytes are consumed, so the next read starts at the next record.
    readBytes(device);
}

// Pair 18 (discounts) and 19 (markups) of each operation block, each block's sum cut to
// hundredths before adding, the way the register's own report adds them.
double BomShift56::discountTotal() const
{
    // Each block's sum is cut before adding. Example: raw 10050 and 20090 read as 1.00 and 2.00,
    // so the total is 3.00, not 3.01.
    double total = 0;
    for (int block : kBlocks56)
        total += moneyAt(block + 184);
    return total;
}

double BomShift56::markupTotal() const
{
    // Markup sums sit at block + 194, 10 bytes after the discount pair.
    double total = 0;
    for (int block : kBlocks56)
        total += moneyAt(block + 194);
    return total;
}

quint16 BomShift56::discountCount() const
{
    quint16 n = 0;
    // Counts sit 2 bytes before their sums. The quint16 cast wraps, so a total past 65535 comes
    // back modulo 65536.
    for (int block : kBlocks56)
        n = quint16(n + u16At(block + 182));
    return n;
}

quint16 BomShift56::markupCount() const
{
    quint16 n = 0;
    for (int block : kBlocks56)
        n = quint16(n + u16At(block + 192));
    return n;
}

bool BomShift56::headerIntact() const
{
    // The copy is padded with zeros or cut to exactly 2048 bytes. The check therefore never runs
    // past the buffer, and a short read is checked as zeros.
    const QByteArray full = rec.leftJustified(2048, '\0', true);
    // The header counts as intact when crc32Words, started at 0xFFFFFFFF over bytes 0 to
    // HeaderCheckEnd, comes to 0.
    return crc32Words(0xFFFFFFFF, full.constData(), HeaderCheckEnd) == 0;
}

bool BomShift56::countersIntact() const
{
    const QByteArray full = rec.leftJustified(2048, '\0', true);
    // The same test over CounterBegin to CounterCheckEnd of the padded copy. It is independent of
    // the header check, so either part can fail alone.
    return crc32Words(0xFFFFFFFF, full.constData() + CounterBegin, CounterCheckEnd - CounterBegin) == 0;
}
