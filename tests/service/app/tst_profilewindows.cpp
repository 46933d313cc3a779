// Windows of one device open side by side on one stored profile and device row: what one
// window stores survives a save of another that loaded the row before (the configuration
// window's local save, the tools window's logo, the device window's data provider and its
// comment).

#include "app/devconfigwindow.h"
#include "app/devwindow.h"
#include "appfixture.h"
#include "cloud/ui/devicedataprovider.h"
#include "common/networksettings.h"
#include "common/uploadsettings.h"
#include "config/configtab53.h"
#include "core/clock.h"
#include "fakemodelspaged.h"
#include "model/deviceparams.h"
#include "testenv.h"
#include "tools/logowidget.h"
#include "tools/utilswindow.h"
#include "widgets/filedialog.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using apptest::answerInput;
using apptest::button;

namespace {

const QString Serial = QStringLiteral("0001");

QByteArray defaultImage()
{
    DeviceVersion version;
    version.parse(QStringLiteral("3.64.120"));
    DeviceParams params(version);
    QByteArray image;
    params.save(image);
    return image;
}

QAction* action(DevConfigWindow* window, const QString& text)
{
    for (QAction* a : window->findChild<QToolBar*>()->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

class TestProfileWindows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void logoAfterLocalSave();
    void localSaveAfterLogo();
    void providerAndWindows();
    void commentAfterReadKeepsTheVersion();
    void windowsOpenedBeforeTheProfileRow();
    void localSaveIntoARowStoredMeanwhile();
    void failedInsertLooksAgain_data();
    void failedInsertLooksAgain();

private:
    // The device window of the stored device, with its configuration and tools windows
    // opened through its buttons.
    void openWindows();
    // An edit on the configuration page, then "Сохранить профиль": the image it stored.
    QByteArray saveLocally();
    // A logo loaded from an image file on the tools window's logo page: the bytes stored.
    QByteArray storeLogo(int width);
    QVariant column(const QString& name) const
    {
        return scalar(world->db(), QStringLiteral("select %1 from profile where dev_id = %2").arg(name).arg(id));
    }

    std::unique_ptr<apptest::World> world;
    std::unique_ptr<DevWindow> device;
    DevConfigWindow* config = nullptr;
    UtilsWindow* tools = nullptr;
    QTemporaryDir dir;
    qint64 id = 0;
};

void TestProfileWindows::init()
{
    MessageBox::clear();
    FileDialog::clear();
    world = std::make_unique<apptest::World>();
    NetworkSettings::setSkipPing(true);
    UploadSettings::setRebootAfterUploadConfig(false);
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(10, 20), Qt::UTC));
    id = world->addDevice(world->addOrg(QStringLiteral("Орг")), Serial, QStringLiteral("3.64.120"),
                          world->fake.address());
    QSqlQuery q(world->db());
    q.prepare(QStringLiteral("update profile set config = ?, config_date = 1700000000, state = '{\"taxcode\":1}' "
                             "where dev_id = ?"));
    q.addBindValue(defaultImage());
    q.addBindValue(id);
    QVERIFY(q.exec());
}

void TestProfileWindows::cleanup()
{
    // Torn down before the check: a failed row must not leave its world to the next.
    device.reset();
    world.reset();
    Clock::reset();
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

void TestProfileWindows::openWindows()
{
    device = std::make_unique<DevWindow>();
    device->show(id);
    device->toolsButton->click();
    device->configButton->click();
    tools = device->findChild<UtilsWindow*>();
    config = device->findChild<DevConfigWindow*>();
    QVERIFY(tools && config);
    QVERIFY(tools->isVisible() && config->isVisible());
}

QByteArray TestProfileWindows::saveLocally()
{
    QSpinBox* spin = config->findChild<ConfigTab53*>()->powerOffSpin;
    spin->setValue(spin->value() == spin->maximum() ? spin->minimum() : spin->value() + 1);
    action(config, QStringLiteral("Сохранить профиль"))->trigger();
    const QByteArray stored = column(QStringLiteral("config")).toByteArray();
    return stored;
}

QByteArray TestProfileWindows::storeLogo(int width)
{
    QImage image(width, 2, QImage::Format_Mono);
    image.fill(0);
    const QString path = dir.filePath(QStringLiteral("logo%1.png").arg(width));
    if (!image.save(path, "PNG"))
        return QByteArray();
    FileDialog::answerNext(path);
    button(tools->logoPage(), QStringLiteral(" Загрузить из файла... "))->click();
    return column(QStringLiteral("logo")).toByteArray();
}

void TestProfileWindows::logoAfterLocalSave()
{
    openWindows();
    const QByteArray image = saveLocally();
    QVERIFY(image != defaultImage());
    const QByteArray logo = storeLogo(16);
    QCOMPARE(logo, tools->logoPage()->deviceLogo().toDeviceData());
    // The logo store leaves the configuration saved meanwhile as it was saved.
    QCOMPARE(column(QStringLiteral("config")).toByteArray(), image);
    QCOMPARE(column(QStringLiteral("config_date")).toDateTime(), Clock::now());
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestProfileWindows::localSaveAfterLogo()
{
    openWindows();
    const QByteArray logo = storeLogo(24);
    QCOMPARE(logo.size(), 8 + 6);
    const QByteArray image = saveLocally();
    QVERIFY(image != defaultImage());
    // The local save leaves the logo stored meanwhile.
    QCOMPARE(column(QStringLiteral("logo")).toByteArray(), logo);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestProfileWindows::providerAndWindows()
{
    openWindows();
    auto* provider = device->findChild<DeviceDataProvider*>();
    QVERIFY(provider);
    const QByteArray image = saveLocally();
    const QByteArray logo = storeLogo(16);

    // The provider loaded the profile when the device window was shown.
    const QDateTime stateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    provider->updateState(QByteArray("{\"taxcode\":2}"), stateTime);
    QCOMPARE(column(QStringLiteral("state")).toByteArray(), QByteArray("{\"taxcode\":2}"));
    QCOMPARE(column(QStringLiteral("config")).toByteArray(), image);
    QCOMPARE(column(QStringLiteral("logo")).toByteArray(), logo);

    // A configuration from the cloud keeps the state and the logo.
    const QByteArray cloudImage = defaultImage();
    provider->updateConfig(cloudImage, stateTime.addDays(1), 77);
    QCOMPARE(column(QStringLiteral("config")).toByteArray(), cloudImage);
    QCOMPARE(column(QStringLiteral("config_task")).toLongLong(), 77LL);
    QCOMPARE(column(QStringLiteral("state")).toByteArray(), QByteArray("{\"taxcode\":2}"));
    QCOMPARE(column(QStringLiteral("logo")).toByteArray(), logo);

    // A local save after them writes the pages' image and keeps the state they stored.
    const QByteArray again = saveLocally();
    QCOMPARE(column(QStringLiteral("config")).toByteArray(), again);
    QCOMPARE(column(QStringLiteral("config_task")).toLongLong(), 0LL);
    QCOMPARE(column(QStringLiteral("state")).toByteArray(), QByteArray("{\"taxcode\":2}"));
    QCOMPARE(column(QStringLiteral("state_date")).toDateTime(), stateTime);
    QCOMPARE(column(QStringLiteral("logo")).toByteArray(), logo);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestProfileWindows::commentAfterReadKeepsTheVersion()
{
    openWindows();
    // The device answers with a newer build: the configuration window stores its version.
    const QByteArray info =
        faketlv::u16(1, quint16(3 << 12 | 64)) + faketlv::u16(2, 121) + faketlv::u16(3, 0) + faketlv::u16(22, 256);
    world->fake.setHandler(1, [info](const FakeRequest&) { return FakeReply::ok(info); });
    world->fake.setHandler(6, [](const FakeRequest&) { return FakeReply::ok(faketlv::u16(23, 0)); });
    auto table = std::make_shared<FakePagedTable>(defaultImage(), 256);
    world->fake.setHandler(7, [table](const FakeRequest& r) { return table->handle(r); });
    action(config, QStringLiteral("Загрузка из ККТ"))->trigger();
    const QString version =
        scalar(world->db(), QStringLiteral("select version from device where id = %1").arg(id)).toString();
    QCOMPARE(version, QStringLiteral("3.64.121 Lan"));

    // The device window's card was loaded before: its comment keeps the new version.
    answerInput(QStringLiteral("касса 1"));
    emit device->commentLabel->linkActivated(QStringLiteral("#"));
    QCOMPARE(scalar(world->db(), QStringLiteral("select comment from device where id = %1").arg(id)).toString(),
             QStringLiteral("касса 1"));
    QCOMPARE(scalar(world->db(), QStringLiteral("select version from device where id = %1").arg(id)).toString(),
             version);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestProfileWindows::windowsOpenedBeforeTheProfileRow()
{
    // A device without a profile row: the windows open on none.
    execSql(world->db(), QStringLiteral("delete from profile where dev_id = %1").arg(id));
    openWindows();
    auto* provider = device->findChild<DeviceDataProvider*>();
    const QByteArray image = saveLocally();
    QVERIFY(!image.isEmpty());

    // The row the configuration window stored takes the logo and the state too.
    const QByteArray logo = storeLogo(16);
    QCOMPARE(logo, tools->logoPage()->deviceLogo().toDeviceData());
    QSignalSpy stored(provider, &DeviceDataProvider::stateUpdated);
    provider->updateState(QByteArray("{\"taxcode\":2}"), Clock::now());
    QCOMPARE(stored.count(), 1);
    QCOMPARE(column(QStringLiteral("state")).toByteArray(), QByteArray("{\"taxcode\":2}"));
    QCOMPARE(column(QStringLiteral("logo")).toByteArray(), logo);
    QCOMPARE(column(QStringLiteral("config")).toByteArray(), image);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestProfileWindows::localSaveIntoARowStoredMeanwhile()
{
    execSql(world->db(), QStringLiteral("delete from profile where dev_id = %1").arg(id));
    openWindows();
    auto* provider = device->findChild<DeviceDataProvider*>();
    // The device window's provider stores the row after the configuration window opened on none.
    const QDateTime stateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
    provider->updateState(QByteArray("{\"taxcode\":2}"), stateTime);
    QCOMPARE(world->count(QStringLiteral("profile")), 1);

    // The local save goes into that row and keeps what the provider stored.
    const QByteArray image = saveLocally();
    QVERIFY(MessageBox::shown().isEmpty());
    QVERIFY(!image.isEmpty());
    QVERIFY(config->hasProfile());
    QCOMPARE(world->count(QStringLiteral("profile")), 1);
    QCOMPARE(column(QStringLiteral("state")).toByteArray(), QByteArray("{\"taxcode\":2}"));
    QCOMPARE(column(QStringLiteral("state_date")).toDateTime(), stateTime);
    QCOMPARE(column(QStringLiteral("config_date")).toDateTime(), Clock::now());
}

void TestProfileWindows::failedInsertLooksAgain_data()
{
    // Which window's first insert the database refuses; the other one then stores the row.
    QTest::addColumn<bool>("configFirst");
    QTest::newRow("configuration window") << true;
    QTest::newRow("data provider") << false;
}

void TestProfileWindows::failedInsertLooksAgain()
{
    QFETCH(bool, configFirst);
    execSql(world->db(), QStringLiteral("delete from profile where dev_id = %1").arg(id));
    openWindows();
    auto* provider = device->findChild<DeviceDataProvider*>();
    QSignalSpy states(provider, &DeviceDataProvider::stateUpdated);
    const QDateTime stateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);

    world->refuse(QStringLiteral("profile"), QStringLiteral("insert"));
    if (configFirst) {
        MessageBox::answerNext(QMessageBox::Ok);
        saveLocally();
        QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка сохранения профиля в базе данных"));
        MessageBox::clear();
    } else {
        provider->updateState(QByteArray("{\"taxcode\":3}"), stateTime.addDays(-1));
        QCOMPARE(states.count(), 0);
    }
    QCOMPARE(world->count(QStringLiteral("profile")), 0);
    world->allow(QStringLiteral("profile"), QStringLiteral("insert"));

    QByteArray image;
    if (configFirst) {
        provider->updateState(QByteArray("{\"taxcode\":2}"), stateTime);
        QCOMPARE(states.count(), 1);
        image = saveLocally();
    } else {
        image = saveLocally();
        provider->updateState(QByteArray("{\"taxcode\":2}"), stateTime);
        QCOMPARE(states.count(), 1);
    }
    // Both ended in the one row, each with what it stored.
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(world->count(QStringLiteral("profile")), 1);
    QVERIFY(!image.isEmpty());
    QCOMPARE(column(QStringLiteral("config")).toByteArray(), image);
    QCOMPARE(column(QStringLiteral("state")).toByteArray(), QByteArray("{\"taxcode\":2}"));
    QCOMPARE(column(QStringLiteral("state_date")).toDateTime(), stateTime);
}

VELMORA_TEST_GUI_MAIN(TestProfileWindows)
#include "tst_profilewindows.moc"
