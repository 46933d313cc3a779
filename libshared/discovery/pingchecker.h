#pragma once

#include "icmpecho.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// Answers before a device operation whether the device's IPv4 address replies to an ICMP
// echo in time. Lives on the caller's stack for one check.
class PingChecker
{
public:
    using Opener = std::function<std::unique_ptr<IcmpEcho>()>;

    enum Result { Reachable = 0, NotAnAddress = -1, NoIcmp = -2 };

    // A disabled checker reports every address reachable without sending anything.
    explicit PingChecker(bool disabled = false);
    // The same with another ICMP facility than the machine's (tests).
    PingChecker(bool disabled, Opener opener);

    // The ICMP facility of every checker built from now on without one of its own; an empty
    // opener restores the machine's. Tests put their own echo behind the programs' checks.
    static void setDefaultOpener(Opener opener);

    // One echo request to the host part of `address` ("10.0.0.5" or "10.0.0.5:8080"):
    // 0 when it was answered within timeoutMs or the checker is disabled, -1 when the host
    // is not a dotted IPv4 address (names are not resolved), -2 when no ICMP facility could
    // be opened, otherwise the system's error code of the failed echo.
    int ping(const QString& address, int timeoutMs);

    static QByteArray payloadBytes();

private:
    bool disabled;
    QByteArray payload;
    Opener opener;
};
