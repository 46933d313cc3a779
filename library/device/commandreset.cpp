/*
 * Builds the request for device command 15 with an empty body.
 */
#include "commandreset.h"

#include "core/logging.h"

namespace velmora::lib {

int CommandReset::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    return setPacket(15, QByteArray());
}

} // namespace velmora::lib
