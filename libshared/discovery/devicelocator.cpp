#include "devicelocator.h"

#include "core/logging.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QRegularExpression>
#include <QUdpSocket>

#include <atomic>

namespace {

std::atomic<int> liveLocators{0};

QMutex routeMutex;
DeviceLocator::RouteFunction& routeFunction()
{
    static DeviceLocator::RouteFunction function;
    return function;
}

DeviceLocator::Route currentRoute(quint16 port)
{
    DeviceLocator::RouteFunction function;
    {
        QMutexLocker lock(&routeMutex);
        function = routeFunction();
    }
    return function ? function(port) : DeviceLocator::systemRoute(port);
}

// Serial, MAC and IPv4 (each part 0-255 without leading zeros), blanks between, a line feed
// at the end; whatever follows the line feed is not looked at.
const QRegularExpression& answerPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^([0-9]+) (([0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}) "
                                                           "(((?:[0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5])\\.){3}"
                                                           "(?:[0-9]|[1-9][0-9]|1[0-9]{2}|2[0-4][0-9]|25[0-5]))\n"));
    return pattern;
}

} // namespace

const QByteArray DeviceLocator::probe = QByteArrayLiteral("Are You Velmora POS?\n");

DeviceLocator::DeviceLocator(QObject* parent) : QObject(parent)
{
    ++liveLocators;
}

DeviceLocator::~DeviceLocator()
{
    --liveLocators;
}

int DeviceLocator::instances()
{
    return liveLocators;
}

bool DeviceLocator::parseAnswer(const QByteArray& datagram, DeviceInfo* info)
{
    // The text ends at the first zero byte; Latin-1 keeps one character per byte so that
    // foreign bytes can never turn into digits or separators.
    const int zero = datagram.indexOf('\0');
    const QString text = QString::fromLatin1(zero < 0 ? datagram : datagram.left(zero));
    const QRegularExpressionMatch match = answerPattern().match(text);
    if (!match.hasMatch())
        return false;
    if (info) {
        info->serial = match.captured(1).toLatin1();
        info->mac = match.captured(2).toLatin1();
        info->ip = match.captured(4).toLatin1();
    }
    return true;
}

DeviceLocator::Route DeviceLocator::systemRoute(quint16 port)
{
    Route route;
    route.localPort = port;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& interface : interfaces) {
        if (interface.flags() & QNetworkInterface::IsLoopBack)
            continue;
        const auto entries = interface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            // Point-to-point links have no broadcast address; a send there could only fail.
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol && !entry.broadcast().isNull())
                route.probes.append({entry.broadcast(), port});
        }
    }
    return route;
}

void DeviceLocator::setRouteFunction(RouteFunction function)
{
    QMutexLocker lock(&routeMutex);
    routeFunction() = std::move(function);
}

void DeviceLocator::run()
{
    VLOG_FUNC();
    devices.clear();
    const Route route = currentRoute(port);

    QUdpSocket socket;
    // Address sharing: other programs may listen for the answers on the same port.
    if (!socket.bind(QHostAddress::AnyIPv4, route.localPort, QUdpSocket::ShareAddress))
        VLOG_DEBUG(QStringLiteral("bind: %1").arg(socket.errorString()));

    bool done = false;
    for (const auto& target : route.probes) {
        if (done)
            break;
        if (socket.writeDatagram(probe, target.first, target.second) != probe.size()) {
            VLOG_DEBUG(QStringLiteral("probe to %1: %2").arg(target.first.toString(), socket.errorString()));
            continue;
        }
        const QDeadlineTimer limit(qMax(0, limitMs));
        while (!done && !limit.hasExpired()) {
            if (!socket.hasPendingDatagrams()) {
                const int quiet = int(qMin<qint64>(qMax(0, wait), limit.remainingTime()));
                if (!socket.waitForReadyRead(quiet) && !socket.hasPendingDatagrams())
                    break;
            }
            // Answers to earlier probes and from any sender count as well.
            const QNetworkDatagram datagram = socket.receiveDatagram();
            DeviceInfo info;
            if (!parseAnswer(datagram.data(), &info))
                continue;
            if (!targetSerial.isEmpty()) {
                if (info.serial == targetSerial) {
                    devices.append(info);
                    done = true;
                }
                continue;
            }
            if (!devices.contains(info))
                devices.append(info);
            if (devices.size() >= qMax(1, maxDevices))
                done = true;
        }
    }
    VLOG_DEBUG(QStringLiteral("%1 found").arg(devices.size()));
    emit finished();
}
