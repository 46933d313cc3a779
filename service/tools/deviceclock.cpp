/*
 * Treats the device's zoneless second count as UTC in both directions, so a wall-clock reading
 * passes through without any zone shift; fromStateReply reads that count out of a JSON state
 * reply.
 */
#include "deviceclock.h"

#include "core/json.h"
#include "core/tags.h"
#include "core/tlvdictionary.h"
#include "core/tlvfieldcodec.h"

#include <QLocale>

namespace deviceclock {

QDateTime wallClockAsUtc(const QDateTime& moment)
{
    // The digits are kept: 10:00 in any zone becomes 10:00 UTC.
    return QDateTime(moment.date(), moment.time(), Qt::UTC);
}

QDateTime fromDevice(quint32 seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(seconds), Qt::UTC);
}

QString text(quint32 seconds)
{
    return QLocale::system().toString(fromDevice(seconds), QLocale::ShortFormat);
}

quint32 fromStateReply(const QByteArray& reply)
{
    const Json state = velmora::parseJson(reply);
    return TLVFieldCodec(TLVDictionaryRegistry::instance().main).value<quint32>(state, tags::DateTime, 0);
}

} // namespace deviceclock
