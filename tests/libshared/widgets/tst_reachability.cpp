// The reachability step before a device query: the echo's answer, the skip setting, the
// notices and the time-out, with the echo and the message boxes answered by the test.

#include "scriptedecho.h"
#include "testenv.h"
#include "widgets/messagebox.h"
#include "widgets/reachability.h"

#include <QtTest>

#include <cerrno>

using reachability::Echo;
using reachability::Notice;

// Registered so the two enums can serve as QTest data columns and QFETCH targets.
Q_DECLARE_METATYPE(reachability::Echo)
Q_DECLARE_METATYPE(reachability::Notice)

class TestReachability : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void check_data();
    void check();
    void noIcmpFacility_data();
    void noIcmpFacility();
    void timeOut();
};

void TestReachability::init()
{
    // Each row starts with no recorded or queued message boxes and with the scripted echo
    // installed, so echo counts and boxes belong to that row alone.
    MessageBox::clear();
    scriptedecho::install();
}

void TestReachability::check_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("echo");
    QTest::addColumn<bool>("skip");
    QTest::addColumn<Notice>("notice");
    // How many echoes one answers() call sends for the row; check() is expected to send as many
    // again.
    QTest::addColumn<int>("echoes");
    QTest::addColumn<int>("icon"); // of the box; NoIcon: none shown
    QTest::addColumn<QString>("text");

    const QString address = QStringLiteral("127.0.0.1:8080");
    const int none = QMessageBox::NoIcon;
    QTest::newRow("answers") << address << 0 << false << Notice::NotAvailable << 1 << none << QString();
    // A non-zero echo code is a failed echo; with Notice::NotAvailable the box is a Warning saying
    // the device is not available.
    QTest::newRow("does not answer") << address << ETIMEDOUT << false << Notice::NotAvailable << 1
                                     << int(QMessageBox::Warning) << "ККТ по адресу 127.0.0.1:8080 не доступен";
    // The same failure with Notice::NotAnswering gives a Critical box and the other wording, so
    // the notice alone picks icon and text.
    QTest::newRow("does not answer, told as not answering")
        << address << EHOSTUNREACH << false << Notice::NotAnswering << 1 << int(QMessageBox::Critical)
        << "ККТ по адресу 127.0.0.1:8080 не отвечает";
    // Names are not resolved: nothing is sent and the device counts as not answering.
    QTest::newRow("host name") << "kassa.local" << 0 << false << Notice::NotAvailable << 0 << int(QMessageBox::Warning)
                               << "ККТ по адресу kassa.local не доступен";
    // An empty address sends nothing and fails; the text keeps two spaces where the address would
    // stand.
    QTest::newRow("no address") << QString() << 0 << false << Notice::NotAvailable << 0 << int(QMessageBox::Warning)
                                << "ККТ по адресу  не доступен";
    // The skip setting lets every address through without an echo.
    QTest::newRow("skipped, would not answer")
        << address << ETIMEDOUT << true << Notice::NotAvailable << 0 << none << QString();
    // Skip lets even a host name through, under either notice.
    QTest::newRow("skipped, host name") << "kassa.local" << 0 << true << Notice::NotAnswering << 0 << none << QString();
}

void TestReachability::check()
{
    QFETCH(QString, address);
    QFETCH(int, echo);
    QFETCH(bool, skip);
    QFETCH(Notice, notice);
    QFETCH(int, echoes);
    QFETCH(int, icon);
    QFETCH(QString, text);
    // A row is expected to pass exactly when it shows no box, so the icon column also holds the
    // expected result.
    const bool answered = icon == QMessageBox::NoIcon;
    const Echo sent = skip ? Echo::Skip : Echo::Send;

    scriptedecho::answer().code = echo;
    // answers() gives the result without showing a box, unlike check().
    QCOMPARE(reachability::answers(address, sent), answered);
    QCOMPARE(scriptedecho::answer().echoes.load(), echoes);
    QVERIFY(MessageBox::shown().isEmpty());

    // check() shows a modal box on failure, so its Ok answer is queued before the call.
    if (!answered)
        MessageBox::answerNext(QMessageBox::Ok);
    QCOMPARE(reachability::check(nullptr, QStringLiteral("Загрузка из ККТ"), address, sent, notice), answered);
    // The echo counter is not reset between the two calls, so check() sending as many echoes
    // doubles it: 1 becomes 2, 0 stays 0.
    QCOMPARE(scriptedecho::answer().echoes.load(), 2 * echoes);
    if (answered) {
        QVERIFY(MessageBox::shown().isEmpty());
        return;
    }
    QCOMPARE(MessageBox::shown().size(), 1);
    const MessageBox::Shown box = MessageBox::lastShown();
    QCOMPARE(int(box.icon), icon);
    QCOMPARE(box.title, QStringLiteral("Загрузка из ККТ"));
    QCOMPARE(box.text, text);
    QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    // text() gives the box's wording without showing anything; it must match what check() showed.
    QCOMPARE(reachability::text(notice, address), text);
}

void TestReachability::noIcmpFacility_data()
{
    QTest::addColumn<Echo>("echo");
    QTest::addColumn<Notice>("notice");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("text");
    // Every row's text starts with this sentence; only the advice after it differs with the echo
    // mode.
    const QString notChecked = QStringLiteral("Не удалось проверить, отвечает ли ККТ по адресу 127.0.0.1:8080: система "
                                              "не дает программе отправить ping (ICMP). ");
    // Nothing in the program skips these checks: the way on is the system's permission.
    const QString system =
        notChecked + QStringLiteral("Разрешите программе ping в системе (net.ipv4.ping_group_range)");
    // With Echo::Send the notice still picks the icon, but both notices get the same advice.
    QTest::newRow("not available") << Echo::Send << Notice::NotAvailable << int(QMessageBox::Warning) << system;
    QTest::newRow("not answering") << Echo::Send << Notice::NotAnswering << int(QMessageBox::Critical) << system;
    // The service utility's setting would skip this one.
    QTest::newRow("skippable")
        << Echo::SendSkippable << Notice::NotAvailable << int(QMessageBox::Warning)
        << notChecked
               + QStringLiteral("Чтобы работать без проверки, включите «Работать без ping» в настройках (кнопка "
                                "«Настройки» главного окна)");
}

void TestReachability::noIcmpFacility()
{
    // The machine lets the program send no echo: that says nothing of the device.
    QFETCH(Echo, echo);
    QFETCH(Notice, notice);
    QFETCH(int, icon);
    QFETCH(QString, text);
    // noFacility makes the scripted echo report that the system lets no echo be sent at all.
    scriptedecho::answer().noFacility = true;
    const QString address = QStringLiteral("127.0.0.1:8080");
    // ping() returns PingChecker's code rather than a bool, so this case can be told apart from a
    // device that does not answer.
    QCOMPARE(reachability::ping(address, echo), int(PingChecker::NoIcmp));
    QVERIFY(!reachability::answers(address, echo));
    MessageBox::answerNext(QMessageBox::Ok);
    QVERIFY(!reachability::check(nullptr, QStringLiteral("Загрузка из ККТ"), address, echo, notice));
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(int(MessageBox::lastShown().icon), icon);
    QCOMPARE(MessageBox::lastShown().text, text);
    // This overload of text() takes the ping result and the echo mode, which pick the advice
    // sentence.
    QCOMPARE(reachability::text(notice, address, PingChecker::NoIcmp, echo), text);
    // None of the calls above sent an echo.
    QCOMPARE(scriptedecho::answer().echoes.load(), 0);
    // Skipped, nothing is needed of the machine.
    QVERIFY(reachability::check(nullptr, QString(), address, Echo::Skip, notice));
}

void TestReachability::timeOut()
{
    const QString address = QStringLiteral("127.0.0.1");
    // Without a timeout argument the echo waits 1000 ms, in check() as in answers(); the third
    // argument of answers() overrides it, here with 2000.
    QVERIFY(reachability::check(nullptr, QString(), address, Echo::Send));
    QCOMPARE(scriptedecho::answer().timeoutMs.load(), 1000);
    QVERIFY(reachability::answers(address, Echo::Send));
    QCOMPARE(scriptedecho::answer().timeoutMs.load(), 1000);
    QVERIFY(reachability::answers(address, Echo::Send, 2000));
    QCOMPARE(scriptedecho::answer().timeoutMs.load(), 2000);
}

VELMORA_TEST_GUI_MAIN(TestReachability)
#include "tst_reachability.moc"
