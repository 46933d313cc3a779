#include "connectioninfo.h"

#include <cstring>

namespace velmora::lib {

ConnectionInfo::ConnectionInfo(const QString& host, quint16 port) : host(host), port(port)
{
}

ConnectionInfo::~ConnectionInfo()
{
    for (char* text : qAsConst(replies))
        delete[] text;
}

const char* ConnectionInfo::keepReply(const QByteArray& reply)
{
    // Up to the first NUL: the caller reads a C string.
    const size_t length = std::strlen(reply.constData());
    char* copy = new char[length + 1];
    std::memcpy(copy, reply.constData(), length);
    copy[length] = '\0';
    std::lock_guard<std::mutex> lock(mutex);
    if (closed) {
        delete[] copy;
        return nullptr;
    }
    try {
        replies.append(copy);
    } catch (...) {
        delete[] copy;
        throw;
    }
    return copy;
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
