/*
 * Frames command 223 with an empty body; no request is read and no payload is built.
 */
#include "commandfremureset.h"

#include "core/logging.h"
#include "core/packet.h"

namespace velmora::lib {

int CommandFremuReset::prepare()
{
    VLOG_DEBUG(QStringLiteral("fremu reset begin"));
    Command::prepare();
    packet = Packet::make(223, serial, QByteArray());
    return 0;
}

} // namespace velmora::lib
