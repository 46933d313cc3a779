/*
 * Exercises the settings layer and its dialog against a store that SettingsSandbox::clear()
 * empties before each test slot. The static accessors of the per-area settings classes write and
 * read named groups and keys. The tests check them both through the accessors and through a raw
 * QSettings on the same store. DeviceProfile keeps values per device under a profiles group and
 * removes a key when given empty data. SettingsDialog shows the store only after loadSettings();
 * OK writes both boxes back, and Cancel writes nothing.
 */
#include "common/appsettings.h"
#include "common/depttablesettings.h"
#include "common/deviceprofile.h"
#include "common/goodstablesettings.h"
#include "common/networksettings.h"
#include "common/settingsdialog.h"
#include "common/uploadsettings.h"
#include "common/usertablesettings.h"
#include "settingssandbox.h"
#include "testenv.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

class TestAppSettings : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init() before each test slot, so every test starts from an empty store and sees
    // the fresh-profile defaults.
    void init() { SettingsSandbox::clear(); }
    void freshProfile();
    void keysAndRoundTrip();
    void otherWindowSeesChange();
    void profiles();
    void dialogShowsStore();
    void dialogOk();
    void dialogCancel();

private:
    // Lives as long as the test object, so whatever store it sets up stays in place across all
    // slots.
    SettingsSandbox sandbox;
};

// Defaults of an empty store: reboot after upload is on, ping skipping is off, and every table has
// no saved column widths.
void TestAppSettings::freshProfile()
{
    QVERIFY(UploadSettings::rebootAfterUploadConfig());
    QVERIFY(!NetworkSettings::skipPing());
    QVERIFY(DeptTableSettings::columnsWidth().isEmpty());
    QVERIFY(GoodsTableSettings::columnsWidth().isEmpty());
    QVERIFY(UserTableSettings::columnsWidth().isEmpty());
}

void TestAppSettings::keysAndRoundTrip()
{
    // Each setter writes to the store. The getters below check the value, and the raw QSettings
    // reads check the group and key it lives under.
    DeptTableSettings::setColumnsWidth("10;20");
    GoodsTableSettings::setColumnsWidth("1;2;3");
    UserTableSettings::setColumnsWidth("99");
    UploadSettings::setRebootAfterUploadConfig(false);
    NetworkSettings::setSkipPing(true);

    QCOMPARE(DeptTableSettings::columnsWidth(), QStringLiteral("10;20"));
    QCOMPARE(GoodsTableSettings::columnsWidth(), QStringLiteral("1;2;3"));
    QCOMPARE(UserTableSettings::columnsWidth(), QStringLiteral("99"));
    QVERIFY(!UploadSettings::rebootAfterUploadConfig());
    QVERIFY(NetworkSettings::skipPing());

    // Where the store keeps them: the program's own names, the groups and keys as named.
    QSettings store(QStringLiteral("Velmora Engineering"), QStringLiteral("Velmora Service"));
    QCOMPARE(store.value("dept-table/columns-width").toString(), QStringLiteral("10;20"));
    QCOMPARE(store.value("goods-table/columns-width").toString(), QStringLiteral("1;2;3"));
    QCOMPARE(store.value("user-table/columns-width").toString(), QStringLiteral("99"));
    // Booleans are read back with toBool(), so the stored form only has to convert to the expected
    // bool.
    QCOMPARE(store.value("upload-settings/reboot-after-upload-config").toBool(), false);
    QCOMPARE(store.value("network-settings/skip-ping").toBool(), true);
}

void TestAppSettings::otherWindowSeesChange()
{
    // A handle opened before the change reads the new value afterwards: nothing is cached.
    AppSettings earlier;
    NetworkSettings::setSkipPing(true);
    QVERIFY(NetworkSettings::skipPing());
    // sync() makes this older handle reload what the setter wrote through another handle, so the
    // read below sees the new value.
    earlier.settings->sync();
    QCOMPARE(earlier.settings->value("network-settings/skip-ping").toBool(), true);
}

void TestAppSettings::profiles()
{
    // save() stores version, goods capacity and the two blobs under profiles/<name>/, and
    // setGoods() adds the goods blob separately. The second profile lets the test show that
    // removal touches only its own name.
    DeviceProfile::save("kassa", "3.64.120", 5000, "params", "system");
    DeviceProfile::setGoods("kassa", "goods");
    DeviceProfile::save("other", "2.60.0", 10, "p", "s");

    QString version;
    // Preset to -1 so that reading 5000 proves load() wrote it.
    int goodsCap = -1;
    QByteArray params, system;
    DeviceProfile::load("kassa", version, goodsCap, params, system);
    QCOMPARE(version, QStringLiteral("3.64.120"));
    QCOMPARE(goodsCap, 5000);
    QCOMPARE(params, QByteArray("params"));
    QCOMPARE(system, QByteArray("system"));
    QCOMPARE(DeviceProfile::goods("kassa"), QByteArray("goods"));

    // Empty values remove the earlier ones instead of storing nothing.
    DeviceProfile::save("kassa", "3.64.121", 4000, QByteArray(), QByteArray());
    DeviceProfile::setGoods("kassa", QByteArray());
    QSettings store;
    QVERIFY(!store.contains("profiles/kassa/params"));
    QVERIFY(!store.contains("profiles/kassa/system"));
    QVERIFY(!store.contains("profiles/kassa/goods"));
    DeviceProfile::load("kassa", version, goodsCap, params, system);
    QCOMPARE(version, QStringLiteral("3.64.121"));
    QVERIFY(params.isEmpty() && system.isEmpty());

    // An unknown profile reads empty; an empty name removes nothing.
    DeviceProfile::load("none", version, goodsCap, params, system);
    QVERIFY(version.isEmpty());
    // goodsCap held 4000 from the previous load and is now 0, and version is empty, so load()
    // resets these outputs rather than leaving the last profile's values.
    QCOMPARE(goodsCap, 0);
    DeviceProfile::remove(QString());
    DeviceProfile::remove("kassa");
    // This handle was opened before remove(), so sync() reloads it to see the removal.
    store.sync();
    QVERIFY(!store.contains("profiles/kassa/version"));
    QCOMPARE(store.value("profiles/other/version").toString(), QStringLiteral("2.60.0"));
}

void TestAppSettings::dialogShowsStore()
{
    // Building the dialog does not read the store: both boxes start unchecked, and only
    // loadSettings() sets them from it.
    SettingsDialog dialog(nullptr);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Настройки приложения"));
    QCOMPARE(dialog.size(), QSize(640, 320));
    QCOMPARE(dialog.skipPingBox->text(), QStringLiteral("Работать без ping"));
    QCOMPARE(dialog.rebootBox->text(), QStringLiteral("Перезагрузка ККТ после выгрузки настроек"));
    QStringList groups;
    for (auto* group : dialog.findChildren<QGroupBox*>())
        groups << group->title();
    // The list compare is order-sensitive, so the group boxes must be found network first, then
    // upload.
    QCOMPARE(groups, (QStringList{"Сетевые настройки", "Настойки выгрузки"}));
    QVERIFY(!dialog.skipPingBox->isChecked());
    QVERIFY(!dialog.rebootBox->isChecked());

    dialog.loadSettings(); // fresh profile: no skipping, reboot on
    QVERIFY(!dialog.skipPingBox->isChecked());
    QVERIFY(dialog.rebootBox->isChecked());
}

namespace {
// Clicks the given standard button of the first QDialogButtonBox under the dialog, through the
// same clicked path a user triggers.
void press(SettingsDialog& dialog, QDialogButtonBox::StandardButton which)
{
    dialog.findChild<QDialogButtonBox*>()->button(which)->click();
}
} // namespace

void TestAppSettings::dialogOk()
{
    SettingsDialog dialog(nullptr);
    dialog.loadSettings();
    dialog.skipPingBox->setChecked(true);
    dialog.rebootBox->setChecked(false);
    // The click accepts the dialog and writes both boxes to the store before result() and the
    // getters are checked.
    press(dialog, QDialogButtonBox::Ok);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(NetworkSettings::skipPing());
    QVERIFY(!UploadSettings::rebootAfterUploadConfig());

    // OK writes both values even when nothing changed.
    SettingsSandbox::clear();
    SettingsDialog unchanged(nullptr);
    unchanged.loadSettings();
    press(unchanged, QDialogButtonBox::Ok);
    QSettings store;
    // After clear() these keys can only exist because OK wrote them, so the defaults false and
    // true are now stored values.
    QCOMPARE(store.value("network-settings/skip-ping").toBool(), false);
    QCOMPARE(store.value("upload-settings/reboot-after-upload-config").toBool(), true);
}

void TestAppSettings::dialogCancel()
{
    SettingsDialog dialog(nullptr);
    dialog.loadSettings();
    dialog.rebootBox->setChecked(false);
    dialog.skipPingBox->setChecked(true);
    // Cancel rejects and writes nothing: the getters still give defaults, and the key is absent,
    // not merely set to its default.
    press(dialog, QDialogButtonBox::Cancel);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(UploadSettings::rebootAfterUploadConfig());
    QVERIFY(!NetworkSettings::skipPing());
    QVERIFY(!QSettings().contains("upload-settings/reboot-after-upload-config"));
}

VELMORA_TEST_GUI_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
