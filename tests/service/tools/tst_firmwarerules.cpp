// The firmware dialog's choice of images for a device, and the boot-loader image checks, on
// generated image files.

#include "imagefixtures.h"
#include "testenv.h"
#include "tools/firmwarerules.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using imagefixtures::Boot;
using imagefixtures::firmware;
using imagefixtures::Image;

namespace {

// A device as its information reply describes it.
DeviceVersion device(quint16 version, int build, int bank, quint32 flags = 0, quint32 boot = 0)
{
    DeviceVersion v;
    // Flags and the boot version default to 0, which the suits rows use for a LAN, Russian device.
    v.fromJson(
        Json{{"version", version}, {"build", build}, {"flags", flags}, {"flash_bank", bank}, {"boot_version", boot}});
    return v;
}

bool write(const QString& path, const QByteArray& bytes)
{
    // Creates the nested folders, such as sub/deeper, before the file is opened.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

FirmwareImage parsed(const Image& i)
{
    FirmwareImage image;
    // The result of parse is not checked here; the rules are handed whatever parse leaves in
    // image.
    FirmwareImage::parse(imagefixtures::image(i), &image);
    return image;
}

} // namespace

// QTest::addColumn and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(Image)
Q_DECLARE_METATYPE(DeviceVersion)

class TestFirmwareRules : public QObject
{
    Q_OBJECT

private slots:
    void suits_data();
    void suits();
    void identity();
    void folderChoice();
    void tieKeepsFirstFound();
    void texts();
    void bootImages();
};

void TestFirmwareRules::suits_data()
{
    QTest::addColumn<DeviceVersion>("device");
    QTest::addColumn<Image>("image");
    QTest::addColumn<bool>("suits");
    // 3.64.120, LAN, Russian, running from bank 1.
    const DeviceVersion ru = device(0x3040, 120, 1);
    // These rows show an image suits only when neither its version nor its build is older than the
    // device's.
    QTest::newRow("same version and build") << ru << firmware(0x3040, 120) << true;
    QTest::newRow("newer build") << ru << firmware(0x3040, 130) << true;
    QTest::newRow("newer version and build") << ru << firmware(0x3041, 121) << true;
    QTest::newRow("newer version, older build") << ru << firmware(0x3041, 10) << false;
    QTest::newRow("older version, newer build") << ru << firmware(0x303F, 500) << false;
    // An image for the bank the device is running from is refused, even when it is newer.
    QTest::newRow("own bank") << ru << firmware(0x3041, 200, 1) << false;
    // Each of these differs from the device in one flag bit, and each is refused.
    QTest::newRow("debug build") << ru << firmware(0x3041, 200, 2, 0x1) << false;
    QTest::newRow("Kazakh image, Russian device") << ru << firmware(0x3041, 200, 2, 0x4) << false;
    QTest::newRow("WiFi image, LAN device") << ru << firmware(0x3041, 200, 2, 0x2) << false;

    // 3.64.120, WiFi, Kazakh, running from bank 2.
    const DeviceVersion kzWifi = device(0x3040, 120, 2, 0x2 | 0x4);
    QTest::newRow("Kazakh WiFi image") << kzWifi << firmware(0x3040, 125, 1, 0x6) << true;
    QTest::newRow("Russian image, Kazakh device") << kzWifi << firmware(0x3040, 125, 1, 0x2) << false;
    QTest::newRow("LAN image, WiFi device") << kzWifi << firmware(0x3040, 125, 1, 0x4) << false;
    // Both banks are refused for their own running device, so the rule follows the device's bank
    // rather than favouring bank 1.
    QTest::newRow("bank 2 image, bank 2 device") << kzWifi << firmware(0x3040, 125, 2, 0x6) << false;

    // The version word compares unsigned: a major of 8 or more is still newer.
    QTest::newRow("high major") << ru << firmware(0x8001, 120) << true;
}

void TestFirmwareRules::suits()
{
    QFETCH(DeviceVersion, device);
    QFETCH(Image, image);
    QFETCH(bool, suits);
    QCOMPARE(firmwarerules::suits(parsed(image), device), suits);
}

void TestFirmwareRules::identity()
{
    QVERIFY(firmwarerules::identityComplete(device(0x3040, 120, 1)));
    QCOMPARE(firmwarerules::versionWord(device(0x3040, 120, 1)), quint16(0x3040));
    // A zero bank, build or version each leaves the identity incomplete, so suits has nothing to
    // compare against.
    QVERIFY(!firmwarerules::identityComplete(device(0x3040, 120, 0)));
    QVERIFY(!firmwarerules::identityComplete(device(0x3040, 0, 1)));
    QVERIFY(!firmwarerules::identityComplete(device(0, 120, 1)));

    // A stored version text holds neither bank nor interface.
    DeviceVersion stored;
    stored.parse(QStringLiteral("3.64.120"));
    QVERIFY(!firmwarerules::identityComplete(stored));
}

void TestFirmwareRules::folderChoice()
{
    QTemporaryDir dir;
    const DeviceVersion dev = device(0x3040, 120, 1);
    QVERIFY(write(dir.filePath(QStringLiteral("a.bin")), imagefixtures::image(firmware(0x3041, 10))));
    QVERIFY(write(dir.filePath(QStringLiteral("sub/deeper/b.bin")), imagefixtures::image(firmware(0x3040, 130))));
    // Better on paper, but unsound, of another name or not for this device.
    Image broken = firmware(0x3042, 200);
    broken.badCheck = true;
    QVERIFY(write(dir.filePath(QStringLiteral("broken.bin")), imagefixtures::image(broken)));
    Image longer = firmware(0x3042, 200);
    longer.sizeDelta = 4;
    QVERIFY(write(dir.filePath(QStringLiteral("long.bin")), imagefixtures::image(longer)));
    QVERIFY(write(dir.filePath(QStringLiteral("c.img")), imagefixtures::image(firmware(0x3042, 200))));
    QVERIFY(write(dir.filePath(QStringLiteral("kz.bin")), imagefixtures::image(firmware(0x3042, 200, 2, 0x4))));

    FirmwareImage chosen;
    // The search goes into subfolders and keeps the best image that suits; a.bin is skipped
    // because its build 10 is older than the device's 120.
    QCOMPARE(firmwarerules::findFirmware(dir.path(), dev, &chosen), dir.filePath(QStringLiteral("sub/deeper/b.bin")));
    QCOMPARE(chosen.version, quint16(0x3040));
    QCOMPARE(chosen.build, quint16(130));

    // A folder that does not exist yields an empty path.
    QVERIFY(firmwarerules::findFirmware(dir.filePath(QStringLiteral("sub/none")), dev, &chosen).isEmpty());
}

void TestFirmwareRules::tieKeepsFirstFound()
{
    QTemporaryDir dir;
    Image one = firmware(0x3040, 130);
    Image two = one;
    // Only the filler differs, so both images rank the same; the expected file is whichever
    // QDirIterator yields first, not one fixed by name.
    two.fill = 'y';
    QVERIFY(write(dir.filePath(QStringLiteral("one.bin")), imagefixtures::image(one)));
    QVERIFY(write(dir.filePath(QStringLiteral("two.bin")), imagefixtures::image(two)));
    QDirIterator it(dir.path(), {QStringLiteral("*.bin")}, QDir::Files, QDirIterator::Subdirectories);
    const QString first = it.next();
    FirmwareImage chosen;
    QCOMPARE(firmwarerules::findFirmware(dir.path(), device(0x3040, 120, 1), &chosen), first);
}

void TestFirmwareRules::texts()
{
    QCOMPARE(firmwarerules::imageText(parsed(firmware(0x3040, 130))), QStringLiteral("3.64.130 Lan"));
    // Version 0x3041 reads as 3.65, and flags 0x6 add the WiFi and Kz words.
    QCOMPARE(firmwarerules::imageText(parsed(firmware(0x3041, 7, 2, 0x6))), QStringLiteral("3.65.7 WiFi Kz"));
    // The three low bytes 01, 02, 03 are printed from the lowest up, and the top byte does not
    // appear.
    QCOMPARE(firmwarerules::bootVersionText(0x7F030201u), QStringLiteral("1.2.3"));
}

void TestFirmwareRules::bootImages()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("boot.bin"));
    Boot boot;
    boot.version = 0x00050201;
    QVERIFY(write(path, imagefixtures::boot(boot)));
    BootImage image;
    QByteArray bytes;
    // load fills both the raw bytes and the parsed header.
    QCOMPARE(BootImage::load(path, &bytes, &image), deviceimage::Loaded);
    QCOMPARE(bytes, imagefixtures::boot(boot));
    QCOMPARE(image.version, quint32(0x00050201));

    // Newer only: an equal version is refused.
    QVERIFY(firmwarerules::bootNewer(image, device(0x3040, 120, 1, 0, 0x00050200)));
    QVERIFY(!firmwarerules::bootNewer(image, device(0x3040, 120, 1, 0, 0x00050201)));
    // A device boot version of 0x01000000 is above the image's 0x00050201, so the image is not
    // newer.
    QVERIFY(!firmwarerules::bootNewer(image, device(0x3040, 120, 1, 0, 0x01000000)));

    QCOMPARE(BootImage::load(dir.filePath(QStringLiteral("none.bin")), &bytes, &image), deviceimage::NotOpened);
    Boot bad = boot;
    bad.badCheck = true;
    QVERIFY(write(path, imagefixtures::boot(bad)));
    QCOMPARE(BootImage::load(path, &bytes, &image), deviceimage::BadFormat);
    // A size off by one either way, or by far more, is refused the same way.
    for (int delta : {-1, 1, 500000}) {
        Boot sized = boot;
        sized.sizeDelta = delta;
        QVERIFY(write(path, imagefixtures::boot(sized)));
        QCOMPARE(BootImage::load(path, &bytes, &image), deviceimage::BadFormat);
    }

    // The upload reads the chosen file again and refuses another image under its name.
    QVERIFY(write(path, imagefixtures::boot(boot)));
    BootImage chosen;
    // The bytes pointer may be null when only the header is wanted.
    QCOMPARE(BootImage::load(path, nullptr, &chosen), deviceimage::Loaded);
    Boot other = boot;
    other.fill = 'c';
    QVERIFY(write(path, imagefixtures::boot(other)));
    bytes.clear();
    // The file under the chosen name now holds different contents, so reload refuses it and leaves
    // bytes empty.
    QCOMPARE(BootImage::reload(path, chosen, &bytes), FirmwareImage::Changed);
    QVERIFY(bytes.isEmpty());
    QVERIFY(write(path, imagefixtures::boot(boot)));
    // With the original contents back, reload accepts the file and hands over its bytes.
    QCOMPARE(BootImage::reload(path, chosen, &bytes), FirmwareImage::Reloaded);
    QCOMPARE(bytes, imagefixtures::boot(boot));
}

VELMORA_TEST_GUILESS_MAIN(TestFirmwareRules)
#include "tst_firmwarerules.moc"
