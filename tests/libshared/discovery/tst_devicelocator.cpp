/*
 * Tests the UDP device search in DeviceLocator against a FakeDiscoveryResponder on loopback.
 * init() gives each test a fresh responder, and routeTo() replaces the locator's process-wide
 * route function so probes go only to that responder's port. initTestCase, cleanup and
 * cleanupTestCase install an empty route instead. Each test sets a locator's public fields (port,
 * wait, limitMs, maxDevices, targetSerial) and calls run(), which returns only once the search is
 * over. It then checks the devices list, the finished signal and what the responder saw.
 * parseAnswer is tested on its own, datagram by datagram.
 */
#include "discovery/devicelocator.h"
#include "fakediscovery.h"
#include "testenv.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

using Info = DeviceLocator::DeviceInfo;
using Answer = FakeDiscoveryResponder;

namespace {

// Takes serial, ip, mac in the order of Info's members, while an answer datagram carries serial,
// MAC, IP; keep the two orders apart when adding rows.
Info info(const QByteArray& serial, const QByteArray& ip, const QByteArray& mac)
{
    return Info{serial, ip, mac};
}

} // namespace

class TestDeviceLocator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void parseAnswer_data();
    void parseAnswer();
    void collectsDistinctAnswers();
    void answersToEveryProbeCountOnce();
    void targetSerialEndsTheSearch();
    void nothingToProbe();
    void floodIsBounded();
    void entriesAreCapped();
    void systemRouteHasOnlyIpv4Broadcasts();

private:
    // A locator whose search stays on loopback: ephemeral local port, probes to the responder.
    void routeTo(const QList<quint16>& ports);

    // Owned by the test: created in init() and deleted in cleanup(), so every test function starts
    // with a responder that has no scripted answers and has counted no probes.
    FakeDiscoveryResponder* responder = nullptr;
};

void TestDeviceLocator::initTestCase()
{
    // Nothing in this test may reach the machine's real networks.
    DeviceLocator::setRouteFunction([](quint16) { return DeviceLocator::Route(); });
}

void TestDeviceLocator::cleanupTestCase()
{
    // Leaves the static route function empty once all tests are done, as cleanup() does after each
    // one.
    DeviceLocator::setRouteFunction([](quint16) { return DeviceLocator::Route(); });
}

void TestDeviceLocator::init()
{
    responder = new FakeDiscoveryResponder;
    // A start() result of 0 fails the test before any locator is built.
    QVERIFY(responder->start() != 0);
    routeTo({responder->port()});
}

void TestDeviceLocator::cleanup()
{
    delete responder;
    responder = nullptr;
    DeviceLocator::setRouteFunction([](quint16) { return DeviceLocator::Route(); });
}

// The lambda ignores the port it is given and captures the list by value. It builds one loopback
// probe per listed port, duplicates included, so {p, p} sends two probes to the same responder. An
// empty list yields a Route with no probes.
void TestDeviceLocator::routeTo(const QList<quint16>& ports)
{
    DeviceLocator::setRouteFunction([ports](quint16) {
        DeviceLocator::Route route;
        for (quint16 port : ports)
            route.probes.append({QHostAddress(QHostAddress::LocalHost), port});
        return route;
    });
}

void TestDeviceLocator::parseAnswer_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Info>("expected");

    // Shared by the rows whose parsed record is identical, so a parser change shows up in all of
    // them at once.
    const Info device = info("12345", "192.168.1.7", "AA:BB:CC:DD:EE:FF");
    // On the wire the fields are serial, MAC and IPv4 address, separated by single blanks and
    // ended by a line feed.
    QTest::newRow("well formed") << QByteArray("12345 AA:BB:CC:DD:EE:FF 192.168.1.7\n") << true << device;
    QTest::newRow("dashes, lower case") << QByteArray("7 aa-bb-cc-dd-ee-0f 10.0.0.1\n") << true
                                        << info("7", "10.0.0.1", "aa-bb-cc-dd-ee-0f");
    // The last field holds a one-digit, a two-digit and a three-digit octet, up to 255, with no
    // leading zero.
    QTest::newRow("octet bounds") << QByteArray("1 00:00:00:00:00:00 0.9.99.255\n") << true
                                  << info("1", "0.9.99.255", "00:00:00:00:00:00");
    // Whatever follows the line feed is neither required nor taken into the record.
    QTest::newRow("words after line feed")
        << QByteArray("12345 AA:BB:CC:DD:EE:FF 192.168.1.7\nextra words") << true << device;
    // The explicit length 41 keeps the zero byte and what follows it: 36 bytes of record, then the
    // zero, then four bytes of junk. Without the length, the literal would end at the zero.
    QTest::newRow("zero after line feed")
        << QByteArray("12345 AA:BB:CC:DD:EE:FF 192.168.1.7\n\0junk", 41) << true << device;

    // For rejected rows only the return value is compared; parseAnswer() reads the expected Info
    // only when the row is valid.
    QTest::newRow("leading zero") << QByteArray("12345 AA:BB:CC:DD:EE:FF 192.168.01.7\n") << false << Info();
    QTest::newRow("octet 256") << QByteArray("12345 AA:BB:CC:DD:EE:FF 192.168.1.256\n") << false << Info();
    QTest::newRow("no line feed") << QByteArray("12345 AA:BB:CC:DD:EE:FF 192.168.1.7") << false << Info();
    QTest::newRow("carriage return") << QByteArray("12345 AA:BB:CC:DD:EE:FF 192.168.1.7\r\n") << false << Info();
    // Length 37 places the zero byte after the MAC, before the blank and the address, so the
    // record is cut inside its own fields.
    QTest::newRow("zero before end") << QByteArray("12345 AA:BB:CC:DD:EE:FF\0 192.168.1.7\n", 37) << false << Info();
    QTest::newRow("letters in serial") << QByteArray("12A45 AA:BB:CC:DD:EE:FF 192.168.1.7\n") << false << Info();
    QTest::newRow("empty serial") << QByteArray(" AA:BB:CC:DD:EE:FF 192.168.1.7\n") << false << Info();
    QTest::newRow("short mac") << QByteArray("12345 AA:BB:CC:DD:EE 192.168.1.7\n") << false << Info();
    QTest::newRow("two blanks") << QByteArray("12345  AA:BB:CC:DD:EE:FF 192.168.1.7\n") << false << Info();
    QTest::newRow("leading blank") << QByteArray(" 12345 AA:BB:CC:DD:EE:FF 192.168.1.7\n") << false << Info();
    QTest::newRow("high bytes") << QByteArray("\xd9\xa1 AA:BB:CC:DD:EE:FF 192.168.1.7\n") << false << Info();
    // The locator's own probe datagram must not parse as an answer.
    QTest::newRow("own probe") << DeviceLocator::probe << false << Info();
    QTest::newRow("empty") << QByteArray() << false << Info();
}

void TestDeviceLocator::parseAnswer()
{
    QFETCH(QByteArray, datagram);
    QFETCH(bool, valid);
    QFETCH(Info, expected);
    Info parsed;
    // The fields are compared only for accepted rows; nothing is asserted about what a rejected
    // datagram leaves in parsed.
    QCOMPARE(DeviceLocator::parseAnswer(datagram, &parsed), valid);
    if (valid) {
        QCOMPARE(parsed.serial, expected.serial);
        QCOMPARE(parsed.ip, expected.ip);
        QCOMPARE(parsed.mac, expected.mac);
    }
}

void TestDeviceLocator::collectsDistinctAnswers()
{
    // Scripted answers: a duplicate of the first, garbage, the same serial at another IP, a serial
    // with a trailing blank that produces two blanks, and a second device. Only three entries
    // survive.
    responder->setAnswers({
        Answer::answer("12345", "AA:BB:CC:DD:EE:FF", "192.168.1.7"),
        QByteArray("garbage"),
        Answer::answer("12345", "AA:BB:CC:DD:EE:FF", "192.168.1.7"),
        // The same serial elsewhere is a further entry.
        Answer::answer("12345", "AA:BB:CC:DD:EE:FF", "192.168.2.7"),
        Answer::answer("12345 ", "AA:BB:CC:DD:EE:FF", "192.168.1.7"),
        Answer::answer("777", "01-02-03-04-05-06", "10.1.1.1"),
    });
    DeviceLocator locator;
    locator.port = 0;
    locator.wait = 300;
    // Pre-filled with an entry that no answer contains, to show that run() clears the list before
    // it searches.
    locator.devices = {info("stale", "1.1.1.1", "00:00:00:00:00:00")};
    QSignalSpy finished(&locator, &DeviceLocator::finished);
    locator.run();

    QCOMPARE(finished.count(), 1);
    // Exactly one probe was sent, and this text is its full content.
    QCOMPARE(responder->received(), QList<QByteArray>{QByteArray("Are You Velmora POS?\n")});
    // Entries keep the order in which they first arrived. The exact repeat and the malformed
    // answers leave no trace.
    QCOMPARE(locator.devices, (DeviceLocator::DeviceList{info("12345", "192.168.1.7", "AA:BB:CC:DD:EE:FF"),
                                                         info("12345", "192.168.2.7", "AA:BB:CC:DD:EE:FF"),
                                                         info("777", "10.1.1.1", "01-02-03-04-05-06")}));

    // A second search starts from an empty list.
    responder->setAnswers({});
    // With no answers scripted, this run shows the earlier results do not carry over and that
    // finished is emitted again.
    locator.run();
    QVERIFY(locator.devices.isEmpty());
    QCOMPARE(finished.count(), 2);
}

void TestDeviceLocator::answersToEveryProbeCountOnce()
{
    // The same device reached through two networks answers both probes.
    routeTo({responder->port(), responder->port()});
    responder->setAnswers({Answer::answer("12345", "AA:BB:CC:DD:EE:FF", "192.168.1.7")});
    DeviceLocator locator;
    locator.port = 0;
    locator.wait = 200;
    locator.run();
    QCOMPARE(responder->probes(), 2);
    QCOMPARE(locator.devices.size(), 1);
}

void TestDeviceLocator::targetSerialEndsTheSearch()
{
    // With a target set, only an answer whose serial equals it exactly is kept. "2222" shows that
    // a prefix match is not enough. That answer stops the search, so the list holds one entry and
    // the second probe is never sent.
    responder->setAnswers({Answer::answer("111", "AA:BB:CC:DD:EE:01", "10.0.0.1"),
                           Answer::answer("2222", "AA:BB:CC:DD:EE:02", "10.0.0.2"),
                           Answer::answer("222", "AA:BB:CC:DD:EE:03", "10.0.0.3"),
                           Answer::answer("333", "AA:BB:CC:DD:EE:04", "10.0.0.4")},
                          20);
    // A second probe target must not be reached once the target has answered.
    routeTo({responder->port(), responder->port()});
    DeviceLocator locator;
    locator.port = 0;
    locator.wait = 3000;
    locator.targetSerial = "222";
    QElapsedTimer clock;
    clock.start();
    locator.run();
    // The 2000 ms bound is well under the 3000 ms wait, so a search that ran out its full wait
    // would fail here.
    QVERIFY2(clock.elapsed() < 2000, "the target's answer must end the search at once");
    QCOMPARE(locator.devices, DeviceLocator::DeviceList{info("222", "10.0.0.3", "AA:BB:CC:DD:EE:03")});
    QCOMPARE(responder->probes(), 1);
}

void TestDeviceLocator::nothingToProbe()
{
    // An empty route: run() must return quickly, still emit finished once and send nothing.
    routeTo({});
    DeviceLocator locator;
    locator.port = 0;
    QSignalSpy finished(&locator, &DeviceLocator::finished);
    QElapsedTimer clock;
    clock.start();
    locator.run();
    QVERIFY(clock.elapsed() < 500);
    QCOMPARE(finished.count(), 1);
    QVERIFY(locator.devices.isEmpty());
    QCOMPARE(responder->probes(), 0);
}

void TestDeviceLocator::floodIsBounded()
{
    // Something on the network that never stops sending must not keep the search alive.
    responder->setFlood(QByteArray("noise"), 20);
    responder->setAnswers({Answer::answer("12345", "AA:BB:CC:DD:EE:FF", "192.168.1.7")});
    DeviceLocator locator;
    locator.port = 0;
    locator.wait = 300;
    // limitMs bounds the whole search while noise keeps arriving. The check allows up to 3000 ms,
    // and the genuine answer among the noise must still be collected.
    locator.limitMs = 800;
    QElapsedTimer clock;
    clock.start();
    locator.run();
    QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(locator.devices.size(), 1);
}

void TestDeviceLocator::entriesAreCapped()
{
    QList<QByteArray> answers;
    for (int i = 0; i < 10; ++i)
        answers << Answer::answer(QByteArray::number(1000 + i), "AA:BB:CC:DD:EE:FF", "10.0.0.1");
    responder->setAnswers(answers);
    DeviceLocator locator;
    locator.port = 0;
    locator.wait = 300;
    locator.maxDevices = 4;
    locator.run();
    QCOMPARE(locator.devices.size(), 4);
    // The cap keeps the earliest answers and drops the later ones.
    QCOMPARE(locator.devices.first().serial, QByteArray("1000"));
}

void TestDeviceLocator::systemRouteHasOnlyIpv4Broadcasts()
{
    // Only reads the interface list; nothing is sent.
    const DeviceLocator::Route route = DeviceLocator::systemRoute(8090);
    // Reads the real interface list. Every probe must target the given port on a non-loopback IPv4
    // address; with no suitable interface the probe list is empty and the loop checks nothing.
    QCOMPARE(route.localPort, quint16(8090));
    for (const auto& probe : route.probes) {
        QCOMPARE(probe.second, quint16(8090));
        QCOMPARE(probe.first.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY(!probe.first.isLoopback());
    }
}

VELMORA_TEST_GUILESS_MAIN(TestDeviceLocator)
#include "tst_devicelocator.moc"
