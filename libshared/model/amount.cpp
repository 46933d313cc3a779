#include "amount.h"

#include <algorithm>
#include <cmath>
#include <limits>

bool toHundredths(double value, double lo, double hi, qint64& out)
{
    const double v = value * 100 + 0.1;
    if (!std::isfinite(v) || v <= lo || v >= hi)
        return false;
    out = qint64(v);
    return true;
}

bool toDeviceAmount(double value, qint64& out)
{
    // The stored value is hundredths times 100, so hundredths must stay below 2^63 / 100.
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 100);
    qint64 v = 0;
    if (!toHundredths(value, -limit, limit, v))
        return false;
    out = v * 100;
    return true;
}

double fromDeviceAmount(qint64 value)
{
    return double(value / 100) / 100.0;
}

double roundHalfAway(double value, int decimals)
{
    static constexpr double scales[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (decimals < 0 || decimals > 6 || !std::isfinite(value))
        return value;
    const double scale = scales[decimals];
    const double scaled = value * scale;
    // Beyond 2^52 a double has no fraction left to round.
    if (std::fabs(scaled) >= 4503599627370496.0)
        return value;
    double whole = std::trunc(scaled);
    const double fraction = std::fabs(scaled - whole);
    // About 4500 units of the last place: wide enough for the binary form of a decimal text
    // and a reader's parsing of it, far below a hundredth of the smallest unit kept.
    const double tolerance = std::max(std::fabs(scaled), 1.0) * 1e-12;
    if (fraction >= 0.5 - tolerance)
        whole += scaled < 0 ? -1 : 1;
    // No negative zero: it would be shown as "-0.00".
    return whole == 0 ? 0.0 : whole / scale;
}
