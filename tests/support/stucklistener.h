#pragma once

// A loopback address whose connections hang in the handshake: a listener that never accepts,
// its accept queue filled by connections of its own, so that the system drops every further
// connection attempt without an answer, as a host that swallows the packets does. The
// connecting side waits for its own time-out; nothing leaves the machine.

#include <QString>
#include <QVector>

class StuckListener
{
public:
    StuckListener();
    ~StuckListener();
    StuckListener(const StuckListener&) = delete;
    StuckListener& operator=(const StuckListener&) = delete;

    // Listens on 127.0.0.1 (ephemeral port) and fills the queue; false when no further
    // connection could be seen to hang (the caller fails: its test would show nothing).
    bool start();
    quint16 port() const { return listenPort; }
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(listenPort); }

private:
    void closeAll();

    int listenFd = -1;
    quint16 listenPort = 0;
    QVector<int> fillers;
};
