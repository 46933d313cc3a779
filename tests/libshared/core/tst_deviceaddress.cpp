/*
 * Feeds one table of address texts to two readers and checks every field of both results in each
 * row. readUrl gives a validity flag, whether only a host and port were present, a lowercased
 * host, and -1 when there is no port. splitWritten keeps the host's case, falls back to port 8080
 * and marks a port it will not take. The same text is also split as Latin-1 bytes, and that result
 * must match the text result field for field.
 */
#include "core/deviceaddress.h"
#include "testenv.h"

#include <QtTest>

// Both readings of one address side by side: where they part is where the programs that use
// them behave differently.
class TestDeviceAddress : public QObject
{
    Q_OBJECT
private slots:
    // The four columns after the text describe the readUrl result and the last three describe the
    // splitWritten result, so each row must give its values in that order.
    void readings_data()
    {
        QTest::addColumn<QString>("text");
        // readUrl
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("hostAndPortOnly");
        QTest::addColumn<QString>("urlHost");
        QTest::addColumn<int>("urlPort");
        // splitWritten
        QTest::addColumn<QString>("writtenHost");
        QTest::addColumn<int>("writtenPort");
        QTest::addColumn<bool>("portRefused");

        // With no port, readUrl reports -1 while splitWritten supplies 8080 without refusing
        // anything.
        QTest::newRow("host alone") << "192.168.1.20" << true << true << "192.168.1.20" << -1 << "192.168.1.20" << 8080
                                    << false;
        QTest::newRow("host and port") << "192.168.1.20:9100" << true << true << "192.168.1.20" << 9100
                                       << "192.168.1.20" << 9100 << false;
        QTest::newRow("name in capitals")
            << "Kassa.Local:9100" << true << true << "kassa.local" << 9100 << "Kassa.Local" << 9100 << false;
        QTest::newRow("empty") << "" << true << true << "" << -1 << "" << 8080 << false;
        QTest::newRow("port without host") << ":8080" << true << true << "" << 8080 << "" << 8080 << false;
        // A refused port leaves the whole text as the written host and the port at 8080, so
        // "host:" stays "host:".
        QTest::newRow("trailing colon") << "host:" << true << true << "host" << -1 << "host:" << 8080 << true;
        // Ports 0 to 1023 read fine as a URL but are refused when written; 1024 is the lowest port
        // splitWritten keeps.
        QTest::newRow("port 0") << "host:0" << true << true << "host" << 0 << "host:0" << 8080 << true;
        QTest::newRow("port 1023") << "host:1023" << true << true << "host" << 1023 << "host:1023" << 8080 << true;
        QTest::newRow("port 1024") << "host:1024" << true << true << "host" << 1024 << "host" << 1024 << false;
        QTest::newRow("port 65535") << "host:65535" << true << true << "host" << 65535 << "host" << 65535 << false;
        // 65536 is past the 16-bit range, so readUrl turns invalid with an empty host and the
        // written reading refuses it.
        QTest::newRow("port 65536") << "10.0.0.1:65536" << false << false << "" << -1 << "10.0.0.1:65536" << 8080
                                    << true;
        QTest::newRow("not a number") << "host:80a0" << false << false << "" << -1 << "host:80a0" << 8080 << true;
        // Here the two readings part: the written reading drops the blank and keeps host and 9100,
        // while readUrl rejects the text.
        QTest::newRow("blank before the port") << "host: 9100" << false << false << "" << -1 << "host" << 9100 << false;
        QTest::newRow("blank in the host")
            << "bad host:8080" << false << false << "" << -1 << "bad host" << 8080 << false;
        // Without brackets an IPv6 literal is not a URL; the written reading refuses "fe80::1" yet
        // takes the last group of "fe80::1:9000" as port 9000.
        QTest::newRow("IPv6 literal") << "fe80::1" << false << false << "" << -1 << "fe80::1" << 8080 << true;
        QTest::newRow("IPv6 literal and port")
            << "fe80::1:9000" << false << false << "" << -1 << "fe80::1" << 9000 << false;
        // Brackets make it a URL host, reported without them as "::1", while the written host
        // keeps them.
        QTest::newRow("IPv6 in brackets") << "[::1]:9000" << true << true << "::1" << 9000 << "[::1]" << 9000 << false;
        QTest::newRow("unclosed bracket") << "[::1" << false << false << "" << -1 << "[::1" << 8080 << true;
        // Text after the port still reads as a valid URL but not as host and port only; the
        // written reading refuses the port and keeps the whole text.
        QTest::newRow("path after the port")
            << "10.0.0.1:9100/x" << true << false << "10.0.0.1" << 9100 << "10.0.0.1:9100/x" << 8080 << true;
        // A query after a bare host is not a port, so nothing is refused and the whole text, query
        // included, stays the written host.
        QTest::newRow("query after the host")
            << "10.0.0.1?x" << true << false << "10.0.0.1" << -1 << "10.0.0.1?x" << 8080 << false;
    }
    void readings()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(bool, hostAndPortOnly);
        QFETCH(QString, urlHost);
        QFETCH(int, urlPort);
        QFETCH(QString, writtenHost);
        QFETCH(int, writtenPort);
        QFETCH(bool, portRefused);

        const DeviceAddress::Url url = DeviceAddress::readUrl(text);
        QCOMPARE(url.valid, valid);
        QCOMPARE(url.hostAndPortOnly, hostAndPortOnly);
        QCOMPARE(url.host, urlHost);
        QCOMPARE(url.port, urlPort);

        const DeviceAddress::Written<QString> written = DeviceAddress::splitWritten(text);
        QCOMPARE(written.host, writtenHost);
        // The cast lets the int column compare with the port field, whatever integer type it has.
        QCOMPARE(int(written.port), writtenPort);
        QCOMPARE(written.portRefused, portRefused);
        // The import tool's registry keeps addresses as bytes; they split alike.
        const DeviceAddress::Written<QByteArray> bytes = DeviceAddress::splitWritten(text.toLatin1());
        QCOMPARE(bytes.host, writtenHost.toLatin1());
        QCOMPARE(int(bytes.port), writtenPort);
        QCOMPARE(bytes.portRefused, portRefused);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestDeviceAddress)
#include "tst_deviceaddress.moc"
