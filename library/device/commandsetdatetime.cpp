#include "commandsetdatetime.h"

#include "core/logging.h"
#include "core/tags.h"
#include "transport/fieldcodec.h"
#include "transport/requestjson.h"

namespace velmora::lib {

int CommandSetDateTime::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    VLOG_DEBUG(QStringLiteral("set date/time begin"));
    Json json;
    if (const int result = requestjson::parseRequest(request, json))
        return result;
    VLOG_DEBUG(QString::fromStdString(velmora::dumpJson(json)));
    const FieldCodec codec;
    QByteArray body;
    // The device answers an unusable value itself: the request goes out without a body.
    codec.write(json, tags::DateTime, body);
    return setPacket(18, body);
}

} // namespace velmora::lib
