/*
 * Tests PingChecker, which takes an "address" or "address:port" text and sends one ICMP echo to
 * the IPv4 host part. ping() returns 0 on a reply and passes on the echo's error code as is. It
 * returns -1 for text it cannot use, and -2 (NoIcmp) when no echo facility can be opened. The
 * facility comes from an Opener that yields an IcmpEcho; FakeEcho writes every call into an
 * EchoLog shared by pointer, so tests see opens, closes and what was sent. A checker built with
 * true answers 0 without opening anything, and only loopbackAnswers uses the real facility.
 */
#include "discovery/pingchecker.h"
#include "testenv.h"

#include <QDir>
#include <QtTest>

#include <cerrno>

namespace {

// Stands in for the machine's ICMP sockets: records what a check asks for and answers with a
// scripted code.
struct EchoLog {
    // opened and closed count FakeEcho constructions and destructions. addresses lists every
    // echoed address in call order. payload and timeoutMs hold the last call's values, and result
    // is what echo() returns.
    int opened = 0;
    int closed = 0;
    QList<quint32> addresses;
    QByteArray payload;
    int timeoutMs = -1;
    int result = 0;
};

class FakeEcho : public IcmpEcho
{
public:
    // Holds a raw pointer, so the EchoLog must outlive every FakeEcho the opener makes; each test
    // keeps it on its own stack for the whole test.
    explicit FakeEcho(EchoLog* log) : log(log) { ++log->opened; }
    ~FakeEcho() override { ++log->closed; }
    int echo(quint32 address, const QByteArray& payload, int timeoutMs) override
    {
        log->addresses << address;
        log->payload = payload;
        log->timeoutMs = timeoutMs;
        return log->result;
    }

private:
    EchoLog* log;
};

PingChecker::Opener fakeOpener(EchoLog* log)
{
    // Each call of the opener makes a new FakeEcho, so log->opened counts the checks that got as
    // far as the facility.
    return [log] { return std::make_unique<FakeEcho>(log); };
}

int openDescriptors()
{
    // Counts the process's open descriptors through /proc/self/fd, a Linux-only path; comparing
    // counts before and after shows whether checks leak sockets.
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size();
}

} // namespace

class TestPingChecker : public QObject
{
    Q_OBJECT

private slots:
    void disabledSendsNothing_data();
    void disabledSendsNothing();
    void notAnIpv4Address_data();
    void notAnIpv4Address();
    void echoGoesToTheHostPart();
    void failedEchoKeepsItsCode();
    void noIcmpFacility();
    void defaultOpener();
    void loopbackAnswers();
};

void TestPingChecker::disabledSendsNothing_data()
{
    QTest::addColumn<QString>("address");
    // Disabled checkers return 0 even for texts an enabled one rejects with -1, so the disabled
    // test comes before any parsing.
    QTest::newRow("empty") << QString();
    QTest::newRow("name") << QStringLiteral("register.example");
    QTest::newRow("address") << QStringLiteral("10.0.0.5:8080");
    QTest::newRow("broadcast") << QStringLiteral("255.255.255.255");
}

void TestPingChecker::disabledSendsNothing()
{
    QFETCH(QString, address);
    EchoLog log;
    // A nonzero scripted result means any echo that did run would show up in the return value, not
    // only in log.opened.
    log.result = ETIMEDOUT;
    PingChecker checker(true, fakeOpener(&log));
    QCOMPARE(checker.ping(address, 1000), 0);
    QCOMPARE(log.opened, 0);
}

void TestPingChecker::notAnIpv4Address_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << QString();
    QTest::newRow("localhost") << QStringLiteral("localhost");
    QTest::newRow("host name with port") << QStringLiteral("register.lan:8080");
    // The broadcast address is rejected even though it parses as four valid octets.
    QTest::newRow("all bits set") << QStringLiteral("255.255.255.255");
    QTest::newRow("octet too large") << QStringLiteral("300.1.1.1");
    QTest::newRow("five parts") << QStringLiteral("1.2.3.4.5");
    QTest::newRow("ipv6") << QStringLiteral("[::1]");
    QTest::newRow("bad port") << QStringLiteral("10.0.0.5:port");
    QTest::newRow("encoded nul") << QStringLiteral("127.0.0.1%00.example");
}

void TestPingChecker::notAnIpv4Address()
{
    QFETCH(QString, address);
    EchoLog log;
    PingChecker checker(false, fakeOpener(&log));
    // Rejection happens before the opener is called, so no facility is opened for bad text.
    QCOMPARE(checker.ping(address, 1000), -1);
    QCOMPARE(log.opened, 0);
}

void TestPingChecker::echoGoesToTheHostPart()
{
    EchoLog log;
    PingChecker checker(false, fakeOpener(&log));
    QCOMPARE(checker.ping(QStringLiteral("10.0.0.5:8080"), 1000), 0);
    QCOMPARE(checker.ping(QStringLiteral("192.168.1.7"), 250), 0);
    QCOMPARE(log.addresses, (QList<quint32>{0x0A000005u, 0xC0A80107u}));
    // Every echo carries 32 bytes of 0xAD. The timeout is passed through unchanged; 250 is the
    // last call's value.
    QCOMPARE(log.payload, QByteArray(32, char(0xAD)));
    QCOMPARE(log.timeoutMs, 250);
    // One facility per check, closed again before ping() returns.
    QCOMPARE(log.opened, 2);
    QCOMPARE(log.closed, 2);
}

void TestPingChecker::failedEchoKeepsItsCode()
{
    EchoLog log;
    log.result = ETIMEDOUT;
    PingChecker checker(false, fakeOpener(&log));
    // ping() returns the echo's own error code unchanged, here one of two different ones from the
    // same checker.
    QCOMPARE(checker.ping(QStringLiteral("10.0.0.99"), 1000), ETIMEDOUT);
    log.result = EHOSTUNREACH;
    QCOMPARE(checker.ping(QStringLiteral("10.0.0.99"), 1000), EHOSTUNREACH);
}

void TestPingChecker::noIcmpFacility()
{
    PingChecker checker(false, [] { return std::unique_ptr<IcmpEcho>(); });
    // An opener that yields no facility makes ping() return -2 for an address that is otherwise
    // valid.
    QCOMPARE(checker.ping(QStringLiteral("127.0.0.1"), 1000), -2);
}

void TestPingChecker::defaultOpener()
{
    // A checker built without a facility of its own takes the one put behind every check,
    // as the programs' checks do; a disabled one still opens nothing.
    EchoLog log;
    log.result = ETIMEDOUT;
    // The default is read when a checker is constructed. Resetting it on the next line before any
    // ping does not change which facility checker uses, so its ping still reaches the fake and
    // returns ETIMEDOUT.
    PingChecker::setDefaultOpener(fakeOpener(&log));
    PingChecker checker(false);
    PingChecker disabled(true);
    PingChecker::setDefaultOpener(PingChecker::Opener());
    QCOMPARE(checker.ping(QStringLiteral("10.0.0.5"), 1000), ETIMEDOUT);
    QCOMPARE(disabled.ping(QStringLiteral("10.0.0.5"), 1000), 0);
    // Only the enabled checker opened the fake; the disabled one returned 0 without touching it.
    QCOMPARE(log.opened, 1);
    PingChecker::setDefaultOpener([] { return std::unique_ptr<IcmpEcho>(); });
    PingChecker none(false);
    PingChecker::setDefaultOpener(PingChecker::Opener());
    QCOMPARE(none.ping(QStringLiteral("10.0.0.5"), 1000), int(PingChecker::NoIcmp));
}

void TestPingChecker::loopbackAnswers()
{
    PingChecker checker(false);
    const int before = openDescriptors();
    const int first = checker.ping(QStringLiteral("127.0.0.1"), 1000);
    // -2 means neither ICMP socket kind could be opened here, so the test is skipped, not failed.
    if (first == -2)
        QSKIP("this machine lets the test open neither an ICMP datagram socket "
              "(net.ipv4.ping_group_range) nor a raw one (CAP_NET_RAW)");
    QCOMPARE(first, 0);
    QCOMPARE(checker.ping(QStringLiteral("127.0.0.1:8080"), 1000), 0);
    for (int i = 0; i < 20; ++i)
        QCOMPARE(checker.ping(QStringLiteral("127.0.0.1"), 1000), 0);
    // After 22 real checks the descriptor count is back to its starting value, so each check
    // closed its socket.
    QCOMPARE(openDescriptors(), before);
}

VELMORA_TEST_GUILESS_MAIN(TestPingChecker)
#include "tst_pingchecker.moc"
