/*
 * Exercises the fake cloud server and service over real sockets. Three helpers speak raw HTTP:
 * exchange splits replies by Content-Length, call makes one request on a connection of its own,
 * and endWithoutAnswer uses a plain POSIX socket to tell an orderly close from a reset. The tests
 * cover pipelined and split requests and how they are recorded, dropped and malformed requests,
 * lost answers, TLS trust, and the service's task and account state.
 */
#include "fakecloudserver.h"
#include "fakecloudservice.h"
#include "testenv.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sends raw bytes and reads until `answers` whole replies (by Content-Length) have come, or
// the connection closes.
QList<QByteArray> exchange(QTcpSocket& socket, const QByteArray& bytes, int answers)
{
    socket.write(bytes);
    QByteArray data;
    QList<QByteArray> replies;
    QElapsedTimer clock;
    clock.start();
    // Loops until enough replies have arrived or 5 s have passed. A complete head with its body is
    // cut off before reading more, so pipelined replies separate without waiting.
    while (replies.size() < answers && clock.elapsed() < 5000) {
        const int end = data.indexOf("\r\n\r\n");
        if (end >= 0) {
            const QList<QByteArray> lines = data.left(end).split('\n');
            int length = 0;
            for (const QByteArray& line : lines) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            }
            if (data.size() >= end + 4 + length) {
                replies << data.left(end + 4 + length);
                data.remove(0, end + 4 + length);
                continue;
            }
        }
        // Stops once the peer has closed and nothing is left to read, so a dropped connection
        // returns what was collected so far.
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        socket.waitForReadyRead(100);
        data += socket.readAll();
    }
    return replies;
}

// One request with a body on a connection of its own; the reply's status and body.
QPair<int, QByteArray> call(quint16 port, const QByteArray& verb, const QByteArray& path, const QByteArray& body,
                            const QByteArray& authorization = QByteArray())
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return {0, QByteArray()};
    QByteArray request =
        verb + ' ' + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (!authorization.isEmpty())
        request += "Authorization: " + authorization + "\r\n";
    const QList<QByteArray> replies = exchange(socket, request + "\r\n" + body, 1);
    if (replies.isEmpty())
        return {0, QByteArray()};
    const QByteArray& reply = replies.first();
    // The status is the three characters after "HTTP/1.1 ", at offsets 9 to 11; the body is
    // everything after the blank line.
    return {reply.mid(9, 3).toInt(), reply.mid(reply.indexOf("\r\n\r\n") + 4)};
}

// Sends `request` on a connection of its own and tells how the server ended it without an
// answer: 0 for an orderly close, ECONNRESET for a reset; -1 when it answered, or nothing came
// within 5 s.
int endWithoutAnswer(quint16 port, const QByteArray& request)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // SO_RCVTIMEO bounds recv at 5 s; a timeout or any received byte leaves the result at -1.
    const timeval wait{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    int result = -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && ::send(fd, request.constData(), size_t(request.size()), MSG_NOSIGNAL) == request.size()) {
        char byte = 0;
        const ssize_t n = ::recv(fd, &byte, 1, 0);
        // recv returning 0 means the peer closed in order; a reset shows as -1 with errno
        // ECONNRESET.
        if (n == 0)
            result = 0;
        else if (n < 0 && errno == ECONNRESET)
            result = ECONNRESET;
    }
    ::close(fd);
    return result;
}

} // namespace

class TestFakeCloudServer : public QObject
{
    Q_OBJECT

private slots:
    void recordsAndAnswersInOrder();
    void malformedAndDropped();
    void lostAnswers();
    void tls();
    void serviceKeepsTasksAndAccounts();
};

void TestFakeCloudServer::recordsAndAnswersInOrder()
{
    FakeCloudServer server;
    QVERIFY(server.start() != 0);
    // The queued answer serves the PATCH, the route serves the GET, and the DELETE, matched by
    // neither, gets 501.
    server.answer("GET", "/api/kkt", FakeCloudAnswer::ok("[1]"));
    server.enqueue(FakeCloudAnswer::withStatus(401, "{}"));

    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(socket.waitForConnected(5000));
    const QByteArray first = "PATCH /api/task/%D0%B9/get_result?expand=info HTTP/1.1\r\n"
                             "Host: x\r\nContent-Type: application/json\r\naccept: application/json\r\n"
                             "Content-Length: 2\r\n\r\n{}";
    const QByteArray second = "GET /api/kkt HTTP/1.1\r\nHost: x\r\n\r\n";
    const QByteArray third = "DELETE /api/other HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    // Three requests on one connection, the first split in two pieces.
    socket.write(first.left(20));
    socket.flush();
    const QList<QByteArray> replies = exchange(socket, first.mid(20) + second + third, 3);
    QCOMPARE(replies.size(), 3);
    QVERIFY(replies[0].startsWith("HTTP/1.1 401 "));
    QVERIFY(replies[1].startsWith("HTTP/1.1 200 "));
    QVERIFY(replies[1].endsWith("\r\n\r\n[1]"));
    QVERIFY(replies[2].startsWith("HTTP/1.1 501 "));
    QVERIFY(replies[2].contains("not scripted: DELETE /api/other"));

    const QList<FakeCloudRequest> seen = server.requests();
    QCOMPARE(seen.size(), 3);
    QCOMPARE(seen[0].verb, QByteArray("PATCH"));
    // The path is expected percent-decoded as UTF-8 and split from its query.
    QCOMPARE(seen[0].path, QString("/api/task/й/get_result"));
    QVERIFY(seen[0].hasQuery);
    QCOMPARE(seen[0].query, QString("expand=info"));
    QCOMPARE(seen[0].body, QByteArray("{}"));
    // Header lookup ignores case, while headerNames keeps each name as sent; index 2 is the third
    // header line, "accept".
    QCOMPARE(seen[0].header("ACCEPT"), QByteArray("application/json"));
    QCOMPARE(seen[0].headerNames().at(2), QByteArray("accept"));
    QVERIFY(!seen[1].hasQuery);
    QVERIFY(!seen[1].hasHeader("Authorization"));
    // All three requests share connection number 1, and the server saw only one connection.
    QCOMPARE(seen[2].connection, 1);
    QCOMPARE(server.connections(), 1);
}

void TestFakeCloudServer::malformedAndDropped()
{
    FakeCloudServer server;
    QVERIFY(server.start() != 0);
    FakeCloudAnswer drop;
    drop.drop = true;
    server.setHandler([drop](const FakeCloudRequest&) { return drop; });

    QTcpSocket dropped;
    dropped.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(dropped.waitForConnected(5000));
    // A dropped request gets no reply but is still recorded.
    QVERIFY(exchange(dropped, "GET / HTTP/1.1\r\n\r\n", 1).isEmpty());
    QCOMPARE(server.requests().size(), 1);

    QTcpSocket bad;
    bad.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(bad.waitForConnected(5000));
    const QList<QByteArray> replies = exchange(bad, "NONSENSE\r\n\r\n", 1);
    QCOMPARE(replies.size(), 1);
    QVERIFY(replies[0].startsWith("HTTP/1.1 400 "));
    // The malformed request line is answered with 400 and not recorded, so the count stays at 1.
    QCOMPARE(server.requests().size(), 1);
}

void TestFakeCloudServer::lostAnswers()
{
    using Loss = FakeCloudAnswer::Loss;
    FakeCloudServer server;
    const quint16 port = server.start();
    QVERIFY(port != 0);
    const QByteArray get = "GET /api/kkt HTTP/1.1\r\nHost: x\r\n\r\n";
    server.enqueue(FakeCloudAnswer::lost(Loss::Closed));
    // Each queued loss applies to one request: Closed ends it with 0, Reset with ECONNRESET, and
    // both requests are recorded.
    QCOMPARE(endWithoutAnswer(port, get), 0);
    server.enqueue(FakeCloudAnswer::lost(Loss::Reset));
    QCOMPARE(endWithoutAnswer(port, get), ECONNRESET);
    QCOMPARE(server.requests().size(), 2);

    // The service carries a creating request out whatever stands in for its answer, once.
    FakeCloudService service;
    server.setHandler(service.handler());
    const QByteArray task = R"({"task_type":"raw_registration","body":"AAE="})";
    // The lost answer replaces only the service's reply; the task is still created, and the next
    // add_task gets the following id.
    service.loseNext(1, FakeCloudAnswer::lost(Loss::GatewayTimeout));
    const auto timedOut = call(port, "PATCH", "/api/kkt/42/add_task", task);
    QCOMPARE(timedOut.first, 504);
    QVERIFY(timedOut.second.startsWith("<html>"));
    QCOMPARE(service.tasks().size(), 1);
    QCOMPARE(call(port, "PATCH", "/api/kkt/42/add_task", task), qMakePair(200, QByteArray("4294967302")));
    service.loseNext(1, FakeCloudAnswer::lost(Loss::BadGateway));
    // A 502 still creates the account, and so does the closed connection below, as logins() shows
    // afterwards.
    QCOMPARE(call(port, "POST", "/api/account", R"({"email":"","login":"ivan","password":"p"})").first, 502);
    QCOMPARE(service.logins(), QStringList{"ivan"});
    service.loseNext(1, FakeCloudAnswer::lost(Loss::Closed));
    // Content-Length 42 is the byte length of the JSON body that follows.
    QCOMPARE(endWithoutAnswer(port, "POST /api/account HTTP/1.1\r\nContent-Length: 42\r\n\r\n"
                                    R"({"email":"","login":"petr","password":"p"})"),
             0);
    QCOMPARE(service.logins(), (QStringList{"ivan", "petr"}));
}

void TestFakeCloudServer::tls()
{
    QString error;
    const FakeCloudServer::Certificate certificate = FakeCloudServer::makeCertificate(&error);
    QVERIFY2(!certificate.isNull(), qPrintable(error));
    FakeCloudServer server(FakeCloudServer::Transport::Tls, certificate);
    QVERIFY(server.start() != 0);
    server.enqueue(FakeCloudAnswer::ok("{\"ok\":true}"));

    // Refused while the certificate is unknown ...
    QSslSocket stranger;
    // A default QSslSocket verifies the peer, so the handshake against the self-made certificate
    // fails.
    stranger.connectToHostEncrypted("127.0.0.1", server.port());
    QVERIFY(!stranger.waitForEncrypted(5000));
    QVERIFY(!stranger.sslHandshakeErrors().isEmpty());

    // ... accepted once trusted, with every check on.
    QVERIFY(FakeCloudServer::trustCertificate(certificate));
    QSslSocket socket;
    socket.connectToHostEncrypted("127.0.0.1", server.port());
    QVERIFY2(socket.waitForEncrypted(5000), qPrintable(socket.errorString()));
    const QList<QByteArray> replies = exchange(socket, "GET /api/x HTTP/1.1\r\nHost: a\r\n\r\n", 1);
    QCOMPARE(replies.size(), 1);
    QVERIFY(replies[0].endsWith("{\"ok\":true}"));
    QCOMPARE(server.lastRequest().path, QString("/api/x"));
}

void TestFakeCloudServer::serviceKeepsTasksAndAccounts()
{
    FakeCloudService service;
    FakeCloudServer server;
    QVERIFY(server.start() != 0);
    server.setHandler(service.handler());
    const quint16 port = server.port();

    // A task, listed under its device only, by state.
    QCOMPARE(call(port, "PATCH", "/api/kkt/42/add_task", R"({"task_type":"raw_registration","body":"AAE="})"),
             qMakePair(200, QByteArray("4294967301")));
    // An empty task_state list returns every task of device 42; a state filter with no match, or
    // another device, gives [].
    auto list = call(port, "PATCH", "/api/kkt/42/get_tasks", R"({"task_state":[]})");
    QCOMPARE(list.first, 200);
    QVERIFY(list.second.startsWith("[{\"createdTs\":\""));
    QVERIFY(list.second.contains(R"("id":4294967301,)"));
    QVERIFY(list.second.contains(R"("taskState":"ready","taskType":"raw_registration"})"));
    // createdTs must be a UTC timestamp with six fraction digits.
    const QRegularExpression time("\"createdTs\":\"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{6}Z\"");
    QVERIFY(time.match(QString::fromUtf8(list.second)).hasMatch());
    QCOMPARE(call(port, "PATCH", "/api/kkt/42/get_tasks", R"({"task_state":["completed"]})").second, QByteArray("[]"));
    QCOMPARE(call(port, "PATCH", "/api/kkt/43/get_tasks", R"({"task_state":[]})").second, QByteArray("[]"));

    // A slow cloud that stores the task when it answers: the answer comes late, and the task
    // is listed only from then on.
    service.slowNext(1, 600, true);
    QElapsedTimer clock;
    clock.start();
    QTcpSocket slow;
    slow.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(slow.waitForConnected(5000));
    const QByteArray add = R"({"task_type":"raw_registration","body":"AAI="})";
    slow.write("PATCH /api/kkt/42/add_task HTTP/1.1\r\nHost: x\r\nContent-Length: " + QByteArray::number(add.size())
               + "\r\n\r\n" + add);
    // The service counts the task before answering, while get_tasks does not list it yet; the late
    // reply is then read on the same socket.
    QTRY_COMPARE(service.tasks().size(), 2);
    QVERIFY(!call(port, "PATCH", "/api/kkt/42/get_tasks", "{}").second.contains("4294967302"));
    const QList<QByteArray> late = exchange(slow, QByteArray(), 1);
    QCOMPARE(late.size(), 1);
    QVERIFY(late.first().endsWith("\r\n\r\n4294967302"));
    // Checked against 550 ms, a margin below the 600 ms delay.
    QVERIFY(clock.elapsed() >= 550);
    QVERIFY(call(port, "PATCH", "/api/kkt/42/get_tasks", "{}").second.contains("4294967302"));

    // Accounts: a taken login is refused; the current account follows the credentials.
    QCOMPARE(call(port, "POST", "/api/account", R"({"email":"","login":"ivan","password":"p"})").first, 201);
    const auto taken = call(port, "POST", "/api/account", R"({"email":"","login":"ivan","password":"q"})");
    QCOMPARE(taken.first, 400);
    QCOMPARE(QString::fromUtf8(taken.second), QString(R"({"error":"Пользователь с таким логином уже существует"})"));
    QCOMPARE(service.logins(), QStringList{"ivan"});
    // Basic authorization carries login:password in Base64; the right password gives 200 and a
    // wrong one 401.
    QCOMPARE(call(port, "GET", "/api/account/current", QByteArray(), "Basic " + QByteArray("ivan:p").toBase64()).first,
             200);
    QCOMPARE(call(port, "GET", "/api/account/current", QByteArray(), "Basic " + QByteArray("ivan:q").toBase64()).first,
             401);
    // A route the service does not serve is answered with 501.
    QCOMPARE(call(port, "DELETE", "/api/kkt/42", QByteArray()).first, 501);
}

VELMORA_TEST_GUILESS_MAIN(TestFakeCloudServer)
#include "tst_fakecloudserver.moc"
