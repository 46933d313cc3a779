#include "fakecloudserver.h"
#include "testenv.h"

#include <QSslSocket>
#include <QTcpSocket>
#include <QtTest>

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
        if (socket.state() != QAbstractSocket::ConnectedState && socket.bytesAvailable() == 0)
            break;
        socket.waitForReadyRead(100);
        data += socket.readAll();
    }
    return replies;
}

} // namespace

class TestFakeCloudServer : public QObject
{
    Q_OBJECT

private slots:
    void recordsAndAnswersInOrder();
    void malformedAndDropped();
    void tls();
};

void TestFakeCloudServer::recordsAndAnswersInOrder()
{
    FakeCloudServer server;
    QVERIFY(server.start() != 0);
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
    QCOMPARE(seen[0].path, QString("/api/task/й/get_result"));
    QVERIFY(seen[0].hasQuery);
    QCOMPARE(seen[0].query, QString("expand=info"));
    QCOMPARE(seen[0].body, QByteArray("{}"));
    QCOMPARE(seen[0].header("ACCEPT"), QByteArray("application/json"));
    QCOMPARE(seen[0].headerNames().at(2), QByteArray("accept"));
    QVERIFY(!seen[1].hasQuery);
    QVERIFY(!seen[1].hasHeader("Authorization"));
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
    QVERIFY(exchange(dropped, "GET / HTTP/1.1\r\n\r\n", 1).isEmpty());
    QCOMPARE(server.requests().size(), 1);

    QTcpSocket bad;
    bad.connectToHost(QHostAddress::LocalHost, server.port());
    QVERIFY(bad.waitForConnected(5000));
    const QList<QByteArray> replies = exchange(bad, "NONSENSE\r\n\r\n", 1);
    QCOMPARE(replies.size(), 1);
    QVERIFY(replies[0].startsWith("HTTP/1.1 400 "));
    QCOMPARE(server.requests().size(), 1);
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

VELMORA_TEST_GUILESS_MAIN(TestFakeCloudServer)
#include "tst_fakecloudserver.moc"
