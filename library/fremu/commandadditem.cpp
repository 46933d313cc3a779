/*
 * Builds the add-item packet of register-emulation command 206 from the caller's JSON. prepare
 * writes the department or tax id, the price, the quantity, the internal code and a name cut to
 * the device's length into a FremuPayload for the current task. Missing required fields are
 * refused on that payload. It then adds the optional marking and quantity fields and hands the
 * payload to finish.
 */
#include "commandadditem.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

namespace {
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

    const qint64 deptId = payload.integer(json, tags::DeptId);
    const qint64 taxId = payload.integer(json, tags::TaxId);
    // A zero id is treated like an absent one, and at least one of the two must be non-zero.
    // Example: department 0 and tax 3 writes only TaxId, and both 0 refuses both.
    if (deptId == 0 && taxId == 0) {
        payload.reject(tags::DeptId);
        payload.reject(tags::TaxId);
    } else {
        if (deptId != 0)
            payload.writeNumber(tags::DeptId, quint64(deptId));
        if (taxId != 0)
            payload.writeNumber(tags::TaxId, quint64(taxId));
    }
    if (!payload.write(json, tags::Price))
        payload.reject(tags::Price);
    if (!payload.write(json, tags::Quant))
        payload.reject(tags::Quant);
    // Optional amounts: a failed write is neither sent nor refused.
    for (quint16 tag : {tags::Excise, tags::TaxValue, tags::ItemDiscAbs})
        payload.write(json, tag);

    if (!payload.write(json, tags::Intcode, FremuPayload::Text::Codepage))
        payload.reject(tags::Intcode);
    // The cut is made on the device's bytes: one byte per letter in its code page.
    const QByteArray name = payload.toCodepage(payload.text(json, tags::Name)).left(NameMax);
    if (!payload.writeBytes(tags::Name, name))
        payload.reject(tags::Name);

    payload.write(json, tags::PaymentMethod);
    payload.write(json, tags::ItemAttr);
    payload.write(json, tags::ItemAttrExt);
    payload.write(json, tags::MarkType);
    payload.write(json, tags::Gtin, FremuPayload::Text::Codepage);
    payload.write(json, tags::MarkSerial, FremuPayload::Text::Codepage);
    payload.write(json, tags::MarkStamp);
    payload.write(json, tags::UnitId);
    payload.write(json, tags::Country);
    payload.write(json, tags::Gtd, FremuPayload::Text::Codepage);
    // The device reads the denominator first.
    payload.write(json, tags::QuantDenominator);
    payload.write(json, tags::QuantNumerator);
    payload.write(json, tags::MarkStatus);
    payload.write(json, tags::MarkOnlineType);
    payload.write(json, tags::Timeout);
    return finish(206, payload);
}

} // namespace velmora::lib
