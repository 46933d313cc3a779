/*
 * Decodes a shift's fiscal documents and their receipt items from TLV bytes into plain fields.
 * Each parse builds a parser over the registry's document tag dictionary and reads every field
 * with 0 as the numeric fallback. Money and quantity values are turned into doubles through the
 * helpers below. Each receipt_item value of a document is parsed again as a nested TLV block into
 * its own ShiftDocumentItem.
 */
#include "shiftdocument.h"

#include "core/appidentity.h"
#include "core/tags.h"
#include "core/tlvdictionary.h"
#include "core/tlvparser.h"

#include <QTextCodec>

#include <core/codepages.h>

namespace {

// Fiscal documents carry plain Windows-1251, not the device's configuration code page.
QString text(const TLVParser& p, quint16 tag)
{
    QTextCodec* codec = codepages::windows1251();
    const QByteArray bytes = p.value(tag);
    // Without the code page, the bytes fall back to Latin-1, so each byte still becomes one
    // character.
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

// Signed ten-thousandths, cut toward zero to hundredths. A value shorter than 8 bytes is
// zero-extended, so a 4-byte FF FF FF FF is a large positive sum.
double money(const TLVParser& p, quint16 tag)
{
    const qint64 raw = qint64(p.toUInt64(tag, 0));
    // Integer division cuts toward zero before scaling: a raw 123456 gives 1234, then 12.34; a raw
    // -12345 held in eight bytes gives -123, then -1.23.
    return double(raw / 100) / 100.0;
}

// Quantities keep three decimals.
double quantity(const TLVParser& p, quint16 tag)
{
    // Unsigned, so no sign is read: a raw 12345 gives 1234, then 1.234.
    return double(p.toUInt64(tag, 0) / 10) / 1000.0;
}

const TLVDictionary* documentTags()
{
    return TLVDictionaryRegistry::instance().document;
}

} // namespace

void ShiftDocumentItem::parse(const QByteArray& data)
{
    TLVParser p(documentTags());
    p.parse(data);
    goodsId = p.toUInt(tags::doc::GoodsId, 0);
    goodsName = text(p, tags::doc::GoodsName);
    deptId = p.toUInt(tags::doc::DeptId, 0);
    deptName = text(p, tags::doc::DeptName);
    taxId = p.toUInt(tags::doc::TaxId, 0);
    paymentMethod = p.toUInt(tags::doc::PaymentMethod, 0);
    // The qualified name reaches the free helper, which the member of the same name hides inside
    // this method.
    quantity = ::quantity(p, tags::doc::Quantity);
    price = money(p, tags::doc::Price);
    discount = money(p, tags::doc::Discount);
    intcode = text(p, tags::doc::Intcode);
}

void ShiftDocument::parse(int documentType, const QByteArray& data)
{
    type = documentType;
    TLVParser p(documentTags());
    p.parse(data);
    number = p.toUInt(tags::doc::Docnumber, 0);
    kindNumber = quint16(p.toUInt(tags::doc::KindNumber, 0));
    shiftId = quint16(p.toUInt(tags::doc::ShiftId, 0));
    dateTime = unpackDateTime(p.toUInt(tags::doc::Datetime, 0));
    userName = text(p, tags::doc::UserName);
    taxcode = quint8(p.toUInt(tags::doc::Taxcode, 0));
    cash = money(p, tags::doc::Cash);
    credit = money(p, tags::doc::Credit);
    postpay = money(p, tags::doc::Postpay);
    prepay = money(p, tags::doc::Prepay);
    otherpay = money(p, tags::doc::Otherpay);
    change = money(p, tags::doc::Change);
    correctionKind = quint8(p.toUInt(tags::doc::CorrectionKind, 0));
    correctionDate = unpackDate(quint16(p.toUInt(tags::doc::CorrectionDate, 0)));
    correctionDocument = text(p, tags::doc::CorrectionDocument);
    correctionDescription = text(p, tags::doc::CorrectionDescription);
    // The items are appended to the list, which this method does not empty first.
    for (const QByteArray& value : p.values(tags::doc::ReceiptItem)) {
        auto item = QSharedPointer<ShiftDocumentItem>::create();
        item->parse(value);
        items.append(item);
    }
}

int ShiftDocument::taxSystem() const
{
    // Example: taxcode 0x06 has bit 1 as its lowest set bit and gives 2; 0x40 lies above bit 5 and
    // gives 0.
    for (int bit = 0; bit < 6; ++bit)
        if (taxcode & (1u << bit))
            return bit + 1;
    return 0;
}
