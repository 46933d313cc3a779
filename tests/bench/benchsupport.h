#pragma once

#include <chrono>

// What the benchmark programs share. Their ratios are release-build figures: under the
// sanitizers (VELMORA_BENCH_SANITIZED) they only run briefly, on smaller data.
#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_BENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_BENCH_SANITIZED 1
#endif
#endif

namespace benchsupport {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace benchsupport
