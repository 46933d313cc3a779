/*
 * Frames one industry attribute: an authority identifier in 1 to 72, its document date and number,
 * and the value.
 */
#include "commandsetindprops.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

int CommandSetIndProps::prepare()
{
    // Identifiers of the federal authorities the device knows.
    constexpr qint64 FoivFirst = 1;
    constexpr qint64 FoivLast = 72;
    VLOG_DEBUG(QStringLiteral("set industry props begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);
    payload.codepage();
    const qint64 foiv = payload.integer(json, tags::FoivIdent);
    // A missing identifier reads as 0 and is refused; 72 passes and 73 is refused. The number is
    // written either way, since finish sends nothing once a key is refused.
    if (foiv < FoivFirst || foiv > FoivLast)
        payload.reject(tags::FoivIdent);
    payload.writeNumber(tags::FoivIdent, quint64(foiv));
    payload.write(json, tags::IndPropDocdate);
    payload.write(json, tags::IndPropDocnumber, FremuPayload::Text::Codepage);
    payload.write(json, tags::IndPropValue, FremuPayload::Text::Codepage);
    return finish(226, payload);
}

} // namespace velmora::lib
