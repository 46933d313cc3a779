#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace velmora::lib {

// A blocking TCP connection to a device, for the library's synchronous commands. Plain
// POSIX sockets: the library runs in the point-of-sale program's own threads, which have
// no Qt event loop, and must not need one. Every wait is bounded by a time-out.
class DeviceSocket
{
public:
    enum WaitResult { DataReady, TimedOut, Closed };

    DeviceSocket() = default;
    ~DeviceSocket();
    DeviceSocket(const DeviceSocket&) = delete;
    DeviceSocket& operator=(const DeviceSocket&) = delete;

    // Resolves the host (name, IPv4 or IPv6 address) and connects to the first address
    // that accepts within timeoutMs in all.
    bool connectTo(const QString& host, quint16 port, int timeoutMs);
    // Writes all of data unless the peer stops taking it for timeoutMs; the number of
    // bytes written, -1 on a socket error.
    qint64 write(const QByteArray& data, int timeoutMs);
    // Waits at most timeoutMs until a read would not block (bytes, or the end of the
    // stream). Closed: the connection broke.
    WaitResult waitForReadyRead(int timeoutMs);
    // One read of at most maxBytes appended to into: the count, 0 when nothing is there
    // yet, -1 when the peer ended the connection or it broke.
    qint64 readSome(QByteArray& into, qint64 maxBytes);
    void disconnect();
    bool isConnected() const { return fd >= 0; }

private:
    int fd = -1;
};

} // namespace velmora::lib
