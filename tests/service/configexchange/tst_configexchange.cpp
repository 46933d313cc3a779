// The configuration exchanges against a temporary store and the fake register, without any
// window: what the device is asked, what the card and the device row take over of a read
// (supported and unsupported firmware, a reply without an image, a version or an address
// the database refuses, a reply that is no configuration), the bundle of the firmware read,
// the image a write sends with and without a restart, and the ends of a failed or stopped
// query.

#include "configexchange/configread.h"
#include "configexchange/configwrite.h"
#include "configfixtures.h"
#include "core/clock.h"
#include "devicecard/devicecard.h"
#include "fakemodelspaged.h"
#include "fakeregister.h"
#include "model/bomconfig.h"
#include "net/netcontroller.h"
#include "net/netquery.h"
#include "store/bommanager.h"
#include "storetest.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using configfixtures::defaultImage;
using configfixtures::DeviceSide;
using configfixtures::Serial;
using configfixtures::StoredAt;
using configfixtures::workingImage;

namespace {

QVariant deviceColumn(const char* column, qint64 id)
{
    return scalar(velmora::db::database(), QStringLiteral("select %1 from device where id = %2").arg(column).arg(id));
}

QVariant profileColumn(const char* column, qint64 id)
{
    return scalar(velmora::db::database(),
                  QStringLiteral("select %1 from profile where dev_id = %2").arg(column).arg(id));
}

void refuseDeviceUpdates()
{
    execSql(velmora::db::database(),
            QStringLiteral("create trigger refuse before update on device begin select raise(abort, 'refused'); end"));
}

} // namespace

class TestConfigExchange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void readFromDevice();
    void readWithoutImage();
    void readUnsupportedFirmwareStoresNothing();
    void refusedAddressSaveKeepsTheOldAddress();
    void refusedVersionSaveTakesNothingOver();
    void replyThatIsNoConfiguration_data();
    void replyThatIsNoConfiguration();
    void writeAndReboot_data();
    void writeAndReboot();
    void failedOrStoppedQuery_data();
    void failedOrStoppedQuery();

private:
    qint64 addDevice(const QString& version, const QByteArray& config = QByteArray(),
                     const QByteArray& state = QByteArray(), const QString& address = QString());
    std::unique_ptr<DeviceCard> card(qint64 id);
    // Waits for the end of an exchange that runs without a window; it ends once.
    void waitForEnd(ConfigExchange& exchange, QSignalSpy& ends);
    // Reads into the card without a window and waits for the end.
    void read(ConfigRead& read, const DeviceSide& device);
    // Makes the fake register take a configuration write; the sink keeps what it got.
    std::unique_ptr<FakePagedSink> takeWrites();

    std::unique_ptr<TempStore> store;
    FakeRegister fake;
    NetController controller;
    qint64 orgId = 0;
};

void TestConfigExchange::initTestCase()
{
    qRegisterMetaType<ConfigExchange::Outcome>();
    BomManager::instance()->registerClasses();
    fake.start();
}

void TestConfigExchange::init()
{
    store = std::make_unique<TempStore>();
    execSql(velmora::db::database(), QStringLiteral("insert into org(name, inn) values ('Орг', '7700000009')"));
    orgId = scalar(velmora::db::database(), QStringLiteral("select max(id) from org")).toLongLong();
    fake.clear();
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(10, 20)));
}

void TestConfigExchange::cleanup()
{
    Clock::reset();
    store.reset();
}

qint64 TestConfigExchange::addDevice(const QString& version, const QByteArray& config, const QByteArray& state,
                                     const QString& address)
{
    return configfixtures::addDevice(orgId, address.isNull() ? fake.address() : address, version, config, state);
}

std::unique_ptr<DeviceCard> TestConfigExchange::card(qint64 id)
{
    try {
        return DeviceCard::load(id);
    } catch (const DeviceException& e) {
        qWarning() << e.message;
        return nullptr;
    }
}

void TestConfigExchange::waitForEnd(ConfigExchange& exchange, QSignalSpy& ends)
{
    QTRY_VERIFY_WITH_TIMEOUT(exchange.hasEnded(), 20000);
    QCOMPARE(ends.size(), 1);
    QCOMPARE(ends.first().at(0).value<ConfigExchange::Outcome>(), exchange.outcome());
    QCOMPARE(ends.first().at(1).toString(), exchange.text());
}

void TestConfigExchange::read(ConfigRead& read, const DeviceSide& device)
{
    device.install(fake);
    QSignalSpy ends(&read, &ConfigExchange::finished);
    read.start();
    waitForEnd(read, ends);
}

std::unique_ptr<FakePagedSink> TestConfigExchange::takeWrites()
{
    FakeInfoModel info;
    info.pageSize = 256;
    info.install(fake);
    auto sink = std::make_unique<FakePagedSink>(256);
    sink->install(fake, 8);
    return sink;
}

void TestConfigExchange::readFromDevice()
{
    // Stored as a Russian 3.55; the device answers as a Kazakh 3.64.
    const qint64 id = addDevice("3.55.10");
    std::unique_ptr<DeviceCard> device = card(id);
    QVERIFY(device);
    const QByteArray image = defaultImage("3.64.120", 4);
    ConfigRead kazakh(*device, controller);
    read(kazakh, DeviceSide{3, 64, 120, 4, 0, image});
    QCOMPARE(kazakh.outcome(), ConfigExchange::Completed);
    QVERIFY(kazakh.text().isEmpty());
    QVERIFY(kazakh.imageRead());
    QVERIFY(device->hasProfile());
    QCOMPARE(device->config(), image);
    QCOMPARE(device->configDate(), Clock::now());
    QCOMPARE(deviceColumn("version", id).toString(), QStringLiteral("3.64.120 Lan Kz"));
    // State and image stay in the card until the profile is stored.
    QVERIFY(profileColumn("config", id).toByteArray().isEmpty());
    const QList<FakeRequest> all = fake.requests();
    QVERIFY(all.size() >= 3);
    QCOMPARE(all[0].command, quint16(1));
    QCOMPARE(all[1].serial, Serial.toLatin1());
    // The bundle is the firmware's: a Kazakh device has no marking.
    std::unique_ptr<BomConfig> bundle = kazakh.takeBundle();
    QVERIFY(bundle);
    QCOMPARE(QList<int>({bundle->major, bundle->minor, bundle->build, bundle->country}), QList<int>({3, 64, 120, 1}));
    QVERIFY(!bundle->uiConfig->hasMarking());
    QVERIFY(!kazakh.takeBundle());

    // The same device read as Russian 3.64 gets a bundle with marking.
    fake.clear();
    ConfigRead russian(*device, controller);
    read(russian, DeviceSide{3, 64, 120, 0, 0, defaultImage("3.64.120")});
    QCOMPARE(russian.outcome(), ConfigExchange::Completed);
    bundle = russian.takeBundle();
    QVERIFY(bundle);
    QVERIFY(bundle->uiConfig->hasMarking());
    QCOMPARE(deviceColumn("version", id).toString(), QStringLiteral("3.64.120 Lan"));
}

void TestConfigExchange::readWithoutImage()
{
    const QByteArray image = defaultImage("3.64.120");
    std::unique_ptr<DeviceCard> device = card(addDevice("3.64.120", image));
    QVERIFY(device);
    DeviceSide side{3, 64, 120, 0, 0, QByteArray()};
    side.withImage = false;
    ConfigRead without(*device, controller);
    read(without, side);
    // An empty page table reads as no image: the held profile stays as it was.
    QCOMPARE(without.outcome(), ConfigExchange::Completed);
    QVERIFY(!without.imageRead());
    QCOMPARE(device->config(), image);
    QCOMPARE(device->configDate(), StoredAt);
}

void TestConfigExchange::readUnsupportedFirmwareStoresNothing()
{
    const QByteArray image = defaultImage("3.64.120");
    const qint64 id = addDevice("3.64.120", image, R"({"dev_context":0,"taxcode":1})");
    std::unique_ptr<DeviceCard> device = card(id);
    QVERIFY(device);
    const QString version = device->version.toString();
    ConfigRead unsupported(*device, controller);
    read(unsupported, DeviceSide{3, 70, 5, 0, 0x0002, defaultImage("3.64.120")});
    QCOMPARE(unsupported.outcome(), ConfigExchange::Refused);
    QCOMPARE(unsupported.text(), QStringLiteral("Версия ПО ККТ 3.70.5 Lan не поддерживается"));
    QCOMPARE(deviceColumn("version", id).toString(), QStringLiteral("3.64.120"));
    QVERIFY(!unsupported.takeBundle());
    QVERIFY(!unsupported.imageRead());
    QCOMPARE(device->version.toString(), version);
    QCOMPARE(device->config(), image);
    // The state of the refused reply was not taken over either.
    QVERIFY(device->save());
    QCOMPARE(profileColumn("state", id).toByteArray(), QByteArray(R"({"dev_context":0,"taxcode":1})"));
    // The device can still be opened.
    QVERIFY(card(id));
}

void TestConfigExchange::refusedAddressSaveKeepsTheOldAddress()
{
    const qint64 id = addDevice("3.64.120", QByteArray(), QByteArray(), QStringLiteral("kkt.invalid:8080"));
    std::unique_ptr<DeviceCard> device = card(id);
    QVERIFY(device);
    refuseDeviceUpdates();
    ConfigRead moved(*device, controller);
    QSignalSpy ends(&moved, &ConfigExchange::finished);
    QVERIFY(!moved.takeAddress(fake.address()));
    waitForEnd(moved, ends);
    QCOMPARE(moved.outcome(), ConfigExchange::Refused);
    QCOMPARE(moved.text(), QStringLiteral("Ошибка базы данных: адрес не сохранен."));
    // The address held and stored is the old one, and the read that ended starts nothing.
    QCOMPARE(device->ipAddr(), QStringLiteral("kkt.invalid:8080"));
    QCOMPARE(deviceColumn("ipaddr", id).toString(), QStringLiteral("kkt.invalid:8080"));
    bool ran = false;
    moved.start([&ran](NetQuery*) { ran = true; });
    QVERIFY(!ran);
    QCOMPARE(ends.size(), 1);
    QVERIFY(fake.requests().isEmpty());
}

void TestConfigExchange::refusedVersionSaveTakesNothingOver()
{
    const QByteArray image = defaultImage("3.64.120");
    const qint64 id = addDevice("3.64.120", image);
    std::unique_ptr<DeviceCard> device = card(id);
    QVERIFY(device);
    refuseDeviceUpdates();
    ConfigRead refused(*device, controller);
    read(refused, DeviceSide{3, 64, 121, 0, 0, workingImage("3.64.120")});
    QCOMPARE(refused.outcome(), ConfigExchange::Refused);
    QCOMPARE(refused.text(), QStringLiteral("Ошибка базы данных: версия ПО ККТ не сохранена."));
    // Nothing of the reply is taken over: the profile is the stored one.
    QVERIFY(!refused.imageRead());
    QVERIFY(!refused.takeBundle());
    QCOMPARE(device->config(), image);
    QCOMPARE(device->version.build, 120);
    QCOMPARE(deviceColumn("version", id).toString(), QStringLiteral("3.64.120"));
}

void TestConfigExchange::replyThatIsNoConfiguration_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::newRow("not JSON") << QByteArray("{\"hwinfo\":");
    QTest::newRow("an array") << QByteArray(R"([{"config":""}])");
    QTest::newRow("image not a text") << QByteArray(
        R"({"hwinfo":{"version":12352,"build":121},"state":{"dev_context":2},"config":5})");
}

// Checked before anything is taken over.
void TestConfigExchange::replyThatIsNoConfiguration()
{
    QFETCH(QByteArray, reply);
    const QByteArray image = defaultImage("3.64.120");
    const qint64 id = addDevice("3.64.120", image, R"({"dev_context":0,"taxcode":1})");
    std::unique_ptr<DeviceCard> device = card(id);
    QVERIFY(device);
    const QByteArray state = device->state();
    ConfigRead read(*device, controller);
    QString refusal;
    QVERIFY(!read.parseDeviceReply(reply, &refusal));
    QCOMPARE(refusal, QStringLiteral("Неверный ответ ККТ"));
    QVERIFY(!read.takeBundle());
    QCOMPARE(device->config(), image);
    QCOMPARE(device->state(), state);
    QCOMPARE(deviceColumn("version", id).toString(), QStringLiteral("3.64.120"));
}

void TestConfigExchange::writeAndReboot_data()
{
    QTest::addColumn<bool>("reboot");
    QTest::newRow("reboot") << true;
    QTest::newRow("no reboot") << false;
}

void TestConfigExchange::writeAndReboot()
{
    QFETCH(bool, reboot);
    const QByteArray stored = defaultImage("3.64.120");
    std::unique_ptr<DeviceCard> device = card(addDevice("3.64.120", stored));
    QVERIFY(device);
    const QByteArray image = workingImage("3.64.120");
    std::unique_ptr<FakePagedSink> sink = takeWrites();
    ConfigWrite write(*device, controller);
    QSignalSpy ends(&write, &ConfigExchange::finished);
    write.start(image, reboot);
    waitForEnd(write, ends);
    QCOMPARE(write.outcome(), ConfigExchange::Completed);
    QCOMPARE(write.text(), reboot ? QStringLiteral("Выгрузка конфигурации успешно завершена\nККТ будет перезагружена")
                                  : QStringLiteral("Выгрузка конфигурации успешно завершена"));
    QVERIFY(sink->faults().isEmpty());
    QCOMPARE(sink->image().left(image.size()), image);
    QCOMPARE(fake.requests(8).first().serial, Serial.toLatin1());
    // The image went out; the card still holds the stored one.
    QCOMPARE(device->config(), stored);
    if (reboot) {
        QTRY_COMPARE_WITH_TIMEOUT(fake.requests(15).size(), 1, 20000);
    } else {
        QTest::qWait(50);
        QCOMPARE(fake.requests(15).size(), 0);
    }
}

void TestConfigExchange::failedOrStoppedQuery_data()
{
    QTest::addColumn<bool>("write");
    QTest::addColumn<bool>("stop");
    QTest::addColumn<ConfigExchange::Outcome>("outcome");
    QTest::addColumn<QString>("text");
    const QString failed = QStringLiteral("Ошибка выполнения операции");
    const QString stopped = QStringLiteral("Операция прервана");
    QTest::newRow("read refused by the device") << false << false << ConfigExchange::Failed << failed;
    QTest::newRow("write refused by the device") << true << false << ConfigExchange::Failed << failed;
    QTest::newRow("read stopped") << false << true << ConfigExchange::Stopped << stopped;
    QTest::newRow("write stopped") << true << true << ConfigExchange::Stopped << stopped;
}

// The query's own end: nothing is taken over, and a write that did not end restarts
// nothing.
void TestConfigExchange::failedOrStoppedQuery()
{
    QFETCH(bool, write);
    QFETCH(bool, stop);
    const QByteArray image = defaultImage("3.64.120");
    const qint64 id = addDevice("3.55.10", image);
    std::unique_ptr<DeviceCard> device = card(id);
    QVERIFY(device);
    if (write) {
        FakeInfoModel info;
        info.pageSize = 256;
        info.install(fake);
        fake.setHandler(8, [](const FakeRequest&) { return FakeReply::withStatus(3); });
    } else {
        DeviceSide{3, 64, 120, 0, 0, workingImage("3.64.120")}.install(fake);
        fake.setHandler(1, [](const FakeRequest&) { return FakeReply::withStatus(3); });
    }
    // Stopped as a progress dialog's cancel stops it, while it runs.
    const ConfigExchange::QueryRunner runner = [stop](NetQuery* query) {
        query->run();
        if (stop)
            query->stop();
    };
    ConfigRead read(*device, controller);
    ConfigWrite written(*device, controller);
    ConfigExchange& exchange = write ? static_cast<ConfigExchange&>(written) : read;
    QSignalSpy ends(&exchange, &ConfigExchange::finished);
    if (write)
        written.start(workingImage("3.64.120"), true, runner);
    else
        read.start(runner);
    waitForEnd(exchange, ends);
    QTEST(exchange.outcome(), "outcome");
    QTEST(exchange.text(), "text");
    QVERIFY(!read.takeBundle());
    QCOMPARE(device->config(), image);
    QCOMPARE(deviceColumn("version", id).toString(), QStringLiteral("3.55.10"));
    QTest::qWait(50);
    QVERIFY(fake.requests(15).isEmpty());
}

VELMORA_TEST_GUILESS_MAIN(TestConfigExchange)
#include "tst_configexchange.moc"
