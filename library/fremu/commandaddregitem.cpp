#include "commandaddregitem.h"

#include "core/logging.h"
#include "core/tags.h"

namespace velmora::lib {

int CommandAddRegItem::prepare()
{
    VLOG_DEBUG(QStringLiteral("add registration item begin"));
    Json json;
    if (const int r = readRequest(json))
        return r;
    FremuPayload payload(task);

    const quint16 itemTag = quint16(payload.bits(json, tags::FdTag) & 0xFFFF);
    QByteArray bytes;
    if (json.is_object()) {
        const auto value = json.find("value");
        if (value != json.end() && !value->is_null())
            bytes = QByteArray::fromBase64(QByteArray::fromStdString(value->get<std::string>()));
    }
    // One check covers both keys: the item is its tag and its bytes together.
    if (itemTag == 0 || bytes.isEmpty()) {
        payload.reject(tags::FdTag);
        return finish(216, payload);
    }
    // The item tag need not be in any dictionary: written as it is, bytes untouched. Bytes
    // beyond the 16-bit length are refused rather than sent under a wrapped length.
    payload.writeBytes(itemTag, bytes, "value");
    return finish(216, payload);
}

} // namespace velmora::lib
