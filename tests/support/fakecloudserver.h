#pragma once

// An in-process stand-in for the maker's cloud service: a real HTTP/1.1 server on
// 127.0.0.1 (ephemeral port), plain or over TLS, running its own event loop in its own
// thread, so the client under test runs on the test's main thread exactly as in the program.
//
// It reads whole requests (request line, headers, a Content-Length body; persistent
// connections), records every one of them (verb, path, query, headers in the order sent,
// body) and answers from the test's script:
//   1. the FIFO of next answers (enqueue),
//   2. the handler (setHandler),
//   3. standing answers by verb and path (answer),
//   4. otherwise 501 with a JSON "error" naming the unscripted request.
//
// The TLS variant serves a certificate made for this test run by the openssl program
// (makeCertificate). A test trusts it by adding it to the CA certificates of the default
// TLS configuration (trustCertificate); certificate checks stay on, so a server with
// another throw-away certificate is refused by the client.
//
// The HTTP code here is the fake's own; it shares nothing with the client under test.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

struct FakeCloudRequest {
    QByteArray verb;
    QByteArray target;                            // request target as sent
    QString path;                                 // percent-decoded path
    QString query;                                // text after "?", empty when none
    bool hasQuery = false;                        // the target had a "?"
    QList<QPair<QByteArray, QByteArray>> headers; // names as sent, in order
    QByteArray body;
    int connection = 0; // 1-based index of the connection

    // Case-insensitive header lookup; empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    // Every header name as sent.
    QList<QByteArray> headerNames() const;
};

struct FakeCloudAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json"; // empty: no Content-Type header
    QList<QPair<QByteArray, QByteArray>> headers;
    bool drop = false;   // close the connection instead of answering
    bool reset = false;  // reset the connection (TCP RST) instead of answering
    bool silent = false; // never answer (the connection stays open)
    int delayMs = 0;     // wait this long before answering

    static FakeCloudAnswer ok(const QByteArray& body = QByteArray());
    static FakeCloudAnswer withStatus(int status, const QByteArray& body = QByteArray());

    // What reaches the client when the service's own answer is lost on the way: the
    // connection closed or reset before it, or a gateway in front of the service that gave up
    // waiting and answers for it with a page of its own.
    enum class Loss { Closed, Reset, BadGateway, GatewayTimeout };
    static FakeCloudAnswer lost(Loss how);
};

class FakeCloudServer
{
public:
    enum class Transport { Http, Tls };

    // A self-signed certificate for 127.0.0.1 (subject alternative name IP:127.0.0.1) and
    // its private key, both PEM, made by the openssl program. Empty on failure, with the
    // reason in *error.
    struct Certificate {
        QByteArray certificatePem;
        QByteArray keyPem;
        bool isNull() const { return certificatePem.isEmpty() || keyPem.isEmpty(); }
    };
    static Certificate makeCertificate(QString* error = nullptr);
    // Adds the certificate to the CA certificates of QSslConfiguration's default
    // configuration, which every later request of this process uses.
    static bool trustCertificate(const Certificate& certificate);

    explicit FakeCloudServer(Transport transport = Transport::Http, const Certificate& certificate = Certificate());
    ~FakeCloudServer(); // stops and joins
    FakeCloudServer(const FakeCloudServer&) = delete;
    FakeCloudServer& operator=(const FakeCloudServer&) = delete;

    quint16 start(); // listens on 127.0.0.1:0; the port, 0 on failure
    void stop();
    quint16 port() const;
    QString hostPort() const; // "127.0.0.1:<port>"

    void enqueue(const FakeCloudAnswer& answer);
    using Handler = std::function<FakeCloudAnswer(const FakeCloudRequest&)>;
    void setHandler(Handler handler); // runs on the server thread
    void answer(const QByteArray& verb, const QString& path, const FakeCloudAnswer& answer);

    QList<FakeCloudRequest> requests() const; // thread-safe snapshot
    FakeCloudRequest lastRequest() const;     // empty when none
    int connections() const;                  // connections accepted so far
    void clear();                             // forget requests and scripts

    struct Impl; // the server thread's side

private:
    std::unique_ptr<Impl> d;
};
