#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <memory>

// One open ICMP facility: sends echo requests and waits for their replies. PingChecker opens
// one per check and closes it (destroys it) right after; tests put their own behind it.
class IcmpEcho
{
public:
    virtual ~IcmpEcho() = default;

    // Sends one echo request carrying `payload` to the IPv4 `address` (host byte order) and
    // waits at most timeoutMs for its reply. 0 when a reply came back, otherwise a positive
    // system error code (ETIMEDOUT when nothing came in time).
    virtual int echo(quint32 address, const QByteArray& payload, int timeoutMs) = 0;

    // The machine's ICMP facility: an ICMP datagram socket where the system lets unprivileged
    // programs open one, a raw ICMP socket otherwise; null when neither can be opened.
    static std::unique_ptr<IcmpEcho> openSystem();
};
