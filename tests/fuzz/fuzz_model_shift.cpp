// Random bytes as shift-totals records of both layouts and as shift documents: every getter
// must stay inside the record and every TLV read inside the document.
#include "model/bomshift.h"
#include "model/shiftdocument.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>

namespace {

// Calls every numeric getter and adds the results, so each one is evaluated against the record's
// bytes. The two date-time getters are only called. Callers discard the sum.
double touch(const BomShift& s)
{
    double sum = s.number() + s.firstDocAddress() + s.lastDocAddress() + s.documentCount() + s.cashInDrawer();
    sum += s.salesTotal() + s.purchasesTotal() + s.salesReturnTotal() + s.purchasesReturnTotal();
    sum += s.withdrawCount() + s.withdrawTotal() + s.depositCount() + s.depositTotal();
    sum += s.salesCount() + s.purchasesCount() + s.salesReturnCount() + s.purchasesReturnCount();
    sum += s.discountTotal() + s.markupTotal() + s.discountCount() + s.markupCount();
    sum += s.salesPaymentCash() + s.salesPaymentElectronic() + s.salesPaymentPostpay() + s.salesPaymentPrepay()
           + s.salesPaymentOther();
    sum += s.purchasesPaymentCash() + s.purchasesPaymentElectronic() + s.purchasesPaymentPostpay()
           + s.purchasesPaymentPrepay() + s.purchasesPaymentOther();
    sum += s.salesReturnPaymentCash() + s.salesReturnPaymentElectronic() + s.salesReturnPaymentPostpay()
           + s.salesReturnPaymentPrepay() + s.salesReturnPaymentOther();
    sum += s.purchasesReturnPaymentCash() + s.purchasesReturnPaymentElectronic() + s.purchasesReturnPaymentPostpay()
           + s.purchasesReturnPaymentPrepay() + s.purchasesReturnPaymentOther();
    sum += s.salesCorrectionCount() + s.salesCorrectionByOrderCount() + s.salesCorrectionTotal()
           + s.salesCorrectionPaymentCash() + s.salesCorrectionPaymentElectronic() + s.salesCorrectionPaymentPostpay()
           + s.salesCorrectionPaymentPrepay() + s.salesCorrectionPaymentOther();
    sum += s.purchasesCorrectionCount() + s.purchasesCorrectionByOrderCount() + s.purchasesCorrectionTotal()
           + s.purchasesCorrectionPaymentCash() + s.purchasesCorrectionPaymentElectronic()
           + s.purchasesCorrectionPaymentPostpay() + s.purchasesCorrectionPaymentPrepay()
           + s.purchasesCorrectionPaymentOther();
    (void)s.openDateTime();
    (void)s.closeDateTime();
    return sum;
}

// data is taken by value so QBuffer gets a mutable array of its own. Each record is read into a
// new object from prototype.create(), so one record's fields never carry into the next.
void readShifts(const BomShift& prototype, QByteArray data)
{
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    while (!buffer.atEnd()) {
        const qint64 before = buffer.pos();
        auto s = prototype.create();
        s->read(&buffer);
        if (buffer.pos() == before)
            __builtin_trap(); // a reader that does not advance would hang the journal
        (void)touch(*s);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    const QByteArray data(reinterpret_cast<const char*>(bytes), int(size));
    // The legacy layout is passed as a temporary, since only its create() is needed.
    readShifts(BomShiftLegacy(), data);
    BomShift56 s56;
    // s56 serves first as the prototype, and is then read once itself so its integrity checks run
    // on the first record of the input.
    readShifts(s56, data);
    {
        // Another copy, because the by-value copy inside readShifts is gone by now.
        QByteArray copy = data;
        QBuffer buffer(&copy);
        buffer.open(QIODevice::ReadOnly);
        s56.read(&buffer);
        (void)s56.headerIntact();
        (void)s56.countersIntact();
    }

    ShiftDocument doc;
    // The document is given the input's size as an int together with its bytes.
    doc.parse(int(size), data);
    (void)doc.taxSystem();
    // Items are held by pointer. Their fields are added only so they are read.
    for (const auto& item : doc.items)
        (void)(item->quantity + item->price + item->goodsName.size());
    return 0;
}
