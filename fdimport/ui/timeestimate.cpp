/*
 * Formats millisecond spans as clock text and adds up step times for progress estimates.
 */
#include "timeestimate.h"

#include <QTime>

QString clockText(qint64 ms)
{
    constexpr qint64 Day = 24LL * 60 * 60 * 1000;
    if (ms < 0 || ms >= Day)
        return QString();
    return QTime(0, 0).addMSecs(int(ms)).toString(QStringLiteral("HH:mm:ss"));
}

void TimeEstimate::start()
{
    timer.start();
}

void TimeEstimate::step()
{
    elapsed += timer.isValid() ? timer.restart() : 0;
}

qint64 TimeEstimate::remainingMs(qint64 done, qint64 left) const
{
    // Integer division: elapsed 1000 over done 3 gives 333 ms, and with left 4 the result is 1332.
    return done > 0 ? left * (elapsed / done) : 0;
}
