/*
 * Keeps one process-wide fixed moment behind a mutex; now serves it in local time while it is
 * valid and otherwise the system clock, and today and advance build on that state.
 */
#include "clock.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

struct State {
    QMutex mutex;
    QDateTime fixed;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

QDateTime Clock::now()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.fixed.isValid())
        return s.fixed.toLocalTime();
    // Unlocked before the system clock is read.
    lock.unlock();
    return QDateTime::currentDateTime();
}

QDate Clock::today()
{
    return now().date();
}

void Clock::setFixed(const QDateTime& moment)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.fixed = moment;
}

void Clock::advance(qint64 seconds)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    if (s.fixed.isValid())
        s.fixed = s.fixed.addSecs(seconds);
}
