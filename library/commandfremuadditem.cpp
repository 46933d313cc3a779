/*
 * Turns the caller's JSON into the body of device command 206, which adds one item to the open
 * receipt. Each known tag is copied into a FremuPayload tied to the current task, in a fixed
 * order, and finish receives the result. A missing required field goes to reject without stopping
 * the pass, so one request can name several refused fields at once.
 */
#include "commandfremuadditem.h"

#include <logging.h>

namespace {
enum : quint16 {
    TagDeptId = 36,
    TagTaxId = 51,
    TagPrice = 37,
    TagQuant = 38,
    TagExcise = 137,
    TagTaxValue = 117,
    TagItemDiscAbs = 39,
    TagIntcode = 40,
    TagName = 41,
    TagPaymentMethod = 77,
    TagItemAttr = 118,
    TagItemAttrExt = 119,
    TagMarkType = 121,
    TagGtin = 122,
    TagMarkSerial = 123,
    TagMarkStamp = 126,
    TagUnitId = 142,
    TagCountry = 143,
    TagGtd = 166,
    TagQuantDenominator = 165,
    TagQuantNumerator = 164,
    TagMarkStatus = 163,
    TagMarkOnlineType = 173,
    TagTimeout = 138,
};
// The device prints and stores at most this many bytes of an item name.
constexpr int NameMax = 128;
} // namespace

int CommandAddItem::prepare()
{
    VLOG_DEBUG(QStringLiteral("add item begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);

    // At least one of the department and tax IDs must be non-zero. With deptId 3 and taxId 0, only
    // the department tag is written. With both 0, both tags are refused and neither is written.
    const qint64 deptId = payload.integer(json, TagDeptId);
    const qint64 taxId = payload.integer(json, TagTaxId);
    if (deptId == 0 && taxId == 0) {
        payload.reject(TagDeptId);
        payload.reject(TagTaxId);
    } else {
        if (deptId != 0)
            payload.writeNumber(TagDeptId, quint64(deptId));
        if (taxId != 0)
            payload.writeNumber(TagTaxId, quint64(taxId));
    }
    // Price and quantity are required: when write returns false, the tag is passed to reject.
    if (!payload.write(json, TagPrice))
        payload.reject(TagPrice);
    if (!payload.write(json, TagQuant))
        payload.reject(TagQuant);
    // Excise, tax value and discount are optional, and a failed write of them is ignored.
    for (quint16 tag : {TagExcise, TagTaxValue, TagItemDiscAbs})
        payload.write(json, tag);

    if (!payload.write(json, TagIntcode, true))
        payload.reject(TagIntcode);
    // The cut is made on the device's bytes: one byte per letter in its code page.
    const QByteArray name = payload.toCodepage(payload.text(json, TagName)).left(NameMax);
    // The name is required. A 200-byte converted name reaches the device as its first 128 bytes.
    if (!payload.writeBytes(TagName, name))
        payload.reject(TagName);

    // The remaining fields are optional; none of them is refused here.
    payload.write(json, TagPaymentMethod);
    payload.write(json, TagItemAttr);
    payload.write(json, TagItemAttrExt);
    payload.write(json, TagMarkType);
    payload.write(json, TagGtin, true);
    payload.write(json, TagMarkSerial, true);
    payload.write(json, TagMarkStamp);
    payload.write(json, TagUnitId);
    payload.write(json, TagCountry);
    payload.write(json, TagGtd, true);
    // The device reads the denominator first.
    payload.write(json, TagQuantDenominator);
    payload.write(json, TagQuantNumerator);
    payload.write(json, TagMarkStatus);
    payload.write(json, TagMarkOnlineType);
    payload.write(json, TagTimeout);
    return finish(206, payload);
}
