#include "shiftdocument.h"

#include <codepages.h>
#include "appidentity.h"
#include "tlvdictionary.h"
#include "tlvparser.h"

#include <QTextCodec>

namespace {

// Fiscal documents carry plain Windows-1251, not the device's configuration code page.
QString text(const TLVParser& p, quint16 tag)
{
    QTextCodec* codec = codepages::windows1251();
    const QByteArray bytes = p.value(tag);
    return codec ? codec->toUnicode(bytes) : QString::fromLatin1(bytes);
}

// Signed ten-thousandths, cut toward zero to hundredths. A value shorter than 8 bytes is
// zero-extended, so a 4-byte FF FF FF FF is a large positive sum.
double money(const TLVParser& p, quint16 tag)
{
    const qint64 raw = qint64(p.toUInt64(tag, 0));
    return double(raw / 100) / 100.0;
}

// Quantities keep three decimals.
double quantity(const TLVParser& p, quint16 tag)
{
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
    goodsId = p.toUInt(117, 0);
    goodsName = text(p, 109);
    deptId = p.toUInt(116, 0);
    deptName = text(p, 108);
    taxId = p.toUInt(125, 0);
    paymentMethod = p.toUInt(140, 0);
    quantity = ::quantity(p, 110);
    price = money(p, 111);
    discount = money(p, 113);
    intcode = text(p, 121);
}

void ShiftDocument::parse(int documentType, const QByteArray& data)
{
    type = documentType;
    TLVParser p(documentTags());
    p.parse(data);
    number = p.toUInt(101, 0);
    kindNumber = quint16(p.toUInt(105, 0));
    shiftId = quint16(p.toUInt(102, 0));
    dateTime = unpackDateTime(p.toUInt(100, 0));
    userName = text(p, 103);
    taxcode = quint8(p.toUInt(107, 0));
    cash = money(p, 104);
    credit = money(p, 106);
    postpay = money(p, 122);
    prepay = money(p, 123);
    otherpay = money(p, 124);
    change = money(p, 158);
    correctionKind = quint8(p.toUInt(126, 0));
    correctionDate = unpackDate(quint16(p.toUInt(128, 0)));
    correctionDocument = text(p, 127);
    correctionDescription = text(p, 129);
    for (const QByteArray& value : p.values(118)) {
        auto item = QSharedPointer<ShiftDocumentItem>::create();
        item->parse(value);
        items.append(item);
    }
}

int ShiftDocument::taxSystem() const
{
    for (int bit = 0; bit < 6; ++bit)
        if (taxcode & (1u << bit))
            return bit + 1;
    return 0;
}
