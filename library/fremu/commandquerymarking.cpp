#include "commandquerymarking.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

int CommandQueryMarking::prepare()
{
    VLOG_DEBUG(QStringLiteral("query marking begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);

    // The code goes out as its own bytes: group separators arrive as JSON escapes and
    // leave as single bytes.
    const std::string stamp = payload.text(json, tags::MarkStamp);
    if (stamp.empty())
        payload.reject(tags::MarkStamp);
    else
        payload.writeBytes(tags::MarkStamp, QByteArray::fromStdString(stamp));
    if (!payload.write(json, tags::MarkStatus))
        payload.reject(tags::MarkStatus);
    if (!payload.write(json, tags::Quant))
        payload.reject(tags::Quant);

    // A fraction of one piece: both parts 0 (no fraction), or 1 <= numerator <= denominator
    // with the quantity measured in pieces.
    const qint64 unitId = payload.integer(json, tags::UnitId);
    const quint64 numerator = payload.bits(json, tags::QuantNumerator);
    const quint64 denominator = payload.bits(json, tags::QuantDenominator);
    if (numerator > denominator)
        payload.reject(tags::QuantDenominator);
    if (numerator == 0 && denominator != 0)
        payload.reject(tags::QuantNumerator);
    if (numerator != 0 && unitId != 0)
        payload.reject(tags::UnitId);

    payload.writeNumber(tags::UnitId, quint64(unitId));
    payload.writeNumber(tags::QuantNumerator, numerator);
    payload.writeNumber(tags::QuantDenominator, denominator);
    payload.write(json, tags::Timeout);
    return finish(228, payload);
}

} // namespace velmora::lib
