/*
 * A blocking TCP client built on a non-blocking POSIX socket, where every wait is a poll bounded
 * by a steady-clock deadline. connectTo connects numeric IPv4 or IPv6 addresses directly; for
 * other names it tries each resolved address in turn under one shared deadline, then turns on
 * TCP_NODELAY. write sends until every byte is out or the deadline passes, and returns the count
 * it wrote. Reading is split in two: waitForReadyRead waits, and readSome takes what is there
 * without blocking. fd is -1 whenever there is no connection, and connectTo and the destructor
 * close any earlier socket first.
 */
#include "devicesocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velmora::lib {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped to 0 once the deadline has passed, because a negative poll time-out would wait forever.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? int(left.count()) : 0;
}

// poll() that resumes after signals until the deadline; the revents, 0 on time-out, -1 on
// an error.
int pollUntil(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        // Each retry after EINTR recomputes the time left, so signals never stretch the total
        // wait.
        const int n = ::poll(&p, 1, remainingMs(deadline));
        if (n > 0)
            return p.revents;
        if (n == 0)
            return 0;
        if (errno != EINTR)
            return -1;
    }
}

int connectOne(const addrinfo* ai, Clock::time_point deadline)
{
    // Non-blocking, so connect returns at once with EINPROGRESS and poll bounds the wait instead
    // of the system's own connect time-out.
    const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, ai->ai_protocol);
    if (fd < 0)
        return -1;
    // A result of 0 means the connection is already made, and the poll is skipped.
    if (::connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
        if (errno != EINPROGRESS) {
            ::close(fd);
            return -1;
        }
        // A refused or failed connection also wakes the poll, with an error flag.
        const int revents = pollUntil(fd, POLLOUT, deadline);
        if (revents <= 0 || (revents & (POLLERR | POLLHUP | POLLNVAL))) {
            ::close(fd);
            return -1;
        }
    }
    // Requests are single small frames answered before the next one goes out.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    return fd;
}

} // namespace

DeviceSocket::~DeviceSocket()
{
    disconnect();
}

bool DeviceSocket::connectTo(const QString& host, quint16 port, int timeoutMs)
{
    disconnect();
    // An empty host would make the resolver pick the local machine.
    if (host.isEmpty() || port == 0)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const QByteArray name = host.toUtf8();

    // Numeric addresses, the usual case, need no resolver round.
    sockaddr_in v4{};
    // numeric.ai_addr points into v4 or v6, so both must stay alive until connectOne returns.
    sockaddr_in6 v6{};
    addrinfo numeric{};
    numeric.ai_socktype = SOCK_STREAM;
    if (::inet_pton(AF_INET, name.constData(), &v4.sin_addr) == 1) {
        v4.sin_family = AF_INET;
        v4.sin_port = htons(port);
        numeric.ai_family = AF_INET;
        numeric.ai_addr = reinterpret_cast<sockaddr*>(&v4);
        numeric.ai_addrlen = sizeof(v4);
    } else if (::inet_pton(AF_INET6, name.constData(), &v6.sin6_addr) == 1) {
        v6.sin6_family = AF_INET6;
        v6.sin6_port = htons(port);
        numeric.ai_family = AF_INET6;
        numeric.ai_addr = reinterpret_cast<sockaddr*>(&v6);
        numeric.ai_addrlen = sizeof(v6);
    }
    if (numeric.ai_addr) {
        fd = connectOne(&numeric, deadline);
        return fd >= 0;
    }

    const QByteArray service = QByteArray::number(port);
    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is the port as decimal text, for example "5555", so no service lookup happens.
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.constData(), service.constData(), &hints, &list) != 0 || !list)
        return false;
    for (const addrinfo* ai = list; ai && fd < 0; ai = ai->ai_next) {
        // All addresses share one deadline, so a slow first address leaves less time for the ones
        // after it.
        if (remainingMs(deadline) <= 0)
            break;
        fd = connectOne(ai, deadline);
    }
    ::freeaddrinfo(list);
    return fd >= 0;
}

qint64 DeviceSocket::write(const QByteArray& data, int timeoutMs)
{
    if (fd < 0)
        return -1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    qint64 done = 0;
    while (done < data.size()) {
        // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const int revents = pollUntil(fd, POLLOUT, deadline);
            if (revents > 0 && !(revents & (POLLERR | POLLHUP | POLLNVAL)))
                continue;
            // On a time-out or a socket error the partial count goes back, and Command::send
            // compares it with the frame size.
            return done;
        }
        return done > 0 ? done : -1;
    }
    return done;
}

DeviceSocket::WaitResult DeviceSocket::waitForReadyRead(int timeoutMs)
{
    if (fd < 0)
        return Closed;
    // A negative time-out becomes 0, which is a single check that does not wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(qMax(timeoutMs, 0));
    const int revents = pollUntil(fd, POLLIN, deadline);
    if (revents == 0)
        return TimedOut;
    if (revents < 0 || (revents & POLLNVAL))
        return Closed;
    // POLLIN, POLLHUP or POLLERR: the next read tells bytes from the end.
    return DataReady;
}

qint64 DeviceSocket::readSome(QByteArray& into, qint64 maxBytes)
{
    if (fd < 0)
        return -1;
    char chunk[16384];
    // The read is clamped to between 1 and 16384 bytes: maxBytes 40000 takes 16384, and maxBytes 0
    // still asks for 1.
    const size_t want = size_t(qBound<qint64>(1, maxBytes, qint64(sizeof(chunk))));
    for (;;) {
        const ssize_t n = ::recv(fd, chunk, want, 0);
        if (n > 0) {
            into.append(chunk, int(n));
            return n;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return 0;
        // This is reached when recv returns 0 (the peer shut down) or fails with another error.
        return -1;
    }
}

void DeviceSocket::disconnect()
{
    if (fd >= 0) {
        ::close(fd);
        // Reset so that a later disconnect or the destructor does not close the descriptor a
        // second time.
        fd = -1;
    }
}

} // namespace velmora::lib
