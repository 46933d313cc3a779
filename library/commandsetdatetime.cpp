#include "commandsetdatetime.h"

#include "exportsupport.h"
#include "fieldcodec.h"

#include <logging.h>

int CommandSetDateTime::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    VLOG_DEBUG(QStringLiteral("set date/time begin"));
    Json json;
    if (const int result = exportsupport::parseRequest(request, json))
        return result;
    VLOG_DEBUG(QString::fromStdString(velmora::dumpJson(json)));
    const FieldCodec codec;
    QByteArray body;
    QDataStream payload(&body, QIODevice::WriteOnly);
    payload.setByteOrder(QDataStream::LittleEndian);
    // The device answers an unusable value itself: the request goes out without a body.
    codec.write(json, 139, payload);
    return setPacket(18, body);
}
