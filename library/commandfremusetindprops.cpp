/*
 * Builds device command 226, an industry attribute, from the caller's JSON. The authority
 * identifier must lie within 1 to 72, so 0 and 73 are both refused, though the value is still
 * written. Date, document number and value are optional.
 */
#include "commandfremusetindprops.h"

#include <logging.h>

int CommandSetIndProps::prepare()
{
    enum : quint16 {
        TagFoivIdent = 154,
        TagDocDate = 155,
        TagDocNumber = 156,
        TagValue = 157,
    };
    // Identifiers of the federal authorities the device knows.
    constexpr qint64 FoivFirst = 1;
    constexpr qint64 FoivLast = 72;
    VLOG_DEBUG(QStringLiteral("set industry props begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    payload.codepage();
    const qint64 foiv = payload.integer(json, TagFoivIdent);
    if (foiv < FoivFirst || foiv > FoivLast)
        payload.reject(TagFoivIdent);
    payload.writeNumber(TagFoivIdent, quint64(foiv));
    payload.write(json, TagDocDate);
    payload.write(json, TagDocNumber, true);
    payload.write(json, TagValue, true);
    return finish(226, payload);
}
