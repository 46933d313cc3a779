#include "commandfremuquerymarking.h"

#include <logging.h>

int CommandQueryMarking::prepare()
{
    enum : quint16 {
        TagMarkStamp = 126,
        TagMarkStatus = 163,
        TagQuant = 38,
        TagUnitId = 142,
        TagQuantNumerator = 164,
        TagQuantDenominator = 165,
        TagTimeout = 138,
    };
    VLOG_DEBUG(QStringLiteral("query marking begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);

    // The code goes out as its own bytes: group separators arrive as JSON escapes and
    // leave as single bytes.
    const std::string stamp = payload.text(json, TagMarkStamp);
    if (stamp.empty())
        payload.reject(TagMarkStamp);
    else
        payload.writeBytes(TagMarkStamp, QByteArray::fromStdString(stamp));
    if (!payload.write(json, TagMarkStatus))
        payload.reject(TagMarkStatus);
    if (!payload.write(json, TagQuant))
        payload.reject(TagQuant);

    // A fraction of one piece: both parts 0 (no fraction), or 1 <= numerator <= denominator
    // with the quantity measured in pieces.
    const qint64 unitId = payload.integer(json, TagUnitId);
    const quint64 numerator = payload.bits(json, TagQuantNumerator);
    const quint64 denominator = payload.bits(json, TagQuantDenominator);
    if (numerator > denominator)
        payload.reject(TagQuantDenominator);
    if (numerator == 0 && denominator != 0)
        payload.reject(TagQuantNumerator);
    if (numerator != 0 && unitId != 0)
        payload.reject(TagUnitId);

    payload.writeNumber(TagUnitId, quint64(unitId));
    payload.writeNumber(TagQuantNumerator, numerator);
    payload.writeNumber(TagQuantDenominator, denominator);
    payload.write(json, TagTimeout);
    return finish(228, payload);
}
