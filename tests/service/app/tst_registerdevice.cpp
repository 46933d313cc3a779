// The device registration dialog against the fake register: offline by serial, by address
// (first the serial is filled in, then stored), unsupported firmware, a serial mismatch, an
// unreachable device registered offline, the debug mark, a refused insert and a cancelled
// information request.

#include "app/registerdevicedialog.h"
#include "appfixture.h"
#include "common/networksettings.h"
#include "scriptedecho.h"
#include "settingssandbox.h"
#include "testenv.h"

#include <QLabel>
#include <QProgressDialog>
#include <QtTest>

using apptest::infoBody;

namespace {

// Fourteen characters long and equal to the serial that infoBody is given in most replies below.
// This lets the register's answer match the serial typed into the dialog.
const QString Serial = QStringLiteral("00000000000123");

} // namespace

// Every slot starts from a fresh World and settings sandbox built in init, so rows, fake handlers
// and recorded requests from one test never reach the next.
class TestRegisterDevice : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void refusedInput_data();
    void refusedInput();
    void offlineBySerial();
    void byAddressFillsSerialThenStores();
    void replies_data();
    void replies();
    void unreachable_data();
    void unreachable();
    void noIcmpFacility_data();
    void noIcmpFacility();
    void refusedInsertReported();
    void cancelledRequest();

private:
    // A shown dialog for the test's organisation.
    std::unique_ptr<RegisterDeviceDialog> open(const QString& serial, const QString& address);
    QString storedRow(const QString& serial) const;

    std::unique_ptr<SettingsSandbox> settings;
    std::unique_ptr<apptest::World> world;
    qint64 orgId = 0;
};

// The recorded message boxes are cleared first, so that MessageBox::shown() and lastShown() in a
// test refer only to that test's boxes.
void TestRegisterDevice::init()
{
    MessageBox::clear();
    settings = std::make_unique<SettingsSandbox>();
    // The old World is destroyed before the new one is built. Assigning make_unique directly would
    // construct the new World while the old one still exists.
    world.reset();
    world = std::make_unique<apptest::World>();
    orgId = world->addOrg(QStringLiteral("Альфа"));
}

// Torn down in the reverse order of init: the World first, then the settings sandbox it was
// created under.
void TestRegisterDevice::cleanup()
{
    world.reset();
    settings.reset();
}

// The organisation is set before show, and the edits are filled after it. The dialog comes back
// shown but not yet validated, so each test queues its box answers before calling validate.
std::unique_ptr<RegisterDeviceDialog> TestRegisterDevice::open(const QString& serial, const QString& address)
{
    auto dialog = std::make_unique<RegisterDeviceDialog>();
    dialog->setOrganization(int(orgId));
    dialog->show();
    dialog->serialEdit->setText(serial);
    dialog->addressEdit->setText(address);
    return dialog;
}

// Joins version, address and org_id with '|'. ifnull turns a missing address into an empty field,
// so an offline device of org 5 reads "3.64.120||5".
QString TestRegisterDevice::storedRow(const QString& serial) const
{
    return scalar(world->db(), QStringLiteral("select version || '|' || ifnull(ipaddr, '') || '|' || org_id "
                                              "from device where serial = '%1'")
                                   .arg(serial))
        .toString();
}

// The all-blank serial counts as no input at all. " 0001 " is refused because it equals, after
// trimming, the device that refusedInput adds first; the message shows it without the blanks.
void TestRegisterDevice::refusedInput_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<QString>("text");
    QTest::newRow("nothing") << "  "
                             << "Введите заводской номер ККТ или IP адрес!";
    QTest::newRow("known serial") << " 0001 "
                                  << "ККТ с заводским номером 0001 уже зарегистрирован";
}

void TestRegisterDevice::refusedInput()
{
    QFETCH(QString, serial);
    QFETCH(QString, text);
    // This row is the only device, so a count of 1 afterwards proves that the refused input stored
    // nothing.
    world->addDevice(orgId, QStringLiteral("0001"));
    auto dialog = open(serial, QString());
    QCOMPARE(dialog->orgLabel->text(), QStringLiteral("Альфа"));
    // The warning is modal, so its Ok is queued before validate, which shows it.
    MessageBox::answerNext(QMessageBox::Ok);
    dialog->validate();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Регистрация ККТ"));
    QCOMPARE(MessageBox::lastShown().text, text);
    QVERIFY(dialog->isVisible());
    QCOMPARE(world->count(QStringLiteral("device")), 1);
}

// With no address the device is stored offline: the default version, an empty address and no
// profile row. Nothing is sent to the fake register.
void TestRegisterDevice::offlineBySerial()
{
    auto dialog = open(QStringLiteral(" 0002 "), QString());
    dialog->validate();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(storedRow(QStringLiteral("0002")), QStringLiteral("3.64.120||%1").arg(orgId));
    QCOMPARE(world->count(QStringLiteral("profile")), 0);
    QVERIFY(world->fake.requests().isEmpty());
    QVERIFY(MessageBox::shown().isEmpty());
}

// Skipping the ping lets validate go straight to the information request at the fake's address.
void TestRegisterDevice::byAddressFillsSerialThenStores()
{
    NetworkSettings::setSkipPing(true);
    world->fake.setHandler(1,
                           [](const FakeRequest&) { return FakeReply::ok(infoBody(3, 64, 120, 0, "00000000000123")); });
    auto dialog = open(QString(), world->fake.address());
    // The first validate only copies the serial from the reply. The dialog stays open, and no
    // device row exists yet.
    dialog->validate();
    QCOMPARE(dialog->serialEdit->text(), Serial);
    QVERIFY(dialog->isVisible());
    QCOMPARE(world->count(QStringLiteral("device")), 0);
    // The information request names no serial, so that any device at the address answers.
    QCOMPARE(world->fake.requests(1).size(), 1);
    QVERIFY(!world->fake.requests(1).first().hasSerial);

    // The second validate stores the device with the reply's version and the address.
    dialog->validate();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QCOMPARE(storedRow(Serial), QStringLiteral("3.64.120|%1|%2").arg(world->fake.address()).arg(orgId));
    QVERIFY(MessageBox::shown().isEmpty());
}

// An empty text means the reply is accepted and the device is stored with the given version. A
// text means the box shown and nothing stored. A body with only the serial field is read as
// version 0.0.0. The fourth infoBody argument set to 1 adds "d" to the stored version; set to 4 it
// leaves "3.65.7" plain.
void TestRegisterDevice::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("version");
    QTest::newRow("2.53") << infoBody(2, 53, 60, 0, Serial.toLatin1()) << "Версия ККТ 2.53.60 не поддерживается"
                          << "";
    QTest::newRow("3.66") << infoBody(3, 66, 10, 0, Serial.toLatin1()) << "Версия ККТ 3.66.10 не поддерживается"
                          << "";
    QTest::newRow("no version") << faketlv::text(6, Serial.toLatin1()) << "Версия ККТ 0.0.0 не поддерживается"
                                << "";
    QTest::newRow("other serial") << infoBody(3, 64, 120, 0, "00000000000999")
                                  << "По адресу %1 отвечает ККТ с зав.номером 00000000000999"
                                  << "";
    QTest::newRow("debug build") << infoBody(3, 64, 121, 1, Serial.toLatin1()) << ""
                                 << "3.64.121d";
    QTest::newRow("kz") << infoBody(3, 65, 7, 4, Serial.toLatin1()) << ""
                        << "3.65.7";
}

void TestRegisterDevice::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, text);
    QFETCH(QString, version);
    NetworkSettings::setSkipPing(true);
    world->fake.setHandler(1, [reply](const FakeRequest&) { return FakeReply::ok(reply); });
    auto dialog = open(Serial, world->fake.address());
    // An answer is queued only when a box is expected, so accepted rows leave no answer pending.
    if (!text.isEmpty())
        MessageBox::answerNext(QMessageBox::Ok);
    dialog->validate();
    if (text.isEmpty()) {
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(storedRow(Serial), QStringLiteral("%1|%2|%3").arg(version, world->fake.address()).arg(orgId));
        return;
    }
    // Only the "other serial" text holds %1, and it is filled with the fake's address.
    QCOMPARE(MessageBox::lastShown().text, text.contains(QLatin1String("%1")) ? text.arg(world->fake.address()) : text);
    QVERIFY(dialog->isVisible());
    QCOMPARE(world->count(QStringLiteral("device")), 0);
}

// The answer column is the button pressed in the box. Yes stores the device offline and No stores
// nothing. Without a serial there is nothing to store offline, so the box only informs and takes
// Ok.
void TestRegisterDevice::unreachable_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    QTest::newRow("offline, yes") << Serial << int(QMessageBox::Yes)
                                  << "ККТ по адресу localhost:8080 не отвечает. Зарегистрировать оффлайн?" << true;
    QTest::newRow("offline, no") << Serial << int(QMessageBox::No)
                                 << "ККТ по адресу localhost:8080 не отвечает. Зарегистрировать оффлайн?" << false;
    QTest::newRow("no serial") << QString() << int(QMessageBox::Ok) << "ККТ по адресу localhost:8080 не отвечает"
                               << false;
}

void TestRegisterDevice::unreachable()
{
    QFETCH(QString, serial);
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    // A host name is never pinged: it counts as not answering, and nothing is sent.
    auto dialog = open(serial, QStringLiteral("localhost:8080"));
    MessageBox::answerNext(QMessageBox::StandardButton(answer));
    dialog->validate();
    QCOMPARE(MessageBox::lastShown().text, text);
    QCOMPARE(world->count(QStringLiteral("device")), stored ? 1 : 0);
    // The dialog closes only when a row was stored.
    QCOMPARE(dialog->isVisible(), !stored);
    if (stored)
        QCOMPARE(storedRow(serial), QStringLiteral("3.64.120||%1").arg(orgId));
}

// The same three cases as unreachable, with the longer text. The offline question is appended
// after ". ", and the no-serial row shows the bare text.
void TestRegisterDevice::noIcmpFacility_data()
{
    QTest::addColumn<QString>("serial");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");
    // The machine lets the program send no echo: the device may well answer, and the box
    // says so and how to go on without the check.
    const QString notChecked = QStringLiteral(
        "Не удалось проверить, отвечает ли ККТ по адресу 10.0.0.5:8080: система не дает программе отправить ping "
        "(ICMP). Чтобы работать без проверки, включите «Работать без ping» в настройках (кнопка «Настройки» "
        "главного окна)");
    QTest::newRow("offline, yes") << Serial << int(QMessageBox::Yes)
                                  << notChecked + QStringLiteral(". Зарегистрировать оффлайн?") << true;
    QTest::newRow("offline, no") << Serial << int(QMessageBox::No)
                                 << notChecked + QStringLiteral(". Зарегистрировать оффлайн?") << false;
    QTest::newRow("no serial") << QString() << int(QMessageBox::Ok) << notChecked << false;
}

void TestRegisterDevice::noIcmpFacility()
{
    QFETCH(QString, serial);
    QFETCH(int, answer);
    QFETCH(QString, text);
    QFETCH(bool, stored);
    // The Scope is kept for the whole test, so the scripted echo answer set on the next line is in
    // force while validate checks 10.0.0.5.
    const scriptedecho::Scope echo;
    scriptedecho::answer().noFacility = true;
    auto dialog = open(serial, QStringLiteral("10.0.0.5:8080"));
    MessageBox::answerNext(QMessageBox::StandardButton(answer));
    dialog->validate();
    // Exactly one box: the answer given to it leads to no second message.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().text, text);
    QCOMPARE(world->count(QStringLiteral("device")), stored ? 1 : 0);
    QCOMPARE(dialog->isVisible(), !stored);
    // The failed echo check stops validate before any request reaches the fake register.
    QVERIFY(world->fake.requests().isEmpty());
}

// The refused insert is reported in a critical box. The dialog stays open, so the user can try
// again, and no device row remains.
void TestRegisterDevice::refusedInsertReported()
{
    world->refuse(QStringLiteral("device"), QStringLiteral("insert"));
    auto dialog = open(Serial, QString());
    MessageBox::answerNext(QMessageBox::Ok);
    dialog->validate();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QVERIFY(MessageBox::lastShown().text.startsWith(QStringLiteral("Ошибка базы данных")));
    QVERIFY(dialog->isVisible());
    QCOMPARE(world->count(QStringLiteral("device")), 0);
}

// The Silent reply never answers, so validate waits behind a progress dialog. whenShown cancels
// that dialog as soon as it appears, and validate then reports the interruption.
void TestRegisterDevice::cancelledRequest()
{
    NetworkSettings::setSkipPing(true);
    world->fake.setHandler(1, [](const FakeRequest&) { return FakeReply::make(FakeReply::Silent); });
    auto dialog = open(Serial, world->fake.address());
    testmodal::whenShown<QProgressDialog>([](QProgressDialog* progress) { progress->cancel(); });
    MessageBox::answerNext(QMessageBox::Ok);
    dialog->validate();
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Операция прервана"));
    QVERIFY(dialog->isVisible());
    QCOMPARE(world->count(QStringLiteral("device")), 0);
}

VELMORA_TEST_GUI_MAIN(TestRegisterDevice)
#include "tst_registerdevice.moc"
