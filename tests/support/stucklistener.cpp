#include "stucklistener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A non-blocking connection attempt to 127.0.0.1:port; the descriptor, or -1.
int startConnect(quint16 port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True when the attempt completed within waitMs.
bool completes(int fd, int waitMs)
{
    pollfd p{fd, POLLOUT, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return false;
    int error = 0;
    socklen_t length = sizeof error;
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

} // namespace

StuckListener::StuckListener() = default;

StuckListener::~StuckListener()
{
    closeAll();
}

void StuckListener::closeAll()
{
    for (int fd : qAsConst(fillers))
        ::close(fd);
    fillers.clear();
    if (listenFd >= 0)
        ::close(listenFd);
    listenFd = -1;
    listenPort = 0;
}

bool StuckListener::start()
{
    closeAll();
    listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listenFd < 0)
        return false;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // never anything but loopback
    addr.sin_port = 0;
    socklen_t length = sizeof addr;
    if (::bind(listenFd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd, 0) != 0
        || ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        closeAll();
        return false;
    }
    listenPort = ntohs(addr.sin_port);
    // Connect until an attempt stays unanswered: the queue is full from then on. The
    // unanswered attempt is kept too, so that it does not take the place it waits for.
    for (int i = 0; i < 16; ++i) {
        const int fd = startConnect(listenPort);
        if (fd < 0)
            break;
        fillers.append(fd);
        if (!completes(fd, 200))
            return true;
    }
    closeAll();
    return false;
}
