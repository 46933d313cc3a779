#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QSharedPointer>
#include <QtGlobal>

class QIODevice;

// The totals record of one shift behind one getter interface for both firmware layouts.
// Sums are unsigned ten-thousandths, returned in currency units cut to hundredths.
class BomShift
{
public:
    virtual ~BomShift() = default;

    virtual QSharedPointer<BomShift> create() const = 0;
    // One record at the device's position; the device is left at the next record. Bytes
    // past the end of the data read as zero.
    virtual void read(QIODevice* device) = 0;
    // Bytes of one record of this layout.
    int recordSize() const { return layout.size; }

    virtual int number() const; // -1: erased record
    virtual quint32 firstDocAddress() const;
    virtual quint32 lastDocAddress() const;
    virtual QDateTime openDateTime() const;
    virtual QDateTime closeDateTime() const;
    virtual quint16 documentCount() const;
    virtual double cashInDrawer() const;
    virtual double salesTotal() const;
    virtual double purchasesTotal() const;
    virtual double salesReturnTotal() const;
    virtual double purchasesReturnTotal() const;
    virtual quint16 withdrawCount() const;
    virtual double withdrawTotal() const;
    virtual quint16 depositCount() const;
    virtual double depositTotal() const;
    virtual quint16 salesCount() const;
    virtual quint16 purchasesCount() const;
    virtual quint16 salesReturnCount() const;
    virtual quint16 purchasesReturnCount() const;
    virtual double discountTotal() const;
    virtual double markupTotal() const;
    virtual quint16 discountCount() const;
    virtual quint16 markupCount() const;

    virtual double salesPaymentCash() const;
    virtual double salesPaymentElectronic() const;
    virtual double salesPaymentPostpay() const;
    virtual double salesPaymentPrepay() const;
    virtual double salesPaymentOther() const;
    virtual double purchasesPaymentCash() const;
    virtual double purchasesPaymentElectronic() const;
    virtual double purchasesPaymentPostpay() const;
    virtual double purchasesPaymentPrepay() const;
    virtual double purchasesPaymentOther() const;
    virtual double salesReturnPaymentCash() const;
    virtual double salesReturnPaymentElectronic() const;
    virtual double salesReturnPaymentPostpay() const;
    virtual double salesReturnPaymentPrepay() const;
    virtual double salesReturnPaymentOther() const;
    virtual double purchasesReturnPaymentCash() const;
    virtual double purchasesReturnPaymentElectronic() const;
    virtual double purchasesReturnPaymentPostpay() const;
    virtual double purchasesReturnPaymentPrepay() const;
    virtual double purchasesReturnPaymentOther() const;

    virtual quint16 salesCorrectionCount() const;
    virtual quint16 salesCorrectionByOrderCount() const;
    virtual double salesCorrectionTotal() const;
    virtual double salesCorrectionPaymentCash() const;
    virtual double salesCorrectionPaymentElectronic() const;
    virtual double salesCorrectionPaymentPostpay() const;
    virtual double salesCorrectionPaymentPrepay() const;
    virtual double salesCorrectionPaymentOther() const;
    virtual quint16 purchasesCorrectionCount() const;
    virtual quint16 purchasesCorrectionByOrderCount() const;
    virtual double purchasesCorrectionTotal() const;
    virtual double purchasesCorrectionPaymentCash() const;
    virtual double purchasesCorrectionPaymentElectronic() const;
    virtual double purchasesCorrectionPaymentPostpay() const;
    virtual double purchasesCorrectionPaymentPrepay() const;
    virtual double purchasesCorrectionPaymentOther() const;

    // Payment kinds in the getters' order.
    enum Payment { Cash, Electronic, Postpay, Prepay, Other };
    // Operations in the getters' order.
    enum Operation { Sales, SalesReturn, Purchases, PurchasesReturn };

    // Money as shift records keep it: unsigned ten-thousandths, cut to hundredths.
    static double money(quint64 raw);

    // Where a layout keeps each value; the record bytes are kept whole and the getters read
    // inside them only.
    struct Layout {
        int size;
        int operationCount[4];
        int operationSum[4];
        int payment[4][5];
        int correctionCount[2];
        int correctionByOrder[2];
        int correctionSum[2];
        int correctionPayment[2][5];
        int withdraw; // count of withdrawals; the sum lies sumGap bytes after it
        int deposit;
        int sumGap; // offset of a sum from its count (withdrawals, deposits)
    };

protected:
    explicit BomShift(const Layout& layout) : layout(layout) {}
    void readBytes(QIODevice* device);
    quint16 u16At(int offset) const;
    double moneyAt(int offset) const;

    const Layout& layout;
    QByteArray rec;
};

// Records of firmware up to minor 55: 512 packed bytes.
class BomShiftLegacy : public BomShift
{
public:
    BomShiftLegacy();
    QSharedPointer<BomShift> create() const override;
    void read(QIODevice* device) override;
    double discountTotal() const override;
    double markupTotal() const override;
    quint16 discountCount() const override;
    quint16 markupCount() const override;
};

// Records of later firmware: 2048 bytes with check words over the header and the counters.
class BomShift56 : public BomShift
{
public:
    static constexpr int HeaderCheckEnd = 112;
    static constexpr int CounterBegin = 128;
    static constexpr int CounterCheckEnd = 1904;

    BomShift56();
    QSharedPointer<BomShift> create() const override;
    void read(QIODevice* device) override;
    // Sums of pair 18 (discounts) and 19 (markups) over the four operation blocks.
    double discountTotal() const override;
    double markupTotal() const override;
    quint16 discountCount() const override;
    quint16 markupCount() const override;

    // The device's check words hold (a record is used whatever they say).
    bool headerIntact() const;
    bool countersIntact() const;
};
