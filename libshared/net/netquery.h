#pragma once

#include "core/json.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>

class PacketReply;
class QTcpSocket;
class QTimer;

// Base of every device operation: one TCP connection per query, one request outstanding at
// a time, one process() call per whole reply frame. A subclass supplies the first request
// (prepare) and the reply machine (process); the base owns the socket, frames the byte
// stream and turns every failure into a result code.
class NetQuery : public QObject
{
    Q_OBJECT

public:
    enum Result { Done = 0, NetworkError = 1, ProtocolError = 2, OperationError = 3, NoData = 4 };

    // Resends of one request while the device answers "busy".
    static constexpr int MaxBusyResends = 5;
    // The status of the last part of a transfer in parts.
    static constexpr quint16 StatusLastPart = 5;
    // A device that cannot be reached, or stops answering in the middle of an exchange, is
    // given up after this long.
    static constexpr int DefaultReplyTimeout = 60000;

    explicit NetQuery(QObject* parent = nullptr);
    ~NetQuery() override;

    void setup(const QString& host, quint16 port, const QString& serial, const QByteArray& data);

    int result() const { return resultCode; }
    QByteArray response() const { return responseText; }
    QString errorText() const { return errorText(resultCode); }
    static QString errorText(int code);
    // The response {"data": Base64 of bytes} of the queries that read bytes, exactly as the
    // JSON writer gives it.
    static QByteArray dataText(const QByteArray& bytes);

    QString host() const { return hostName; }
    quint16 port() const { return portNumber; }
    QString deviceSerial() const { return serial; }

    // Milliseconds without a single received byte after a request before the query ends
    // with a network error; a connection not made within the same time ends it alike (a
    // host that swallows the packets would otherwise hold it for minutes). 0 or less waits
    // without end.
    void setReplyTimeout(int ms) { replyTimeout = ms; }
    int replyTimeoutMs() const { return replyTimeout; }

    // True once finished() or cancelled() has been emitted.
    bool isEnded() const { return ended; }

public slots:
    virtual void run();
    // Ends the query at once: the connection is dropped and cancelled() emitted; nothing is
    // processed any more.
    virtual void stop();

signals:
    void connected();
    void finished();
    void updated(int pos, int max);
    void cancelled();

protected:
    // Clears the receive buffer, the last request and the response.
    virtual void prepare();
    // Called once per whole reply frame in `buffer`; ends in exactly one further send() or
    // one finish().
    virtual void process() = 0;
    // Writes `packet` to the socket (again, for a busy resend).
    virtual void send();
    // Called when the query is cancelled; may leave a partial result in the response.
    virtual void onCancel();

    // The class-wide busy counter of a subclass that follows the busy rule; nullptr for an
    // operation whose device answer "busy" is final.
    virtual int* busyCounter() { return nullptr; }

    void finish(int code);
    void finish(const Json& reply);
    // Ends with the response dataText(bytes).
    void finishWithData(const QByteArray& bytes);

    // Decodes `buffer`, taking it over; on a frame error the query ends with ProtocolError
    // and false comes back.
    bool decodeReply(PacketReply& reply);
    // The status step every operation shares. True when the status is 0 (the busy counter is
    // reset and the caller goes on); false when the query resent its request or ended.
    bool acceptStatus(quint16 status);
    // The same for a transfer in parts whose last part comes with status 5: that status
    // counts as success too, and *last says whether it came.
    bool acceptPartStatus(quint16 status, bool* last);
    // Makes `next` the current request and sends it on the same connection.
    void sendRequest(const QByteArray& next);

    QString serial;
    QByteArray data;
    QByteArray buffer;
    QByteArray packet;
    QByteArray responseText;
    int resultCode = Done;
    bool stopped = false;

private slots:
    void connected_private();
    void disconnected();
    void error(QAbstractSocket::SocketError socketError);
    void bytesWritten(qint64 bytes);
    void readyRead();
    void stateChanged(QAbstractSocket::SocketState state);
    void replyTimedOut();

private:
    // Reads and handles one reply; true when a whole frame was handled.
    bool takeReply();
    // Ends with a code after a fault of the connection or of the byte stream: the socket is
    // dropped without waiting for pending bytes.
    void abortWith(int code);
    void end();
    // Starts the wait for the device's next bytes.
    void armReplyTimer();

    QString hostName;
    quint16 portNumber = 0;
    QTcpSocket* socket = nullptr;
    QTimer* replyTimer = nullptr;
    QElapsedTimer lastActivity;
    int replyTimeout = DefaultReplyTimeout;
    bool ended = false;
    bool awaitingReply = false;
    // From run() until the connection is up.
    bool connecting = false;
};
