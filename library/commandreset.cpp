#include "commandreset.h"

#include <logging.h>

int CommandReset::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    return setPacket(15, QByteArray());
}
