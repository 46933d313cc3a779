// The new-device wizard and its connection parameters page: the answers of Finish (the
// error table and acceptance), the search by address and the search by serial number, the
// page's modes; discovery stays on loopback.
#include "discovery/devicelocator.h"
#include "discovery/pingchecker.h"
#include "discovery/pingnotice.h"
#include "fakediscovery.h"
#include "fakeregister.h"
#include "guitest.h"
#include "testenv.h"
#include "ui/interfacepage.h"
#include "ui/newdevicedialog.h"
#include "ui/paramspage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <memory>

namespace {

// The serial the fake device reports in good replies. finishAcceptsTheDevice() enters it with
// surrounding spaces, and the wizard is expected to store it trimmed.
const QByteArray Serial = "00012345";

} // namespace

// Same per-test set-up as the main window tests: the echo hook, cleared boxes, and a new fake
// register. The test case ends by waiting for every DeviceLocator to be gone.
class TestNewDevice : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<FakeRegister> fake;

    // The wizard on its parameters page, the fields filled.
    std::unique_ptr<NewDeviceDialog> wizard(const QString& serial, const QString& address, bool wifi = false)
    {
        auto w = std::make_unique<NewDeviceDialog>();
        w->show();
        w->next();
        if (wifi)
            w->findChild<InterfacePage*>()->wifiButton->setChecked(true);
        w->next();
        w->paramsPage()->serialEdit->setText(serial);
        w->paramsPage()->ipEdit->setText(address);
        return w;
    }

private slots:
    void init()
    {
        guitest::installEcho();
        MessageBox::clear();
        fake = std::make_unique<FakeRegister>();
        QVERIFY(fake->start() != 0);
    }
    void cleanup()
    {
        fake.reset();
        QCOMPARE(MessageBox::pendingAnswers(), 0);
    }
    void cleanupTestCase()
    {
        // An empty route gives later searches nothing to probe. The wait of up to 10 s lets
        // running locators finish before the application exits.
        DeviceLocator::setRouteFunction([](quint16) { return DeviceLocator::Route(); });
        QTRY_COMPARE_WITH_TIMEOUT(DeviceLocator::instances(), 0, 10000);
    }

    // Each row is one refusal of Finish. An echo code of 110 makes the echo fail. A nonzero status
    // is returned by the fake as a device error. "%1" is filled with the fake's address.
    void finishRefusals_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<bool>("useAddress");
        QTest::addColumn<int>("echo");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<int>("icon");
        QTest::addColumn<QString>("text");
        const QByteArray good = guitest::infoBody(0x203B, 79, Serial);
        QTest::newRow("no address") << "00012345" << false << 0 << 0 << good << int(QMessageBox::Critical)
                                    << "Заполните поле <IP адрес>";
        QTest::newRow("no serial") << "" << true << 0 << 0 << good << int(QMessageBox::Critical)
                                   << "Заполните поле <Заводской номер>";
        QTest::newRow("no echo") << "00012345" << true << 110 << 0 << good << int(QMessageBox::Critical)
                                 << "ККТ по адресу %1 не отвечает";
        QTest::newRow("device error") << "00012345" << true << 0 << 3 << good << int(QMessageBox::Critical)
                                      << "Ошибка обращения к ККТ: 3\nОшибка выполнения операции";
        // The same version as in "good", but with build 78 instead of 79, is refused with a
        // warning.
        QTest::newRow("old build") << "00012345" << true << 0 << 0 << guitest::infoBody(0x203B, 78, Serial)
                                   << int(QMessageBox::Warning)
                                   << "Версия ККТ 2.59.78 не поддерживается.\nОбновите ПО ККТ";
        QTest::newRow("minor 10") << "00012345" << true << 0 << 0 << guitest::infoBody(0x300A, 200, Serial)
                                  << int(QMessageBox::Warning)
                                  << "Версия ККТ 3.10.200 не поддерживается.\nОбновите ПО ККТ";
        // A reply that holds only the serial shows its version as 0.0.0 and is refused.
        QTest::newRow("no version") << "00012345" << true << 0 << 0 << faketlv::text(6, Serial)
                                    << int(QMessageBox::Warning)
                                    << "Версия ККТ 0.0.0 не поддерживается.\nОбновите ПО ККТ";
        QTest::newRow("other serial") << "00012345" << true << 0 << 0 << guitest::infoBody(0x203B, 79, "00099999")
                                      << int(QMessageBox::Warning)
                                      << "По адресу %1 отвечает ККТ с зав.номером 00099999";
    }
    // Exactly one box, with the row's icon and text. The wizard stays open with result 0, so a
    // refusal never closes it.
    void finishRefusals()
    {
        QFETCH(QString, serial);
        QFETCH(bool, useAddress);
        QFETCH(int, echo);
        QFETCH(int, status);
        QFETCH(QByteArray, info);
        QFETCH(QString, text);
        guitest::echo().code = echo;
        fake->setHandler(1,
                         [status, info](const FakeRequest&) { return FakeReply::withStatus(quint16(status), info); });
        auto w = wizard(serial, useAddress ? fake->address() : QString());
        MessageBox::answerNext(QMessageBox::Ok);
        w->accept();
        QCOMPARE(MessageBox::shown().size(), 1);
        QTEST(int(MessageBox::lastShown().icon), "icon");
        QCOMPARE(MessageBox::lastShown().title, QString("Новая ККТ"));
        QCOMPARE(MessageBox::lastShown().text, text.contains("%1") ? text.arg(fake->address()) : text);
        QVERIFY(w->isVisible());
        QCOMPARE(w->result(), 0);
    }

    // Finish trims the serial and keeps the address as Latin-1 bytes. It sends exactly one
    // information request without a serial, after one echo with a 1000 ms timeout.
    void finishAcceptsTheDevice()
    {
        fake->setHandler(1, [](const FakeRequest&) { return FakeReply::ok(guitest::infoBody(0x3040, 120, Serial)); });
        auto w = wizard(" 00012345 ", fake->address());
        w->accept();
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(w->serial, Serial);
        QCOMPARE(w->address, fake->address().toLatin1());
        // The information request names no serial.
        QCOMPARE(fake->requests(1).size(), 1);
        QVERIFY(!fake->requests(1).first().hasSerial);
        QCOMPARE(guitest::echo().echoes.load(), 1);
        QCOMPARE(guitest::echo().timeoutMs.load(), 1000);
    }

    void pageModes()
    {
        // On the wired page both search paths are visible, there is no hint, and empty fields
        // leave the page incomplete.
        auto wired = wizard(QString(), QString());
        QVERIFY(QFile::exists(":/icons/lan-96"));
        QVERIFY(!wired->findChild<InterfacePage*>()->wifiButton->icon().isNull());
        QVERIFY(wired->paramsPage()->serialSearchButton->isVisible());
        QVERIFY(wired->paramsPage()->browseButton->isVisible());
        QVERIFY(wired->paramsPage()->infoLabel->text().isEmpty());
        QCOMPARE(wired->paramsPage()->title(), QString("Параметры подключения"));
        QVERIFY(!wired->paramsPage()->isComplete());

        // The wizard prepares the page for the default (wired) choice as soon as the interface
        // page shows; WiFi then hides the serial search and leaves the network browser.
        auto wifi = wizard(QString(), QString(), true);
        QVERIFY(!wifi->paramsPage()->serialSearchButton->isVisible());
        QVERIFY(wifi->paramsPage()->browseButton->isVisible());
        QVERIFY(wifi->paramsPage()->infoLabel->text().startsWith("Проверьте подключение ККТ к вашей WiFi сети"));
        QCOMPARE(wifi->paramsPage()->serialEdit->focusPolicy(), Qt::NoFocus);

        // A found address has no port; the page still counts as complete.
        wired->paramsPage()->serialEdit->setText("1");
        // With the serial "1" filled in, an address without a port is enough for completeness.
        // ipAddr() turns commas into dots.
        wired->paramsPage()->deviceIpFound("192.168.1.7");
        QCOMPARE(wired->paramsPage()->ipEdit->text(), QString("192.168.1.7"));
        QVERIFY(wired->paramsPage()->isComplete());
        wired->paramsPage()->ipEdit->setText("192,168,1,10:8080");
        QCOMPARE(wired->paramsPage()->ipAddr(), QString("192.168.1.10:8080"));
    }

    void wifiHintText()
    {
        // Four lines; the given address appears in the third.
        const QStringList lines = ::wifiHintText("10.0.0.5").split('\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], QString("Проверьте подключение ККТ к вашей WiFi сети и распечатайте отчет из раздела меню "
                                   "\"Администратор / Настройка / Печать настроек\"."));
        QVERIFY(lines[2].contains("который равен 10.0.0.5. Три"));
        QCOMPARE(lines[3],
                 QString("Введите значение IP ККТ в поле \"IP адрес\" и нажмите кнопку \"Найти по IP адресу\""));
    }

    // A found reply replaces the "5" typed in the serial field. A reply without a serial clears
    // the field. A device error or a closed connection keeps "5" and explains itself in the info
    // label.
    void searchByAddress_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("info");
        QTest::addColumn<bool>("close");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("info_label");
        QTest::newRow("found") << 0 << guitest::infoBody(0x3040, 120, "777") << false << "777"
                               << "";
        QTest::newRow("no serial in the reply") << 0 << faketlv::u16(1, 0x3040) + faketlv::u16(2, 120) << false << ""
                                                << "";
        QTest::newRow("device error") << 3 << QByteArray() << false << "5"
                                      << "Ошибка: Ошибка выполнения операции";
        QTest::newRow("network error") << 0 << QByteArray() << true << "5"
                                       << "Проверьте подключение";
    }
    // The address is typed with commas in place of dots, so the search has to accept that form as
    // well.
    void searchByAddress()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, info);
        QFETCH(bool, close);
        QFETCH(QString, info_label);
        fake->setHandler(1, [=](const FakeRequest&) {
            return close ? FakeReply::make(FakeReply::Close) : FakeReply::withStatus(quint16(status), info);
        });
        ParamsPage page;
        page.show();
        page.serialEdit->setText("5");
        page.ipEdit->setText(fake->address().replace('.', ','));
        QTest::mouseClick(page.ipSearchButton, Qt::LeftButton);
        QTEST(page.serialEdit->text(), "serial");
        if (info_label.isEmpty())
            QVERIFY(page.infoLabel->text().isEmpty());
        else
            QVERIFY2(page.infoLabel->text().startsWith(info_label), qPrintable(page.infoLabel->text()));
    }

    // searchSerial() needs an address and searchIpAddr() needs a serial; each asks for its missing
    // field with a box.
    void searchByAddressRefusals()
    {
        ParamsPage page;
        MessageBox::answerNext(QMessageBox::Ok);
        page.searchSerial();
        QCOMPARE(MessageBox::lastShown().text, QString("Введите IP адрес ККТ"));

        // A failed echo stops the search before any request reaches the fake, and leaves the
        // connection hint in the info label.
        guitest::echo().code = 110;
        page.ipEdit->setText(fake->address());
        MessageBox::answerNext(QMessageBox::Ok);
        page.searchSerial();
        QCOMPARE(MessageBox::lastShown().title, QString("Поиск ККТ по IP адресу"));
        QCOMPARE(MessageBox::lastShown().text, "ККТ по адресу " + fake->address() + " не отвечает");
        QVERIFY(page.infoLabel->text().startsWith("Проверьте подключение"));
        QVERIFY(fake->requests().isEmpty());
        // The search waits longer for the echo than the check before a query.
        QCOMPARE(guitest::echo().timeoutMs.load(), 2000);

        MessageBox::answerNext(QMessageBox::Ok);
        page.searchIpAddr();
        QCOMPARE(MessageBox::lastShown().text, QString("Введите заводской номер ККТ"));
    }

    // A machine that lets the program send no echo says nothing of the device: the search
    // tells that the check could not be made, and gives no advice on the device's network.
    void searchByAddressWithoutIcmpFacility()
    {
        ParamsPage page;
        guitest::echo().noFacility = true;
        page.ipEdit->setText(fake->address());
        MessageBox::answerNext(QMessageBox::Ok);
        page.searchSerial();
        QCOMPARE(MessageBox::lastShown().title, QString("Поиск ККТ по IP адресу"));
        QCOMPARE(MessageBox::lastShown().text,
                 pingnotice::text(PingChecker::NoIcmp, fake->address(), pingnotice::Notice::NotAnswering,
                                  pingnotice::Bypass::None));
        QVERIFY(!MessageBox::lastShown().text.contains("не отвечает"));
        QVERIFY(page.infoLabel->text().isEmpty());
        QVERIFY(fake->requests().isEmpty());
    }

    // The route function sends discovery probes only to the responder on localhost. An answer for
    // 12345 fills the address field and clears the hint.
    void searchBySerialOnTheLan()
    {
        FakeDiscoveryResponder responder;
        QVERIFY(responder.start() != 0);
        const quint16 port = responder.port();
        DeviceLocator::setRouteFunction([port](quint16) {
            DeviceLocator::Route route;
            route.probes.append({QHostAddress(QHostAddress::LocalHost), port});
            return route;
        });
        responder.setAnswers({FakeDiscoveryResponder::answer("12345", "AA:BB:CC:DD:EE:FF", "192.168.1.7")});
        ParamsPage page;
        page.show();
        page.serialEdit->setText("12345");
        page.searchIpAddr();
        QCOMPARE(page.ipEdit->text(), QString("192.168.1.7"));
        QVERIFY(page.infoLabel->text().isEmpty());

        // A serial nobody answers for leaves the hint.
        page.serialEdit->setText("999");
        page.ipEdit->clear();
        page.searchIpAddr();
        QVERIFY(page.ipEdit->text().isEmpty());
        QVERIFY(page.infoLabel->text().startsWith("Проверьте подключение"));
    }
};

VELMORA_TEST_GUI_MAIN(TestNewDevice)
#include "tst_newdevice.moc"
