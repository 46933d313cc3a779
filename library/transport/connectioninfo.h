#pragma once

#include "core/deviceaddress.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <mutex>

namespace velmora::lib {

// One open library connection: where the device is, its serial number, the task counter
// and every reply text handed out on it. The address fields are set before the connection
// is entered in the table and never change, so calls read them without a lock.
class ConnectionInfo
{
public:
    ConnectionInfo(const QString& host, quint16 port);
    ~ConnectionInfo();
    ConnectionInfo(const ConnectionInfo&) = delete;
    ConnectionInfo& operator=(const ConnectionInfo&) = delete;

    QString serial;
    QString host;
    quint16 port = DeviceAddress::DefaultPort;

    // The reply as a NUL-terminated text that lives as long as the connection (the bytes
    // are shared with reply, not copied); null once the connection was closed (a call that
    // overlapped velmora3_close has nowhere to keep it).
    const char* keepReply(const QByteArray& reply);
    // The next task number (1, 2, ...); taken even when the call later fails.
    quint32 takeTask();
    // Marks the connection closed: no reply is kept on it any more.
    void markClosed();
    // True once velmora3_close took the handle; a call running on it sends nothing more.
    bool isClosed() const;
    int keptReplies() const;

private:
    mutable std::mutex mutex;
    QList<QByteArray> replies;
    bool closed = false;
    std::atomic<int> nextTask{1};
};

} // namespace velmora::lib
