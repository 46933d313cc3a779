/*
 * Each ping() builds a new PingChecker, passing it the opener stored by setOpener() when that is
 * non-empty, otherwise letting PingChecker use its own.
 */
#include "reachability.h"

namespace reachability {

namespace {

PingChecker::Opener& opener()
{
    static PingChecker::Opener current;
    return current;
}

} // namespace

int ping(const QString& address, int timeoutMs)
{
    if (opener())
        return PingChecker(false, opener()).ping(address, timeoutMs);
    return PingChecker(false).ping(address, timeoutMs);
}

void setOpener(PingChecker::Opener replacement)
{
    opener() = std::move(replacement);
}

} // namespace reachability
