// The device logo record: images in and out, the device's header with its raw and packed
// forms, and every refusal.

#include "logobytes.h"
#include "testenv.h"
#include "tools/devicelogo.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A white image with a black frame one dot wide and a black top-left quarter.
QImage drawing(int width, int height)
{
    // Format_RGB32 gives loadFromImage a colour picture to reduce to black and white, unlike the
    // 1-bit pictures in monoImageKeepsItsValues.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < width; ++x) {
        image.setPixel(x, 0, qRgb(0, 0, 0));
        image.setPixel(x, height - 1, qRgb(0, 0, 0));
    }
    for (int y = 0; y < height; ++y) {
        image.setPixel(0, y, qRgb(0, 0, 0));
        image.setPixel(width - 1, y, qRgb(0, 0, 0));
    }
    // Runs after the frame, so the quarter overwrites frame dots it shares; both are black, so the
    // order does not change the picture.
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // The fixed seed makes every run draw the same dots, so the TooLarge row in refusedImages
    // repeats exactly; random dots give packing few repeats to merge.
    QRandomGenerator random(1234);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random.bounded(2) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image;
}

// Black dots of an image by position, whatever its format.
QVector<bool> blackDots(const QImage& image)
{
    QVector<bool> dots;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            dots.append(qGray(image.pixel(x, y)) < 128);
    return dots;
}

bool sameRecord(const DeviceLogo& a, const DeviceLogo& b)
{
    // All six fields must match, so a refused step that touched only the packed bytes or the flags
    // would still be caught.
    return a.size == b.size && a.width == b.width && a.height == b.height && a.flags == b.flags && a.bitmap == b.bitmap
           && a.packed == b.packed;
}

// A logo held before a refused step, to show that the step changed nothing.
DeviceLogo heldLogo()
{
    DeviceLogo logo;
    // QCOMPARE returns from the function it sits in when it fails, which cannot compile in a
    // function returning DeviceLogo; the immediately called lambda gives it a void body to return
    // from.
    [&] { QCOMPARE(logo.loadFromImage(drawing(16, 4)), int(DeviceLogo::Done)); }();
    return logo;
}

} // namespace

class TestDeviceLogo : public QObject
{
    Q_OBJECT

private slots:
    void rawImageRoundTrip();
    void largeImageIsPacked();
    void blackIsPrinted();
    void monoImageKeepsItsValues();
    void refusedImages_data();
    void refusedImages();
    void refusedFiles();
    void emptyLogo();
    void deviceData_data();
    void deviceData();
    void refusedDeviceData_data();
    void refusedDeviceData();
    void shortBitmapIsNeverReadPast();

private:
    // One folder serves every slot and is removed when the test object is destroyed; slots reuse
    // file names such as refused.png by overwriting them.
    QTemporaryDir dir;
};

void TestDeviceLogo::rawImageRoundTrip()
{
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    const QImage source = drawing(384, 100);
    // Going through a saved PNG tests loadFromFile, the route the page uses, rather than only
    // loadFromImage.
    QVERIFY(source.save(path, "PNG"));

    DeviceLogo logo;
    QCOMPARE(logo.loadFromFile(path), int(DeviceLogo::Done));
    QCOMPARE(logo.width, quint16(384));
    QCOMPARE(logo.height, quint16(100));
    // The raw part takes one bit per dot, 384 / 8 = 48 bytes per row, and 48 × 100 = 4800 bytes,
    // which is also the size the header carries.
    QCOMPARE(logo.size, quint16(4800));
    QCOMPARE(logo.flags, quint16(0));
    QCOMPARE(logo.bitmap.size(), 4800);
    QVERIFY(logo.packed.isEmpty());

    const QByteArray data = logo.toDeviceData();
    // logoHeader builds the expected eight bytes independently, so this also checks the
    // little-endian order of each field.
    QCOMPARE(data.left(8), logoHeader(4800, 384, 100, 0));
    QCOMPARE(data.mid(8), logo.bitmap);

    DeviceLogo back;
    QCOMPARE(back.fromDeviceData(data), int(DeviceLogo::Done));
    // Reading the written bytes back must rebuild every field, including an empty packed part for
    // a raw logo.
    QVERIFY(sameRecord(back, logo));
    const QImage shown = back.toImage();
    QCOMPARE(shown.format(), QImage::Format_Mono);
    QCOMPARE(shown.size(), QSize(384, 100));
    QCOMPARE(blackDots(shown), blackDots(source));

    // What the page saves to a file is read back as the same logo.
    const QString bmp = dir.filePath(QStringLiteral("logo.bmp"));
    // The 1-bit image from toImage must survive a BMP save and reload with the same bitmap, so the
    // shown picture loses nothing.
    QVERIFY(shown.save(bmp, "BMP"));
    DeviceLogo again;
    QCOMPARE(again.loadFromFile(bmp), int(DeviceLogo::Done));
    QCOMPARE(again.bitmap, logo.bitmap);
}

void TestDeviceLogo::largeImageIsPacked()
{
    // 384 x 171 = 65664 dots: past the raw limit of 65479.
    DeviceLogo logo;
    QCOMPARE(logo.loadFromImage(drawing(384, 171)), int(DeviceLogo::Done));
    // Flag 1 marks the packed form; the raw bitmap is still kept alongside the packed bytes.
    QCOMPARE(logo.flags, quint16(1));
    QCOMPARE(logo.bitmap.size(), 48 * 171);
    QVERIFY(!logo.packed.isEmpty());
    QVERIFY(logo.packed.size() < 8184);
    // For a packed logo the header size counts the packed bytes rather than the bitmap bytes.
    QCOMPARE(logo.size, quint16(logo.packed.size()));

    const QByteArray data = logo.toDeviceData();
    QCOMPARE(data.left(8), logoHeader(logo.size, 384, 171, 1));
    QCOMPARE(data.mid(8), logo.packed);
    DeviceLogo back;
    QCOMPARE(back.fromDeviceData(data), int(DeviceLogo::Done));
    QVERIFY(sameRecord(back, logo));
    QCOMPARE(blackDots(back.toImage()), blackDots(drawing(384, 171)));

    // The largest raw bitmap stays raw: 65472 dots.
    QCOMPARE(logo.loadFromImage(drawing(384, 170)), int(DeviceLogo::Done));
    QCOMPARE(logo.flags, quint16(0));
    // Back in raw form the size is the bitmap size again, 48 × 170 = 8160 bytes; the same object
    // is reused, so this load also replaces the previous packed record.
    QCOMPARE(logo.size, quint16(48 * 170));

    // A blank picture far taller still packs into the limit.
    QImage blank(384, 1200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // A tall blank picture has long uniform stretches, so it packs far below its raw size of 48 ×
    // 1200 bytes.
    QCOMPARE(logo.loadFromImage(blank), int(DeviceLogo::Done));
    QCOMPARE(logo.flags, quint16(1));
    QVERIFY(logo.size <= 8184);
}

void TestDeviceLogo::blackIsPrinted()
{
    QImage image(16, 2, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int x = 0; x < 4; ++x)
        image.setPixel(x, 0, qRgb(0, 0, 0));
    image.setPixel(15, 1, qRgb(0, 0, 0));
    DeviceLogo logo;
    QCOMPARE(logo.loadFromImage(image), int(DeviceLogo::Done));
    // Row 0 has dots 0 to 3 black, the top four bits of its first byte, giving f0 00; row 1 has
    // only dot 15 black, the lowest bit of its second byte, giving 00 01; a set bit means a black,
    // printed dot.
    QCOMPARE(logo.bitmap, QByteArray::fromHex("f000"
                                              "0001"));
    const QImage shown = logo.toImage();
    QCOMPARE(shown.color(0), qRgb(0, 0, 0));
    QCOMPARE(shown.color(1), qRgb(255, 255, 255));
    // The palette puts black at index 0, so each byte of the shown scan line is the bitwise
    // inverse of the bitmap byte: f0 00 becomes 0f ff.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(shown.constScanLine(0)), 2), QByteArray::fromHex("0fff"));
}

void TestDeviceLogo::monoImageKeepsItsValues()
{
    // A 1-bit picture whose palette has black at index 1 and one whose palette is inverted:
    // both are taken by their pixel values.
    for (bool inverted : {false, true}) {
        QImage image(8, 1, QImage::Format_Mono);
        image.setColorCount(2);
        image.setColor(0, inverted ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        image.setColor(1, inverted ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        // fill(0) sets every dot to index 0 and the next line sets only dot 0 to index 1; in both
        // palettes the bitmap comes out 80, so the index is taken and the palette colour is not.
        image.fill(0);
        image.setPixel(0, 0, 1);
        DeviceLogo logo;
        QCOMPARE(logo.loadFromImage(image), int(DeviceLogo::Done));
        QCOMPARE(logo.bitmap, QByteArray::fromHex("80"));
        // MonoLSB stores bits in the opposite order within each byte, yet the bitmap is the same,
        // so the bit order of the source does not leak through.
        QCOMPARE(logo.loadFromImage(image.convertToFormat(QImage::Format_MonoLSB)), int(DeviceLogo::Done));
        QCOMPARE(logo.bitmap, QByteArray::fromHex("80"));
    }
}

void TestDeviceLogo::refusedImages_data()
{
    QTest::addColumn<QImage>("image");
    QTest::addColumn<int>("result");
    QTest::newRow("385 wide") << drawing(385, 10) << int(DeviceLogo::BadFormat);
    QTest::newRow("100 wide") << drawing(100, 10) << int(DeviceLogo::BadFormat);
    QTest::newRow("392 wide") << drawing(392, 10) << int(DeviceLogo::BadFormat);
    // 384 wide is accepted, but the fixed-seed noise cannot pack below the limit once the raw form
    // is too large.
    QTest::newRow("noise packs too large") << noise(384, 171) << int(DeviceLogo::TooLarge);
}

void TestDeviceLogo::refusedImages()
{
    QFETCH(QImage, image);
    QFETCH(int, result);
    DeviceLogo logo = heldLogo();
    // A copy taken before the step so sameRecord can show the refusal left every field as it was.
    const DeviceLogo before = logo;
    QCOMPARE(logo.loadFromImage(image), result);
    QVERIFY(sameRecord(logo, before));

    const QString path = dir.filePath(QStringLiteral("refused.png"));
    QVERIFY(image.save(path, "PNG"));
    // The same picture read from a PNG file must be refused with the same result code.
    QCOMPARE(logo.loadFromFile(path), result);
    QVERIFY(sameRecord(logo, before));
}

void TestDeviceLogo::refusedFiles()
{
    DeviceLogo logo = heldLogo();
    const DeviceLogo before = logo;

    // A missing file and a file of text are both NotAnImage, ahead of any size check.
    QCOMPARE(logo.loadFromFile(dir.filePath(QStringLiteral("missing.png"))), int(DeviceLogo::NotAnImage));
    const QString text = dir.filePath(QStringLiteral("notes.png"));
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture at all");
    }
    QCOMPARE(logo.loadFromFile(text), int(DeviceLogo::NotAnImage));

    // Heights the header cannot hold, and pictures no packing can fit, are refused by the
    // size the file declares.
    QImage tall(8, 65536, QImage::Format_Mono);
    tall.fill(0);
    const QString tallPath = dir.filePath(QStringLiteral("tall.png"));
    QVERIFY(tall.save(tallPath, "PNG"));
    QCOMPARE(logo.loadFromFile(tallPath), int(DeviceLogo::BadFormat));
    QImage huge(384, 20000, QImage::Format_Mono);
    huge.fill(0);
    const QString hugePath = dir.filePath(QStringLiteral("huge.png"));
    QVERIFY(huge.save(hugePath, "PNG"));
    QCOMPARE(logo.loadFromFile(hugePath), int(DeviceLogo::TooLarge));
    QVERIFY(sameRecord(logo, before));
}

void TestDeviceLogo::emptyLogo()
{
    DeviceLogo logo;
    // An empty record still writes a full header of eight zero bytes and no data part.
    QCOMPARE(logo.toDeviceData(), QByteArray(8, '\0'));
    QVERIFY(logo.toImage().isNull());

    logo = heldLogo();
    // A header of all zeros is accepted as an empty logo and replaces the drawing held before it,
    // unlike the refused inputs, which leave the record untouched.
    QCOMPARE(logo.fromDeviceData(QByteArray(8, '\0')), int(DeviceLogo::Done));
    QVERIFY(logo.isEmpty());
    QVERIFY(logo.bitmap.isEmpty());
    QVERIFY(logo.packed.isEmpty());
    QVERIFY(logo.toImage().isNull());
    QCOMPARE(logo.toDeviceData(), QByteArray(8, '\0'));

    logo = heldLogo();
    // clear() returns the record to the same empty state that writes eight zero bytes.
    logo.clear();
    QCOMPARE(logo.toDeviceData(), QByteArray(8, '\0'));
}

void TestDeviceLogo::deviceData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("bitmap");
    QTest::addColumn<QByteArray>("sent"); // what toDeviceData gives back
    const QByteArray raw = QByteArray::fromHex("ff00"
                                               "0ff0");
    // A raw part of 16 / 8 × 2 = 4 bytes, matching the size in the header.
    QTest::newRow("raw") << logoHeader(4, 16, 2, 0) + raw << raw << logoHeader(4, 16, 2, 0) + raw;
    QTest::newRow("raw, bytes after the part ignored")
        << logoHeader(4, 16, 2, 0) + raw + "tail" << raw << logoHeader(4, 16, 2, 0) + raw;
    QTest::newRow("raw, only bit 0 of byte 6 counts")
        << logoHeader(4, 16, 2, 0x0100) + raw << raw << logoHeader(4, 16, 2, 0x0100) + raw;
    const QByteArray packed = QByteArray::fromHex("01ff"
                                                  "0033"
                                                  "0100"
                                                  "fe0ff0");
    QTest::newRow("packed, with an empty packet")
        << logoHeader(9, 16, 2, 1) + packed << raw << logoHeader(9, 16, 2, 1) + packed;
    const QByteArray run = QByteArray::fromHex("7f00"
                                               "7f00"
                                               "7f00"
                                               "7f00"
                                               "14ff");
    // 384 / 8 × 11 = 528 bitmap bytes: four 7f00 packets give 4 × 127 = 508 zero bytes and 14ff
    // gives 20 bytes of ff, as the expected bitmap states.
    QTest::newRow("packed runs") << logoHeader(10, 384, 11, 1) + run
                                 << QByteArray(4 * 127, '\0') + QByteArray(20, '\xff')
                                 << logoHeader(10, 384, 11, 1) + run;
}

void TestDeviceLogo::deviceData()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, bitmap);
    QFETCH(QByteArray, sent);
    DeviceLogo logo;
    QCOMPARE(logo.fromDeviceData(data), int(DeviceLogo::Done));
    QCOMPARE(logo.bitmap, bitmap);
    QCOMPARE(logo.toDeviceData(), sent);
    // The image size always comes from the header fields, here 16 × 2 or 384 × 11.
    QCOMPARE(logo.toImage().size(), QSize(logo.width, logo.height));
}

void TestDeviceLogo::refusedDeviceData_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("result");
    QTest::newRow("nothing") << QByteArray() << int(DeviceLogo::BadFormat);
    // Fewer bytes than the eight-byte header are refused before any field is read.
    QTest::newRow("seven bytes") << QByteArray(7, '\0') << int(DeviceLogo::BadFormat);
    // The header claims five data bytes but only four follow.
    QTest::newRow("size beyond the bytes")
        << logoHeader(5, 16, 2, 0) + QByteArray(4, 'x') << int(DeviceLogo::BadFormat);
    // The widths 390, 392 and 12 are refused as BadFormat even when enough bytes follow, while 16
    // and 384 pass in deviceData.
    QTest::newRow("width 390") << logoHeader(4, 390, 1, 0) + QByteArray(4, 'x') << int(DeviceLogo::BadFormat);
    QTest::newRow("width 392") << logoHeader(49, 392, 1, 0) + QByteArray(49, 'x') << int(DeviceLogo::BadFormat);
    QTest::newRow("width 12") << logoHeader(2, 12, 1, 0) + QByteArray(2, 'x') << int(DeviceLogo::BadFormat);
    // These packed parts unpack to one byte fewer or one byte more than the 4 bytes a 16 × 2 logo
    // needs, and are refused as BadData, not BadFormat.
    QTest::newRow("packed, one byte short")
        << logoHeader(2, 16, 2, 1) + QByteArray::fromHex("03ff") << int(DeviceLogo::BadData);
    QTest::newRow("packed, one byte long")
        << logoHeader(2, 16, 2, 1) + QByteArray::fromHex("05ff") << int(DeviceLogo::BadData);
    QTest::newRow("packed, cut short") << logoHeader(3, 16, 2, 1) + QByteArray::fromHex("fbff00")
                                       << int(DeviceLogo::BadData);
    QTest::newRow("raw, one byte short") << logoHeader(3, 16, 2, 0) + QByteArray(3, 'x') << int(DeviceLogo::BadData);
    // A raw header with size 0 but a nonzero width and height is refused even though four bytes
    // follow; only the all-zero header counts as empty.
    QTest::newRow("raw, no part") << logoHeader(0, 16, 2, 0) + QByteArray(4, 'x') << int(DeviceLogo::BadData);
}

void TestDeviceLogo::refusedDeviceData()
{
    QFETCH(QByteArray, data);
    QFETCH(int, result);
    DeviceLogo logo = heldLogo();
    const DeviceLogo before = logo;
    QCOMPARE(logo.fromDeviceData(data), result);
    QVERIFY(sameRecord(logo, before));
}

void TestDeviceLogo::shortBitmapIsNeverReadPast()
{
    // A record whose bitmap holds fewer rows than its header: the missing rows show white.
    DeviceLogo logo;
    // Fields set by hand so the bitmap holds one row of 16 dots while the header asks for three
    // rows, which would need 6 bytes.
    logo.size = 2;
    logo.width = 16;
    logo.height = 3;
    logo.bitmap = QByteArray::fromHex("ffff");
    const QImage shown = logo.toImage();
    QCOMPARE(shown.size(), QSize(16, 3));
    // Row 0 comes from the ff bytes and is black; rows 1 and 2 have no bitmap bytes and come out
    // white.
    QCOMPARE(qGray(shown.pixel(0, 0)), 0);
    QCOMPARE(qGray(shown.pixel(0, 1)), 255);
    QCOMPARE(qGray(shown.pixel(15, 2)), 255);
}

VELMORA_TEST_GUI_MAIN(TestDeviceLogo)
#include "tst_devicelogo.moc"
