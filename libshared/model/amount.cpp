#include "amount.h"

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
