// The reachability check that starts every console command, with the machine's ICMP facility
// replaced by the test's: a device that does not answer the echo, and a machine that lets
// the program send no echo at all, which says nothing about the device.

#include "cmd/cmdlist.h"
#include "cmdprocess.h"
#include "discovery/pingchecker.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

using cmdprocess::FakeProcess;
using cmdprocess::Json;

namespace {

class SilentEcho : public IcmpEcho
{
public:
    int echo(quint32, const QByteArray&, int) override { return ETIMEDOUT; }
};

// Standard output of this process goes to a file while the guard lives: the commands write
// their lines straight to it.
class StdoutCapture
{
public:
    StdoutCapture()
    {
        QVERIFY(file.open());
        std::fflush(stdout);
        saved = ::dup(STDOUT_FILENO);
        QVERIFY(saved >= 0);
        QVERIFY(::dup2(file.handle(), STDOUT_FILENO) >= 0);
    }
    ~StdoutCapture() { restore(); }
    StdoutCapture(const StdoutCapture&) = delete;
    StdoutCapture& operator=(const StdoutCapture&) = delete;

    // What was written, line by line; standard output is the terminal's again.
    QStringList lines()
    {
        restore();
        file.seek(0);
        QString text = QString::fromUtf8(file.readAll());
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
    }

private:
    void restore()
    {
        if (saved < 0)
            return;
        std::fflush(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        saved = -1;
    }

    QTemporaryFile file;
    int saved = -1;
};

Json infoOnly()
{
    const Json info = Json::array({{{"tag", 1}, {"u16", 0x2037}}, {{"tag", 2}, {"u16", 60}}, {{"tag", 3}, {"u16", 0}}});
    return {{"replies", Json::array({{{"command", 1}, {"repeat", true}, {"body", info}}})}};
}

} // namespace

class TestCmdReachability : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void failedCheck_data();
    void failedCheck();
    void proxyNeedsNoFacility();
};

void TestCmdReachability::cleanup()
{
    PingChecker::setDefaultOpener(PingChecker::Opener());
}

void TestCmdReachability::failedCheck_data()
{
    QTest::addColumn<bool>("facility");
    QTest::addColumn<QString>("expected");
    QTest::newRow("device silent") << true << QStringLiteral("ККТ по адресу %1 не отвечает");
    QTest::newRow("no ICMP facility")
        << false
        << QStringLiteral("Не удалось проверить, отвечает ли ККТ по адресу %1: система не дает программе отправить "
                          "ping (ICMP). Чтобы работать без проверки, запустите команду с параметром --proxy");
}

void TestCmdReachability::failedCheck()
{
    QFETCH(bool, facility);
    QFETCH(QString, expected);
    PingChecker::setDefaultOpener(
        [facility] { return facility ? std::unique_ptr<IcmpEcho>(new SilentEcho) : std::unique_ptr<IcmpEcho>(); });
    FakeProcess fake;
    QVERIFY(fake.start(infoOnly()));
    CmdList command(fake.address(), QStringLiteral("1"), QString(), false);
    QSignalSpy finished(&command, &Cmd::finished);
    QStringList lines;
    {
        StdoutCapture out;
        QTimer::singleShot(0, &command, &Cmd::run);
        QVERIFY(finished.wait(10000));
        lines = out.lines();
    }
    QCOMPARE(lines, QStringList{expected.arg(fake.address())});
    QCOMPARE(finished.size(), 1);
    QVERIFY(fake.requests().isEmpty());
}

void TestCmdReachability::proxyNeedsNoFacility()
{
    // Through a proxy nothing is checked: the device is asked at once.
    PingChecker::setDefaultOpener([] { return std::unique_ptr<IcmpEcho>(); });
    FakeProcess fake;
    QVERIFY(fake.start(infoOnly()));
    CmdList command(fake.address(), QStringLiteral("1"), QString(), true);
    QSignalSpy finished(&command, &Cmd::finished);
    QStringList lines;
    {
        StdoutCapture out;
        QTimer::singleShot(0, &command, &Cmd::run);
        QVERIFY(finished.wait(60000));
        lines = out.lines();
    }
    QVERIFY2(!lines.isEmpty(), "nothing printed");
    QCOMPARE(lines.first(), QStringLiteral("Подключено к %1").arg(fake.address()));
    QCOMPARE(fake.requests(1).size(), 1);
}

VELMORA_TEST_GUILESS_MAIN(TestCmdReachability)
#include "tst_cmdreachability.moc"
