#pragma once

#include <QDate>
#include <QDateTime>

// Today's date and the current time for everything that depends on them (backup names,
// document dates, the device clock). Production reads the system clock; tests fix it.
class Clock
{
public:
    // Local time.
    static QDateTime now();
    static QDate today();

    // --- for tests ---
    // From now on now() returns this moment (converted to local time); an invalid value
    // returns to the system clock.
    static void setFixed(const QDateTime& moment);
    // Moves a fixed clock on; no effect on the system clock.
    static void advance(qint64 seconds);
    static void reset() { setFixed(QDateTime()); }
};
