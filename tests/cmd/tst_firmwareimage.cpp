// The console tool's firmware image checks and its choice among the images of a folder.

#include "cmd/firmwarechoice.h"
#include "cmdfixtures.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using cmdfixtures::Image;
using imagefixtures::firmware;

namespace {

// Builds the device the images are judged against; flags defaults to 0.
FirmwareTarget device(quint16 version, quint16 build, quint8 bank, quint16 flags = 0)
{
    FirmwareTarget t;
    t.version = version;
    t.build = build;
    t.bank = bank;
    t.flags = flags;
    return t;
}

bool writeImage(const QString& path, const Image& image)
{
    QFile f(path);
    // Checks that the write covered the whole image, so a short write fails the setup instead of
    // reaching parse().
    return f.open(QIODevice::WriteOnly) && f.write(cmdfixtures::image(image)) == cmdfixtures::image(image).size();
}

} // namespace

Q_DECLARE_METATYPE(Image)

class TestFirmwareImage : public QObject
{
    Q_OBJECT

private slots:
    void parse();
    void fits_data();
    void fits();
    void choice_data();
    void choice();
    void oversizedFileIsNotLoaded();
    void reloadRefusesChangedFile();
};

void TestFirmwareImage::parse()
{
    FirmwareImage image;
    // The bank is read from the image: the same version and build on bank 1 parse with bank 1.
    QVERIFY(FirmwareImage::parse(cmdfixtures::image(firmware(0x2041, 77, 2, 0x6)), &image));
    QCOMPARE(image.version, quint16(0x2041));
    QCOMPARE(image.build, quint16(77));
    QCOMPARE(image.flags, quint16(0x6));
    QCOMPARE(image.bank, quint8(2));
    QVERIFY(FirmwareImage::parse(cmdfixtures::image(firmware(0x2041, 77, 1)), &image));
    QCOMPARE(image.bank, quint8(1));

    // Each corruption is tested on its own: a bad check value, or a size one short or one long.
    // Each must be refused.
    Image bad = firmware(0x2041, 77);
    bad.badCheck = true;
    QVERIFY(!FirmwareImage::parse(cmdfixtures::image(bad), &image));
    bad.badCheck = false;
    bad.sizeDelta = -1;
    QVERIFY(!FirmwareImage::parse(cmdfixtures::image(bad), &image));
    bad.sizeDelta = 1;
    QVERIFY(!FirmwareImage::parse(cmdfixtures::image(bad), &image));
    QVERIFY(!FirmwareImage::parse(QByteArray(), &image));
}

void TestFirmwareImage::fits_data()
{
    QTest::addColumn<Image>("image");
    QTest::addColumn<bool>("fits");
    // The device: 2.60 build 80, LAN, running from bank 1.
    QTest::newRow("newer build") << firmware(0x203C, 81) << true;
    QTest::newRow("newer version") << firmware(0x203D, 80) << true;
    QTest::newRow("same as installed") << firmware(0x203C, 80) << false;
    QTest::newRow("newer version, older build") << firmware(0x203D, 79) << false;
    QTest::newRow("older version, newer build") << firmware(0x203B, 99) << false;
    QTest::newRow("own bank") << firmware(0x203D, 90, 1) << false;
    QTest::newRow("debug") << firmware(0x203D, 90, 2, 0x1) << false;
    QTest::newRow("wifi") << firmware(0x203D, 90, 2, 0x2) << false;
    QTest::newRow("kazakh bit not compared") << firmware(0x203D, 90, 2, 0x4) << true;
    QTest::newRow("next major") << firmware(0x3040, 90) << true;
}

void TestFirmwareImage::fits()
{
    QFETCH(Image, image);
    QFETCH(bool, fits);
    FirmwareImage parsed;
    QVERIFY(FirmwareImage::parse(cmdfixtures::image(image), &parsed));
    QCOMPARE(firmwareFits(parsed, device(0x203C, 80, 1)), fits);

    // For a device on bank 2 only bank-1 images fit, and a WiFi device takes WiFi images.
    FirmwareImage flipped = parsed;
    // Flips both the image's bank and its WiFi bit, then tests against a bank-2 WiFi device. Every
    // row must keep its expected result under that mirror.
    flipped.bank = parsed.bank == 1 ? 2 : 1;
    flipped.flags ^= 0x2;
    QCOMPARE(firmwareFits(flipped, device(0x203C, 80, 2, 0x2)), fits);
}

void TestFirmwareImage::choice_data()
{
    QTest::addColumn<QList<Image>>("images"); // written as 1.bin, 2.bin, ...
    QTest::addColumn<int>("chosen");          // 0: none
    QTest::newRow("higher build wins") << QList<Image>{firmware(0x2040, 60), firmware(0x2040, 70)} << 2;
    QTest::newRow("higher build wins, other order") << QList<Image>{firmware(0x2040, 70), firmware(0x2040, 60)} << 1;
    QTest::newRow("higher version beats higher build")
        << QList<Image>{firmware(0x2041, 60), firmware(0x2040, 900)} << 1;
    QTest::newRow("higher version beats higher build, other order")
        << QList<Image>{firmware(0x2040, 900), firmware(0x2041, 60)} << 2;
    QTest::newRow("nothing fits") << QList<Image>{firmware(0x2037, 52), firmware(0x2050, 90, 1)} << 0;
}

void TestFirmwareImage::choice()
{
    QFETCH(QList<Image>, images);
    QFETCH(int, chosen);
    QTemporaryDir dir;
    QStringList visited;
    // The walk's order is the file system's; each case is listed in both orders, and the
    // choice must not depend on it.
    for (int i = 0; i < images.size(); ++i)
        QVERIFY(writeImage(dir.filePath(QStringLiteral("%1.bin").arg(i + 1)), images.at(i)));
    FirmwareImage picked;
    // The callback collects every path looked at. picked receives the parsed header of the winner.
    const QString found = findFirmware(
        dir.path(), device(0x2037, 52, 1), [&visited](const QString& p) { visited << p; }, &picked);
    // Every file is visited exactly once, including those that do not fit.
    QCOMPARE(visited.size(), images.size());
    if (chosen == 0) {
        QVERIFY(found.isEmpty());
        return;
    }
    // chosen is one-based and matches the file names; the version and build must match that file's
    // image.
    QVERIFY(found.endsWith(QStringLiteral("/%1.bin").arg(chosen)));
    QCOMPARE(picked.version, images.at(chosen - 1).version);
    QCOMPARE(picked.build, images.at(chosen - 1).build);
}

void TestFirmwareImage::oversizedFileIsNotLoaded()
{
    QTemporaryDir dir;
    // A sparse file far larger than memory would allow: tested by its size, never read.
    QFile big(dir.filePath(QStringLiteral("huge.bin")));
    QVERIFY(big.open(QIODevice::WriteOnly));
    // Sets the size to 64 GiB without writing data, so the file costs almost no disk space.
    QVERIFY(big.resize(qint64(64) * 1024 * 1024 * 1024));
    big.close();
    QByteArray bytes;
    FirmwareImage image;
    QVERIFY(!FirmwareImage::load(big.fileName(), &bytes, &image));
    QVERIFY(bytes.isEmpty());
    // The folder search skips the file as well rather than loading it.
    QVERIFY(findFirmware(dir.path(), device(0x2037, 52, 1)).isEmpty());
}

void TestFirmwareImage::reloadRefusesChangedFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    QVERIFY(writeImage(path, firmware(0x2040, 60)));
    FirmwareImage chosen;
    QCOMPARE(findFirmware(dir.path(), device(0x2037, 52, 1), {}, &chosen), path);

    QByteArray bytes;
    QCOMPARE(FirmwareImage::reload(path, chosen, &bytes), FirmwareImage::Reloaded);
    QCOMPARE(bytes, cmdfixtures::image(firmware(0x2040, 60)));

    // Another sound image under the same name, with the same version fields.
    Image other = firmware(0x2040, 60);
    // Only the contents differ, while version and build stay the same. reload still reports
    // Changed, so it compares more than the version fields.
    other.fill = 'y';
    QVERIFY(writeImage(path, other));
    bytes.clear();
    QCOMPARE(FirmwareImage::reload(path, chosen, &bytes), FirmwareImage::Changed);
    QVERIFY(bytes.isEmpty());

    // Cut short.
    QVERIFY(writeImage(path, firmware(0x2040, 60)));
    // Cut to 1000 bytes, the file is no longer the chosen image and is refused the same way.
    QVERIFY(QFile(path).resize(1000));
    QCOMPARE(FirmwareImage::reload(path, chosen, &bytes), FirmwareImage::Changed);

    QVERIFY(QFile::remove(path));
    // A missing file gives NotOpened, not Changed.
    QCOMPARE(FirmwareImage::reload(path, chosen, &bytes), FirmwareImage::NotOpened);
}

VELMORA_TEST_GUILESS_MAIN(TestFirmwareImage)
#include "tst_firmwareimage.moc"
