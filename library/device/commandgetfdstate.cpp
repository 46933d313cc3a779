/*
 * Command 104 sends an empty body, and parse hands the whole reply body to fdStateToJson.
 */
#include "commandgetfdstate.h"

#include "core/logging.h"
#include "core/tags.h"
#include "core/tlvparser.h"

namespace velmora::lib {

int CommandGetFdState::prepare()
{
    VLOG_FUNC();
    Command::prepare();
    VLOG_DEBUG(QStringLiteral("get fd state begin"));
    return setPacket(104, QByteArray());
}

Json CommandGetFdState::parse(const QByteArray& body)
{
    return fdStateToJson(body);
}

} // namespace velmora::lib
