#pragma once

#include "pingchecker.h"

#include <QString>

// The import tool's reachability check before a device is added or read: one echo to the
// host part of the address, never switched off. Tests put their own echo behind it.
namespace reachability {

// 0 when the host answered within timeoutMs, otherwise PingChecker's code.
int ping(const QString& address, int timeoutMs);

// Replaces the machine's ICMP facility for every later check; an empty opener restores it.
void setOpener(PingChecker::Opener opener);

} // namespace reachability
