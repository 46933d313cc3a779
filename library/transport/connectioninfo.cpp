#include "connectioninfo.h"

namespace velmora::lib {

ConnectionInfo::ConnectionInfo(const QString& host, quint16 port) : host(host), port(port) {}

ConnectionInfo::~ConnectionInfo() = default;

const char* ConnectionInfo::keepReply(const QByteArray& reply)
{
    std::lock_guard<std::mutex> lock(mutex);
    if (closed)
        return nullptr;
    // A QByteArray's bytes never move while it is kept and always end in a NUL; the caller
    // reads them up to the first NUL.
    replies.append(reply);
    return replies.last().constData();
}

quint32 ConnectionInfo::takeTask()
{
    return quint32(nextTask.fetch_add(1));
}

void ConnectionInfo::markClosed()
{
    std::lock_guard<std::mutex> lock(mutex);
    closed = true;
}

bool ConnectionInfo::isClosed() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return closed;
}

int ConnectionInfo::keptReplies() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return replies.size();
}

} // namespace velmora::lib
