#include "netquery.h"

#include "core/logging.h"
#include "core/packet.h"
#include "core/packetreply.h"

#include <QTcpSocket>
#include <QTimer>

NetQuery::NetQuery(QObject* parent) : QObject(parent) {}

NetQuery::~NetQuery()
{
    // The socket is a child and outlives this destructor body; keep its last signals away
    // from a half-destroyed query.
    if (socket) {
        socket->disconnect(this);
        socket->abort();
    }
}

void NetQuery::setup(const QString& host, quint16 port, const QString& serialNumber, const QByteArray& input)
{
    hostName = host;
    portNumber = port;
    serial = serialNumber;
    data = input;
}

QString NetQuery::errorText(int code)
{
    switch (code) {
    case Done:
        return QString();
    case NetworkError:
        return QStringLiteral("Ошибка сети");
    case ProtocolError:
        return QStringLiteral("Ошибка протокола передачи данных");
    case OperationError:
        return QStringLiteral("Ошибка выполнения операции");
    case NoData:
        return QStringLiteral("Нет данных");
    default:
        return QStringLiteral("Неизвестная ошибка (%1)").arg(code);
    }
}

void NetQuery::run()
{
    VLOG_FUNC();
    if (socket || ended)
        return;
    socket = new QTcpSocket(this);
    replyTimer = new QTimer(this);
    replyTimer->setSingleShot(true);
    connect(replyTimer, &QTimer::timeout, this, &NetQuery::replyTimedOut);
    connect(socket, &QTcpSocket::connected, this, &NetQuery::connected_private);
    connect(socket, &QTcpSocket::disconnected, this, &NetQuery::disconnected);
    connect(socket, &QTcpSocket::bytesWritten, this, &NetQuery::bytesWritten);
    connect(socket, &QTcpSocket::readyRead, this, &NetQuery::readyRead);
    connect(socket, &QAbstractSocket::errorOccurred, this, &NetQuery::error);
    connect(socket, &QTcpSocket::stateChanged, this, &NetQuery::stateChanged);
    connecting = true;
    if (replyTimeout > 0) {
        lastActivity.start();
        replyTimer->start(replyTimeout);
    }
    socket->connectToHost(hostName, portNumber, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void NetQuery::stop()
{
    VLOG_FUNC();
    if (ended)
        return;
    stopped = true;
    resultCode = Done;
    onCancel();
    end();
    if (socket)
        socket->abort();
    emit cancelled();
}

void NetQuery::prepare()
{
    buffer.clear();
    packet.clear();
    responseText.clear();
}

void NetQuery::send()
{
    if (ended || !socket)
        return;
    if (packet.isEmpty()) {
        // A request that could not be framed (a value beyond the 16-bit length fields)
        // is never put on the wire.
        VLOG_ERROR(QStringLiteral("request could not be framed"));
        finish(OperationError);
        return;
    }
    buffer.clear();
    awaitingReply = true;
    socket->write(packet);
    // Out now rather than on the next pass of the event loop: the device answers sooner.
    socket->flush();
    armReplyTimer();
}

void NetQuery::armReplyTimer()
{
    if (replyTimeout <= 0)
        return;
    // The timer is started once and left running between replies: moving a timestamp on
    // every request and every piece of a reply costs far less than restarting the timer.
    lastActivity.start();
    if (!replyTimer->isActive())
        replyTimer->start(replyTimeout);
}

void NetQuery::onCancel() {}

void NetQuery::finish(int code)
{
    VLOG_DEBUG(QStringLiteral("result %1").arg(code));
    if (ended)
        return;
    resultCode = code;
    responseText.clear();
    end();
    if (socket)
        socket->disconnectFromHost();
    emit finished();
}

void NetQuery::finish(const Json& reply)
{
    if (ended)
        return;
    resultCode = Done;
    responseText = reply.is_null() ? QByteArray() : velmora::dumpJsonBytes(reply);
    end();
    if (socket)
        socket->disconnectFromHost();
    emit finished();
}

QByteArray NetQuery::dataText(const QByteArray& bytes)
{
    // The text {"data":"<Base64>"} written directly: Base64 needs no escaping, so this is the
    // JSON writer's output byte for byte. The bytes are encoded a slice at a time into the
    // text, so that no second buffer of the whole Base64 is made; slices of a multiple of 3
    // bytes encode without padding and join to the encoding of the whole.
    constexpr int Slice = 3 * 16 * 1024;
    QByteArray text;
    text.reserve(int((qint64(bytes.size()) + 2) / 3 * 4) + 12);
    text.append("{\"data\":\"");
    for (int at = 0; at < bytes.size(); at += Slice)
        text.append(QByteArray::fromRawData(bytes.constData() + at, qMin(Slice, bytes.size() - at)).toBase64());
    text.append("\"}");
    return text;
}

void NetQuery::finishWithData(const QByteArray& bytes)
{
    if (ended)
        return;
    resultCode = Done;
    responseText = dataText(bytes);
    end();
    if (socket)
        socket->disconnectFromHost();
    emit finished();
}

void NetQuery::abortWith(int code)
{
    VLOG_DEBUG(QStringLiteral("result %1").arg(code));
    if (ended)
        return;
    resultCode = code;
    responseText.clear();
    end();
    if (socket)
        socket->abort();
    emit finished();
}

void NetQuery::end()
{
    ended = true;
    awaitingReply = false;
    connecting = false;
    if (replyTimer)
        replyTimer->stop();
}

bool NetQuery::decodeReply(PacketReply& reply)
{
    // The reply takes the receive buffer over: its body is not copied out of the frame.
    if (reply.parse(std::move(buffer)) != Packet::Complete) {
        finish(ProtocolError);
        return false;
    }
    return true;
}

bool NetQuery::acceptStatus(quint16 status)
{
    int* busy = busyCounter();
    if (status == 0) {
        if (busy)
            *busy = 0;
        return true;
    }
    if (status == 1 && busy && *busy < MaxBusyResends) {
        ++*busy;
        VLOG_DEBUG(QStringLiteral("device busy, resend %1").arg(*busy));
        buffer.clear();
        send();
        return false;
    }
    if (busy)
        *busy = 0;
    VLOG_DEBUG(QStringLiteral("device status %1").arg(status));
    finish(OperationError);
    return false;
}

bool NetQuery::acceptPartStatus(quint16 status, bool* last)
{
    *last = status == StatusLastPart;
    return acceptStatus(*last ? 0 : status);
}

void NetQuery::sendRequest(const QByteArray& next)
{
    buffer.clear();
    packet = next;
    send();
}

void NetQuery::connected_private()
{
    VLOG_FUNC();
    connecting = false;
    if (ended)
        return;
    emit connected();
    if (ended) // stopped from a slot of connected()
        return;
    prepare();
    send();
}

void NetQuery::disconnected()
{
    VLOG_FUNC();
}

void NetQuery::error(QAbstractSocket::SocketError socketError)
{
    VLOG_DEBUG(QStringLiteral("socket error %1").arg(int(socketError)));
    if (ended)
        return;
    abortWith(NetworkError);
}

void NetQuery::bytesWritten(qint64 bytes)
{
    Q_UNUSED(bytes)
}

void NetQuery::readyRead()
{
    // A slot of this query's signals may spin the event loop (a modal progress dialog does
    // on every step). A reply that arrives meanwhile is taken into the socket's buffer
    // without a readyRead of its own, and the device then waits for our next request: so
    // whatever the socket holds once a step is done is read here.
    while (takeReply()) {
        if (ended || !socket || !awaitingReply || socket->bytesAvailable() <= 0)
            return;
    }
}

bool NetQuery::takeReply()
{
    if (ended || !socket)
        return false;
    if (!awaitingReply) {
        // Bytes nobody asked for.
        abortWith(ProtocolError);
        return false;
    }
    // Never hold more than one frame: one request is outstanding, so a device that sends
    // beyond its frame is not speaking the protocol.
    int need = Packet::missing(buffer);
    while (need > 0) {
        const int had = buffer.size();
        buffer.resize(had + need);
        const qint64 got = socket->read(buffer.data() + had, need);
        buffer.resize(had + int(qMax<qint64>(got, 0)));
        if (got <= 0)
            break;
        need = Packet::missing(buffer);
    }
    if (need < 0) {
        abortWith(ProtocolError);
        return false;
    }
    if (need > 0) {
        // Part of a frame: the device is still talking, its time starts anew.
        armReplyTimer();
        return false;
    }
    if (socket->bytesAvailable() > 0 || Packet::check(buffer) != Packet::Complete) {
        abortWith(ProtocolError);
        return false;
    }
    awaitingReply = false;
    process();
    // Every reply ends in a further request or in the end of the query; a reply machine
    // that did neither would leave the query waiting for nothing.
    if (!ended && !awaitingReply)
        finish(OperationError);
    return true;
}

void NetQuery::stateChanged(QAbstractSocket::SocketState state)
{
    Q_UNUSED(state)
}

void NetQuery::replyTimedOut()
{
    if (ended || (!awaitingReply && !connecting))
        return;
    // Bytes or a new request came since the timer was started: wait out the rest.
    const qint64 remaining = replyTimeout - lastActivity.elapsed();
    if (remaining > 0) {
        replyTimer->start(int(remaining));
        return;
    }
    VLOG_FUNC();
    abortWith(NetworkError);
}
