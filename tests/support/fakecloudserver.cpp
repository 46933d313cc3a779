/*
 * Runs a loopback HTTP/1.1 server, plain or TLS, on a dedicated thread and answers each parsed
 * request from test-supplied scripts. FakeCloudServer::start spawns a ServerThread that owns a
 * Listener. Each accepted socket gets a connection number and goes to Impl::serve, which buffers
 * bytes, cuts whole requests with takeRequest, asks Impl::pick for an answer and writes it through
 * respond and encodeAnswer. The test thread and the server thread share Impl's queue, handler,
 * routes, request log and connection count under one mutex. stop quits and joins the thread before
 * the Impl it points to is destroyed.
 */
#include "fakecloudserver.h"

#include <QFile>
#include <QHostAddress>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QProcess>
#include <QSemaphore>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <sys/socket.h>

namespace {

// Caps on the bytes buffered before a header end is found and on a declared body; exceeding either
// makes takeRequest report a malformed request.
constexpr int MaxHeaderBytes = 64 * 1024;
constexpr int MaxBodyBytes = 16 * 1024 * 1024;

// Status text for the status line; any code not listed still gets a generic word, so the line
// keeps its three parts.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// One request parsed off the front of `buffer`: 1 complete (consumed), 0 more bytes needed,
// -1 malformed.
int takeRequest(QByteArray& buffer, FakeCloudRequest& out)
{
    // Nothing is parsed until the blank line that ends the headers arrives; a buffer past
    // MaxHeaderBytes without one is rejected rather than grown forever.
    const int headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return buffer.size() > MaxHeaderBytes ? -1 : 0;
    // Each line is trimmed after splitting on '\n', which strips the trailing '\r' of CRLF line
    // ends.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    // The request line must be exactly verb, target and an HTTP/1.x version: 'GET /a?b=1 HTTP/1.1'
    // splits into three parts, while a target containing a space gives four and is refused.
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return -1;
    FakeCloudRequest request;
    request.verb = requestLine[0];
    request.target = requestLine[1];
    // Only the part before the first '?' is percent-decoded into path, and the query stays raw, so
    // '/x%20y?a=%41' gives path '/x y' and query 'a=%41'.
    const int mark = request.target.indexOf('?');
    request.hasQuery = mark >= 0;
    request.path = QUrl::fromPercentEncoding(mark >= 0 ? request.target.left(mark) : request.target);
    if (mark >= 0)
        request.query = QString::fromUtf8(request.target.mid(mark + 1));
    qint64 length = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const int colon = line.indexOf(':');
        // A header line with no colon, or one that starts with a colon, makes the whole request
        // malformed.
        if (colon <= 0)
            return -1;
        const QByteArray name = line.left(colon).trimmed();
        const QByteArray value = line.mid(colon + 1).trimmed();
        request.headers.append({name, value});
        // Header names compare case-insensitively; when Content-Length repeats, the last valid
        // value is the one used.
        if (name.toLower() == "content-length") {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || length < 0 || length > MaxBodyBytes)
                return -1;
        }
        if (name.toLower() == "transfer-encoding")
            return -1; // the client sends its bodies whole
    }
    // The request is complete once the headers, the four-byte blank line and the body are all
    // buffered. For example, headerEnd 40 with Content-Length 10 needs 54 bytes; with fewer, the
    // function waits for more.
    const qint64 total = headerEnd + 4 + length;
    if (buffer.size() < total)
        return 0;
    request.body = buffer.mid(headerEnd + 4, int(length));
    // Only this request's bytes are removed, so a pipelined next request stays at the front of the
    // buffer for the caller's loop.
    buffer.remove(0, int(total));
    out = request;
    return 1;
}

// Content-Length is always written from the body's size; scripted headers follow it in their given
// order, and Connection: close comes last when asked for.
QByteArray encodeAnswer(const FakeCloudAnswer& answer, bool close)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(answer.status) + ' ' + reasonPhrase(answer.status) + "\r\n";
    if (!answer.contentType.isEmpty())
        out += "Content-Type: " + answer.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\n";
    for (const auto& header : answer.headers)
        out += header.first + ": " + header.second + "\r\n";
    if (close)
        out += "Connection: close\r\n";
    out += "\r\n";
    out += answer.body;
    return out;
}

} // namespace

// Linear, case-insensitive scan that returns the first match's value; an absent header and one
// sent empty both give an empty array, which hasHeader tells apart.
QByteArray FakeCloudRequest::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.toLower() == name.toLower())
            return h.second;
    }
    return QByteArray();
}

bool FakeCloudRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.toLower() == name.toLower())
            return true;
    }
    return false;
}

QList<QByteArray> FakeCloudRequest::headerNames() const
{
    QList<QByteArray> names;
    for (const auto& h : headers)
        names << h.first;
    return names;
}

FakeCloudAnswer FakeCloudAnswer::ok(const QByteArray& body)
{
    return withStatus(200, body);
}

FakeCloudAnswer FakeCloudAnswer::withStatus(int status, const QByteArray& body)
{
    FakeCloudAnswer answer;
    answer.status = status;
    answer.body = body;
    return answer;
}

// Each Loss value yields either a flag that respond acts on instead of writing a response, or a
// ready gateway-style status and body.
FakeCloudAnswer FakeCloudAnswer::lost(Loss how)
{
    FakeCloudAnswer answer;
    switch (how) {
    case Loss::Closed:
        answer.drop = true;
        break;
    case Loss::Reset:
        answer.reset = true;
        break;
    case Loss::BadGateway:
        // A gateway's JSON that carries no "error" of the service.
        answer = withStatus(502, R"({"message":"Bad Gateway"})");
        break;
    case Loss::GatewayTimeout:
        // The body is HTML, so the default JSON Content-Type is replaced.
        answer = withStatus(504, "<html><body><h1>504 Gateway Time-out</h1></body></html>");
        answer.contentType = "text/html";
        break;
    }
    return answer;
}

// ---------------------------------------------------------------------------------------

struct FakeCloudServer::Impl {
    // Transport and certificate are fixed at construction and read by the server thread when it
    // builds its Listener.
    Transport transport = Transport::Http;
    Certificate certificate;

    // Guards queue, handler, routes, requests and connectionCount, which both the test thread and
    // the server thread use; thread and port are touched only by FakeCloudServer's own methods.
    mutable QMutex mutex;
    std::deque<FakeCloudAnswer> queue;
    Handler handler;
    QMap<QPair<QByteArray, QString>, FakeCloudAnswer> routes;
    QList<FakeCloudRequest> requests;
    int connectionCount = 0;

    QThread* thread = nullptr;
    quint16 port = 0;

    // Every request is logged before an answer is chosen, so requests() also holds the ones that
    // got a 501.
    FakeCloudAnswer pick(const FakeCloudRequest& request)
    {
        Handler h;
        {
            QMutexLocker lock(&mutex);
            requests.append(request);
            // A queued answer is used exactly once and takes precedence over both the handler and
            // the routes.
            if (!queue.empty()) {
                FakeCloudAnswer a = queue.front();
                queue.pop_front();
                return a;
            }
            // The handler is copied out and called with the mutex released, so it can take its
            // time or call methods such as enqueue without deadlocking.
            h = handler;
        }
        if (h)
            return h(request);
        QMutexLocker lock(&mutex);
        // Routes match on the exact verb and the decoded path, so the query string plays no part.
        const auto it = routes.constFind({request.verb, request.path});
        if (it != routes.constEnd())
            return *it;
        // The 501 body names the raw target, query included.
        return FakeCloudAnswer::withStatus(501,
                                           "{\"error\":\"not scripted: " + request.verb + ' ' + request.target + "\"}");
    }

    // Each connection gets its own buffer, shared with the lambda so it lives as long as the
    // connection; the lambda runs on the server thread, where the socket lives.
    void serve(QTcpSocket* socket, int index)
    {
        auto buffer = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer, index]() {
            buffer->append(socket->readAll());
            // Loops so that several requests arriving in one read are all answered, in order.
            for (;;) {
                FakeCloudRequest request;
                const int state = takeRequest(*buffer, request);
                if (state == 0)
                    return;
                // A malformed request gets a 400 with Connection: close and the connection ends;
                // the rest of the buffer is ignored.
                if (state < 0) {
                    socket->write(encodeAnswer(FakeCloudAnswer::withStatus(400), true));
                    socket->disconnectFromHost();
                    return;
                }
                request.connection = index;
                const FakeCloudAnswer answer = pick(request);
                // Only a literal 'close' value closes the connection after the reply; otherwise it
                // stays open for further requests.
                const bool close = request.header("connection").toLower() == "close";
                respond(socket, answer, close);
            }
        });
        // The socket deletes itself once it disconnects, whether the peer or this side closed it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    // silent writes nothing and leaves the socket open, drop aborts, reset aborts with zero
    // linger, and anything else writes the encoded response.
    static void respond(QTcpSocket* socket, const FakeCloudAnswer& answer, bool close)
    {
        if (answer.silent)
            return;
        // The answer is captured by value, so a delayed send still has it after the caller
        // returns.
        auto send = [socket, answer, close]() {
            if (answer.drop) {
                socket->abort();
                return;
            }
            if (answer.reset) {
                // No linger: closing sends a reset, not an orderly end.
                const linger now{1, 0};
                ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
                socket->abort();
                return;
            }
            socket->write(encodeAnswer(answer, close));
            if (close)
                socket->disconnectFromHost();
        };
        if (answer.delayMs > 0) {
            // A delayed answer is sent later from the server thread's event loop; the socket as
            // timer context and the QPointer check make it a no-op if the socket has gone.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(answer.delayMs, socket, [guard, send]() {
                if (guard)
                    send();
            });
        } else {
            send();
        }
    }
};

namespace {

// Accepts connections on the server thread, wraps each in a plain or TLS socket parented to the
// listener, and hands it to the onSocket callback.
class Listener : public QTcpServer
{
public:
    Listener(FakeCloudServer::Transport transport, const FakeCloudServer::Certificate& certificate,
             std::function<void(QTcpSocket*)> onSocket)
        : transport(transport), certificate(certificate), onSocket(std::move(onSocket))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        if (transport == FakeCloudServer::Transport::Http) {
            auto* socket = new QTcpSocket(this);
            // A descriptor that cannot be adopted is dropped before it is counted as a connection.
            if (!socket->setSocketDescriptor(descriptor)) {
                delete socket;
                return;
            }
            onSocket(socket);
            return;
        }
        auto* socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        // Made here, not up front: the plain server never loads the TLS library.
        socket->setLocalCertificate(QSslCertificate(certificate.certificatePem, QSsl::Pem));
        // The key is read as an elliptic-curve key, matching the ec key that makeCertificate asks
        // openssl to generate.
        socket->setPrivateKey(QSslKey(certificate.keyPem, QSsl::Ec, QSsl::Pem));
        socket->setPeerVerifyMode(QSslSocket::VerifyNone); // no client certificates
        // A client that refuses the certificate drops the connection during the handshake.
        connect(socket, QOverload<const QList<QSslError>&>::of(&QSslSocket::sslErrors), socket,
                [socket]() { socket->abort(); });
        // onSocket runs before startServerEncryption, so its readyRead handler is in place before
        // any decrypted data can arrive.
        onSocket(socket);
        socket->startServerEncryption();
    }

private:
    FakeCloudServer::Transport transport;
    FakeCloudServer::Certificate certificate;
    std::function<void(QTcpSocket*)> onSocket;
};

// run keeps the Listener on its own stack, so the listener and its sockets live and die on the
// server thread; ready tells start when port holds the bound port, or 0.
class ServerThread : public QThread
{
public:
    explicit ServerThread(FakeCloudServer::Impl* d) : d(d) {}
    QSemaphore ready;
    quint16 port = 0;

protected:
    void run() override
    {
        Listener listener(d->transport, d->certificate, [this](QTcpSocket* socket) {
            int index = 0;
            {
                QMutexLocker lock(&d->mutex);
                // Connection numbers start at 1 and keep rising over the server's life; clear does
                // not reset them.
                index = ++d->connectionCount;
            }
            d->serve(socket, index);
        });
        // Port 0 asks the system for a free port on 127.0.0.1.
        if (listener.listen(QHostAddress::LocalHost, 0))
            port = listener.serverPort();
        // Released after port is written, so start reads the final value; it is also released on
        // failure, so start never blocks forever.
        ready.release();
        if (port == 0)
            return;
        // The event loop runs until stop calls quit; on return, the listener and any remaining
        // sockets are destroyed with the stack.
        exec();
    }

private:
    FakeCloudServer::Impl* d;
};

} // namespace

FakeCloudServer::FakeCloudServer(Transport transport, const Certificate& certificate) : d(std::make_unique<Impl>())
{
    d->transport = transport;
    d->certificate = certificate;
}

FakeCloudServer::~FakeCloudServer()
{
    stop();
}

quint16 FakeCloudServer::start()
{
    // Calling start again while running just returns the current port; TLS without a certificate
    // fails up front with 0.
    if (d->thread)
        return d->port;
    if (d->transport == Transport::Tls && d->certificate.isNull())
        return 0;
    auto* thread = new ServerThread(d.get());
    thread->start();
    // Blocks until the thread has bound its port or failed; on failure the thread is joined and
    // freed before 0 is returned.
    thread->ready.acquire();
    if (thread->port == 0) {
        thread->wait();
        delete thread;
        return 0;
    }
    d->thread = thread;
    d->port = thread->port;
    return d->port;
}

void FakeCloudServer::stop()
{
    if (!d->thread)
        return;
    // quit followed by wait stops the event loop and joins, so the listener is gone before the
    // thread object is deleted.
    d->thread->quit();
    d->thread->wait();
    delete d->thread;
    d->thread = nullptr;
    d->port = 0;
}

quint16 FakeCloudServer::port() const
{
    return d->port;
}

QString FakeCloudServer::hostPort() const
{
    // Before start or after stop, the port part is 0.
    return QStringLiteral("127.0.0.1:%1").arg(d->port);
}

void FakeCloudServer::enqueue(const FakeCloudAnswer& answer)
{
    QMutexLocker lock(&d->mutex);
    d->queue.push_back(answer);
}

void FakeCloudServer::setHandler(Handler handler)
{
    QMutexLocker lock(&d->mutex);
    d->handler = std::move(handler);
}

void FakeCloudServer::answer(const QByteArray& verb, const QString& path, const FakeCloudAnswer& answer)
{
    QMutexLocker lock(&d->mutex);
    d->routes.insert({verb, path}, answer);
}

QList<FakeCloudRequest> FakeCloudServer::requests() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests;
}

FakeCloudRequest FakeCloudServer::lastRequest() const
{
    QMutexLocker lock(&d->mutex);
    return d->requests.isEmpty() ? FakeCloudRequest() : d->requests.last();
}

int FakeCloudServer::connections() const
{
    QMutexLocker lock(&d->mutex);
    return d->connectionCount;
}

void FakeCloudServer::clear()
{
    // connectionCount is left untouched, so connection numbers keep rising after a clear.
    QMutexLocker lock(&d->mutex);
    d->queue.clear();
    d->handler = Handler();
    d->routes.clear();
    d->requests.clear();
}

FakeCloudServer::Certificate FakeCloudServer::makeCertificate(QString* error)
{
    // The temporary directory is removed when the function returns, so only the PEM bytes read
    // back survive.
    QTemporaryDir dir;
    const QString keyPath = dir.filePath("key.pem");
    const QString certPath = dir.filePath("cert.pem");
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                              "-keyout", keyPath, "-out", certPath, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                              "subjectAltName=IP:127.0.0.1"});
    // Waits up to 30 seconds; a missing openssl, a timeout or a non-zero exit all give an empty
    // certificate, with openssl's merged output in *error.
    const bool ran = openssl.waitForFinished(30000);
    Certificate certificate;
    if (!ran || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        if (error) {
            *error = QStringLiteral("openssl failed: %1 %2")
                         .arg(openssl.errorString(), QString::fromLocal8Bit(openssl.readAll()));
        }
        return certificate;
    }
    QFile key(keyPath);
    QFile cert(certPath);
    if (key.open(QIODevice::ReadOnly))
        certificate.keyPem = key.readAll();
    if (cert.open(QIODevice::ReadOnly))
        certificate.certificatePem = cert.readAll();
    // Files that exist but cannot be read also leave the certificate null.
    if (certificate.isNull() && error)
        *error = QStringLiteral("openssl wrote no certificate");
    return certificate;
}

bool FakeCloudServer::trustCertificate(const Certificate& certificate)
{
    // Changes the process-wide default configuration; a certificate that does not parse leaves the
    // configuration alone and returns false.
    const QSslCertificate cert(certificate.certificatePem, QSsl::Pem);
    if (cert.isNull())
        return false;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.addCaCertificate(cert);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return true;
}
