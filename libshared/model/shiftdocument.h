#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QtGlobal>

// One receipt item of a fiscal document.
class ShiftDocumentItem
{
public:
    // Fills the item from the bytes of one receipt_item TLV value.
    void parse(const QByteArray& data);

    quint32 goodsId = 0;
    quint32 deptId = 0;
    quint32 taxId = 0; // VAT code counted from 1
    quint32 paymentMethod = 0;
    double quantity = 0;
    double price = 0;
    double discount = 0;
    QString deptName;
    QString goodsName;
    QString intcode;
};

// One fiscal document of a shift, decoded from its document TLVs.
class ShiftDocument
{
public:
    void parse(int type, const QByteArray& data);
    // 1 + the lowest set bit among bits 0..5 of taxcode; 0 when none is set.
    int taxSystem() const;

    int type = 0;
    quint32 number = 0;
    quint16 kindNumber = 0;
    quint16 shiftId = 0;
    quint8 taxcode = 0;
    quint8 correctionKind = 0;
    double cash = 0;
    double credit = 0;
    double postpay = 0;
    double prepay = 0;
    double otherpay = 0;
    double change = 0;
    QString userName;
    QString correctionDocument;
    QString correctionDescription;
    QDateTime dateTime;
    QDate correctionDate;
    QList<QSharedPointer<ShiftDocumentItem>> items; // the document's last item first
};
