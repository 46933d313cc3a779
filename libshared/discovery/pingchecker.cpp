#include "pingchecker.h"

#include "core/deviceaddress.h"
#include "core/logging.h"

#include <arpa/inet.h>
#include <cerrno>

namespace {

constexpr int PayloadSize = 32;
constexpr char PayloadByte = char(0xAD);

PingChecker::Opener& defaultOpener()
{
    static PingChecker::Opener current;
    return current;
}

} // namespace

PingChecker::PingChecker(bool disabled)
    : PingChecker(disabled, defaultOpener() ? defaultOpener() : PingChecker::Opener(&IcmpEcho::openSystem))
{
}

void PingChecker::setDefaultOpener(Opener opener)
{
    defaultOpener() = std::move(opener);
}

PingChecker::PingChecker(bool disabled, Opener opener)
    : disabled(disabled), payload(payloadBytes()), opener(std::move(opener))
{
}

QByteArray PingChecker::payloadBytes()
{
    return QByteArray(PayloadSize, PayloadByte);
}

int PingChecker::ping(const QString& address, int timeoutMs)
{
    VLOG_FUNC();
    if (disabled)
        return Reachable;

    // The address is read like the device address of a query (NetController::setDevice),
    // so that a trailing ":port" is dropped.
    const DeviceAddress::Url url = DeviceAddress::readUrl(address);
    const QByteArray host = url.hostAndPortOnly ? url.host.toUtf8() : QByteArray();
    if (host.isEmpty() || host.contains('\0'))
        return NotAnAddress;
    // 255.255.255.255 reads as INADDR_NONE and is refused with the texts that are no
    // address at all; it would be a broadcast anyway.
    const in_addr_t converted = ::inet_addr(host.constData());
    if (converted == INADDR_NONE)
        return NotAnAddress;

    const std::unique_ptr<IcmpEcho> icmp = opener ? opener() : nullptr;
    if (!icmp)
        return NoIcmp;
    const int result = icmp->echo(ntohl(converted), payload, timeoutMs);
    VLOG_DEBUG(QStringLiteral("%1: %2").arg(QString::fromUtf8(host)).arg(result));
    // An error code of the system is never 0, -1 or -2, but a stand-in facility could
    // return anything; keep the three codes meaning what they mean.
    if (result == Reachable || result > 0)
        return result;
    return ETIMEDOUT;
}
