#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// The device clock (tag date_time) counts seconds since 1970-01-01 00:00:00 of the device's
// local wall-clock time, with no zone. The windows show it as a UTC date-time without
// conversion and send an edited wall-clock reading taken as UTC.
namespace deviceclock {

// The same wall-clock reading, date and time unchanged, as a UTC date-time.
QDateTime wallClockAsUtc(const QDateTime& moment);
// A device time value (or a fiscal-drive date) as a UTC date-time.
QDateTime fromDevice(quint32 seconds);
// The same in the system locale's short date and time format.
QString text(quint32 seconds);
// The clock of a device state reply; 0 when the reply is not an object or has no clock.
quint32 fromStateReply(const QByteArray& reply);

} // namespace deviceclock
