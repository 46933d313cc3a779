/*
 * Emulates a UDP discovery responder on a loopback port for tests. start binds an ephemeral port
 * and spawns a thread running serve; stop sets stopping and joins that thread before closing the
 * socket. serve polls in 5 ms steps, logs every datagram from loopback, and answers each exact
 * probe with the configured replies, optionally spaced by a pause. Configuration and logs are
 * shared with the test thread under a mutex, and the first probe can also start a repeating flood
 * datagram to its sender.
 */
#include "fakediscovery.h"

#include <QMutexLocker>

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

FakeDiscoveryResponder::FakeDiscoveryResponder() = default;

FakeDiscoveryResponder::~FakeDiscoveryResponder()
{
    stop();
}

QByteArray FakeDiscoveryResponder::probeText()
{
    return QByteArrayLiteral("Are You Velmora POS?\n");
}

QByteArray FakeDiscoveryResponder::answer(const QByteArray& serial, const QByteArray& mac, const QByteArray& ip)
{
    return serial + ' ' + mac + ' ' + ip + '\n';
}

quint16 FakeDiscoveryResponder::start()
{
    fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return 0;
    // Binding INADDR_LOOPBACK with port 0 lets the system pick a free port, which getsockname then
    // reads back.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        fd = -1;
        return 0;
    }
    boundPort = ntohs(address.sin_port);
    // stopping is cleared before the thread starts, so a responder that was stopped can be started
    // again.
    stopping = false;
    thread = std::thread([this] { serve(); });
    return boundPort;
}

void FakeDiscoveryResponder::stop()
{
    // serve checks stopping at least every 5 ms, so the join returns promptly, and the fd is
    // closed only once the thread no longer uses it.
    stopping = true;
    if (thread.joinable())
        thread.join();
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void FakeDiscoveryResponder::setAnswers(const QList<QByteArray>& list, int pause)
{
    QMutexLocker lock(&mutex);
    answers = list;
    pauseMs = pause;
}

void FakeDiscoveryResponder::setFlood(const QByteArray& datagram, int intervalMs)
{
    QMutexLocker lock(&mutex);
    flood = datagram;
    floodIntervalMs = intervalMs;
}

QList<QByteArray> FakeDiscoveryResponder::received() const
{
    QMutexLocker lock(&mutex);
    return datagrams;
}

int FakeDiscoveryResponder::probes() const
{
    QMutexLocker lock(&mutex);
    return probeCount;
}

void FakeDiscoveryResponder::serve()
{
    using Clock = std::chrono::steady_clock;
    // Flood state is local to this thread: once started, the flood keeps targeting the first
    // probe's sender until stop.
    bool flooding = false;
    sockaddr_in floodTarget{};
    Clock::time_point nextFlood;
    // Large enough for any UDP datagram, so nothing is truncated.
    char buffer[65536];

    auto sendTo = [this](const QByteArray& data, const sockaddr_in& to) {
        ::sendto(fd, data.constData(), size_t(data.size()), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    // Sleeps in 5 ms slices so a long reply pause does not hold up stop.
    auto pause = [this](int ms) {
        const auto end = Clock::now() + std::chrono::milliseconds(ms);
        while (!stopping && Clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };

    while (!stopping) {
        if (flooding && Clock::now() >= nextFlood) {
            QByteArray datagram;
            int interval;
            {
                QMutexLocker lock(&mutex);
                datagram = flood;
                interval = floodIntervalMs;
            }
            sendTo(datagram, floodTarget);
            nextFlood = Clock::now() + std::chrono::milliseconds(interval);
        }
        pollfd pfd{fd, POLLIN, 0};
        // The 5 ms poll timeout lets the loop recheck stopping and the flood schedule when nothing
        // arrives.
        if (::poll(&pfd, 1, 5) <= 0)
            continue;
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n = ::recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0)
            continue;
        // Only loopback senders are answered.
        if (from.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
            continue;
        const QByteArray datagram(buffer, int(n));
        QList<QByteArray> replies;
        int replyPause;
        {
            QMutexLocker lock(&mutex);
            // Every loopback datagram is logged, probe or not; only an exact match of the probe
            // text is answered.
            datagrams << datagram;
            if (datagram != probeText())
                continue;
            ++probeCount;
            replies = answers;
            replyPause = pauseMs;
            if (!flood.isEmpty() && !flooding) {
                flooding = true;
                floodTarget = from;
                nextFlood = Clock::now();
            }
        }
        // Replies are sent outside the lock to the probe's sender, with the pause only between
        // replies.
        for (int i = 0; i < replies.size() && !stopping; ++i) {
            if (i > 0 && replyPause > 0)
                pause(replyPause);
            sendTo(replies.at(i), from);
        }
    }
}
