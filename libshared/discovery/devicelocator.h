#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>

#include <functional>

// Finds the registers on the computer's local networks: a text probe goes by UDP broadcast to
// every IPv4 network, each register answers with one line "serial MAC IPv4". One blocking
// search per run(), meant for a worker thread; `devices` is final once finished() is out.
class DeviceLocator : public QObject
{
    Q_OBJECT

public:
    struct DeviceInfo {
        QByteArray serial; // decimal digits
        QByteArray ip;     // dotted IPv4
        QByteArray mac;    // six hex pairs separated by ':' or '-'

        bool operator==(const DeviceInfo& other) const
        {
            return serial == other.serial && ip == other.ip && mac == other.mac;
        }
        bool operator!=(const DeviceInfo& other) const { return !(*this == other); }
    };
    using DeviceList = QList<DeviceInfo>;

    // Where a search listens and where its probes go.
    struct Route {
        quint16 localPort = 0;
        QList<QPair<QHostAddress, quint16>> probes;
    };
    using RouteFunction = std::function<Route(quint16 port)>;

    explicit DeviceLocator(QObject* parent = nullptr);
    ~DeviceLocator() override;

    quint16 port = 8090;     // the registers' discovery port, also bound locally
    int wait = 1000;         // quiet time (ms) that ends the reading after one probe
    QByteArray targetSerial; // when set, the first answer of this serial ends the search
    DeviceList devices;

    // Bounds against a flood of datagrams: the reading after one probe ends at the latest
    // after limitMs, and no more than maxDevices entries are kept.
    int limitMs = 10000;
    int maxDevices = 1000;

    static const QByteArray probe;

    // Parses one answer datagram; false when it is not an answer.
    static bool parseAnswer(const QByteArray& datagram, DeviceInfo* info);

    // The system's route: `port` bound locally, a probe to `port` at the broadcast address of
    // every IPv4 entry of every interface that is not a loopback one.
    static Route systemRoute(quint16 port);
    // Replaces the route of every later search (tests keep discovery on loopback with it);
    // an empty function brings the system's route back.
    static void setRouteFunction(RouteFunction function);

    // Locators alive in the process.
    static int instances();

signals:
    void finished();

public slots:
    void run();
};

Q_DECLARE_METATYPE(DeviceLocator::DeviceInfo)
Q_DECLARE_METATYPE(DeviceLocator::DeviceList)
