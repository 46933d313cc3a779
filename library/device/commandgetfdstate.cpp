#include "commandgetfdstate.h"

#include "tags.h"

#include <logging.h>
#include <tlvparser.h>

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
