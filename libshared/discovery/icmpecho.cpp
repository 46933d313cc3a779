/*
 * Sends one ICMP echo request to an IPv4 address and waits for the matching reply. openSystem()
 * tries a datagram ICMP socket first, then a raw one, and gives null when neither opens; the
 * object it returns owns the descriptor and closes it on destruction. echo() builds the header,
 * fills in the checksum last, sends, then polls until the deadline, skipping datagrams from other
 * senders, messages that are not echo replies, and replies whose sequence (and, on a raw socket,
 * identifier) differ. It returns 0 on a match, otherwise an errno value, ETIMEDOUT when time runs
 * out.
 */
#include "icmpecho.h"

#include "core/logging.h"

#include <QDeadlineTimer>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr quint8 EchoReply = 0;
constexpr quint8 EchoRequest = 8;
constexpr int IcmpHeaderSize = 8;
constexpr int MinIpHeaderSize = 20;

quint16 be16(const uchar* p)
{
    return quint16(p[0] << 8 | p[1]);
}

// The Internet checksum over the whole message, checksum field zero.
quint16 internetChecksum(const QByteArray& data)
{
    // Summed in 32 bits and the carries folded back in: a sum of 0x1FFFE folds to 0xFFFF, whose
    // complement is 0.
    quint32 sum = 0;
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    int i = 0;
    for (; i + 1 < data.size(); i += 2)
        sum += quint32(p[i] << 8 | p[i + 1]);
    // An odd last byte counts as the high byte of a word whose low byte is zero.
    if (i < data.size())
        sum += quint32(p[i] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}

// Sequence numbers tell the reply to this request from replies to earlier, timed-out ones.
quint16 nextSequence()
{
    static std::atomic<quint16> sequence{0};
    // Shared by every echo object and atomic, so concurrent calls get distinct numbers; the first
    // call gives 1, and after 65535 it wraps to 0.
    return ++sequence;
}

class SocketIcmpEcho final : public IcmpEcho
{
public:
    SocketIcmpEcho(int fd, bool raw) : fd(fd), raw(raw) {}
    ~SocketIcmpEcho() override { ::close(fd); }
    SocketIcmpEcho(const SocketIcmpEcho&) = delete;
    SocketIcmpEcho& operator=(const SocketIcmpEcho&) = delete;

    int echo(quint32 address, const QByteArray& payload, int timeoutMs) override
    {
        VLOG_FUNC();
        const quint16 sequence = nextSequence();
        // A datagram socket gets its identifier from the kernel, which also filters the
        // replies by it; on a raw socket every echo reply of the machine arrives, so ours
        // are told apart by the process id.
        const quint16 id = raw ? quint16(::getpid()) : 0;

        QByteArray message(IcmpHeaderSize, '\0');
        message[0] = char(EchoRequest);
        message[4] = char(id >> 8);
        message[5] = char(id);
        message[6] = char(sequence >> 8);
        message[7] = char(sequence);
        message += payload;
        // Computed while bytes 2 and 3 are still zero; writing the checksum before this would put
        // it into its own sum.
        const quint16 checksum = internetChecksum(message);
        message[2] = char(checksum >> 8);
        message[3] = char(checksum);

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(address);

        // Started before the send, so the timeout covers the whole exchange; a negative timeout
        // becomes zero, and the first poll then returns at once.
        QDeadlineTimer deadline(qMax(0, timeoutMs));
        if (::sendto(fd, message.constData(), size_t(message.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                     sizeof to)
            < 0)
            return errno ? errno : EIO;

        uchar buffer[2048];
        for (;;) {
            pollfd pfd{fd, POLLIN, 0};
            const int ready = ::poll(&pfd, 1, int(qMin<qint64>(deadline.remainingTime(), 1 << 30)));
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            if (ready == 0)
                return ETIMEDOUT;

            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            // Non-blocking, so a datagram gone between poll and receive sends the loop back to
            // poll instead of past the deadline.
            const ssize_t received =
                ::recvfrom(fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromLength);
            if (received < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
                    continue;
                return errno;
            }
            // Both addresses are in network order, so they compare directly.
            if (from.sin_addr.s_addr != to.sin_addr.s_addr)
                continue;

            const uchar* icmp = buffer;
            ssize_t length = received;
            if (raw) {
                // Raw sockets deliver the IP header in front of the ICMP message.
                if (length < MinIpHeaderSize)
                    continue;
                // The low nibble counts 32-bit words: a first byte of 0x45 gives a 20-byte header.
                const ssize_t headerSize = (buffer[0] & 0x0F) * 4;
                if (headerSize < MinIpHeaderSize || headerSize > length)
                    continue;
                icmp += headerSize;
                length -= headerSize;
            }
            if (length < IcmpHeaderSize || icmp[0] != EchoReply)
                continue; // our own request looped back, or another kind of message
            // The identifier sits at offset 4 and the sequence at offset 6, both big-endian.
            if (be16(icmp + 6) != sequence || (raw && be16(icmp + 4) != id))
                continue;
            return 0;
        }
    }

private:
    int fd;
    bool raw;
};

} // namespace

std::unique_ptr<IcmpEcho> IcmpEcho::openSystem()
{
    VLOG_FUNC();
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0)
        return std::make_unique<SocketIcmpEcho>(fd, false);
    fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (fd >= 0)
        return std::make_unique<SocketIcmpEcho>(fd, true);
    VLOG_DEBUG(QStringLiteral("no ICMP socket: errno %1").arg(errno));
    return nullptr;
}
