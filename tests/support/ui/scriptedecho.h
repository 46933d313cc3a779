#pragma once

// An ICMP echo behind the GUI programs' reachability check that answers with the code the
// test set (0: the device answers) and counts what it was asked, so that window tests
// reach the device query without the machine's ICMP facility.
#include "discovery/icmpecho.h"
#include "widgets/reachability.h"

#include <atomic>
#include <memory>

namespace scriptedecho {

struct Answer {
    std::atomic<int> code{0};
    // The machine gives the program no ICMP facility at all: nothing can be sent.
    std::atomic<bool> noFacility{false};
    std::atomic<int> echoes{0};
    std::atomic<int> timeoutMs{0}; // of the last echo
};

inline Answer& answer()
{
    static Answer current;
    return current;
}

class Echo : public IcmpEcho
{
public:
    int echo(quint32, const QByteArray&, int timeoutMs) override
    {
        ++answer().echoes;
        answer().timeoutMs = timeoutMs;
        return answer().code;
    }
};

// Puts the scripted echo behind every later check, answering; forgets earlier counts.
inline void install()
{
    reachability::setOpener(
        [] { return answer().noFacility ? std::unique_ptr<IcmpEcho>() : std::unique_ptr<IcmpEcho>(new Echo); });
    answer().code = 0;
    answer().noFacility = false;
    answer().echoes = 0;
    answer().timeoutMs = 0;
}

// The scripted echo for as long as the guard lives; the machine's ICMP facility after it.
class Scope
{
public:
    Scope() { install(); }
    ~Scope() { reachability::setOpener(PingChecker::Opener()); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace scriptedecho
