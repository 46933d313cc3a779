#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <atomic>
#include <thread>

// A register's discovery side on loopback: listens on 127.0.0.1 at an ephemeral UDP port and
// answers every probe "Are You Velmora POS?\n" with the scripted datagrams, sent back to the
// probe's sender. Never binds or sends outside loopback.
class FakeDiscoveryResponder
{
public:
    FakeDiscoveryResponder();
    ~FakeDiscoveryResponder();
    FakeDiscoveryResponder(const FakeDiscoveryResponder&) = delete;
    FakeDiscoveryResponder& operator=(const FakeDiscoveryResponder&) = delete;

    // Binds and starts the serving thread; the port, 0 on failure.
    quint16 start();
    void stop();
    quint16 port() const { return boundPort; }

    // Datagrams sent in this order to the sender of each probe, pauseMs apart.
    void setAnswers(const QList<QByteArray>& answers, int pauseMs = 0);
    // After the first probe, `datagram` goes to its sender every intervalMs until stop().
    void setFlood(const QByteArray& datagram, int intervalMs);

    // Every datagram received, probes and others.
    QList<QByteArray> received() const;
    int probes() const;

    static QByteArray probeText();
    // One well-formed answer line.
    static QByteArray answer(const QByteArray& serial, const QByteArray& mac, const QByteArray& ip);

private:
    void serve();

    int fd = -1;
    quint16 boundPort = 0;
    std::thread thread;
    std::atomic<bool> stopping{false};
    mutable QMutex mutex;
    QList<QByteArray> answers;
    int pauseMs = 0;
    QByteArray flood;
    int floodIntervalMs = 0;
    QList<QByteArray> datagrams;
    int probeCount = 0;
};
