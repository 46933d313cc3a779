// The logo page against the store and the fake register: the stored logo, loads from files
// and from the device, the upload, the BMP file and the delete, with every refusal.

#include "fakemodelspaged.h"
#include "logobytes.h"
#include "testenv.h"
#include "tools/devicelogo.h"
#include "tools/logowidget.h"
#include "toolsfixture.h"
#include "widgets/filedialog.h"

#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using toolstest::button;

namespace {

// Serial given to every device the page helper adds.
const QString Serial = QStringLiteral("00000000000777");

// A 16 x 2 logo: the top row black on the left half.
const QByteArray SmallLogo = logoHeader(4, 16, 2, 0) + QByteArray::fromHex("ff000000");

// Draws a white picture with the top-left quarter black, or random black pixels when noisy; e.g.
// 16 x 2 blackens x 0 to 7 on row 0.
QImage picture(int width, int height, bool noisy = false)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Fixed seed, so the noisy picture is the same on every run.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (noisy ? random.bounded(2) == 1 : (x < width / 2 && y < height / 2))
                image.setPixel(x, y, qRgb(0, 0, 0));
    return image;
}

} // namespace

// Most cases give the page a logo through the fake store and check three things: the shown image,
// the page's DeviceLogo and the stored bytes.
class TestLogoWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void storedLogo_data();
    void storedLogo();
    void loadFromFile();
    void refusedFiles_data();
    void refusedFiles();
    void loadFromDevice_data();
    void loadFromDevice();
    void refusedDeviceLogo_data();
    void refusedDeviceLogo();
    void saveToDevice();
    void saveToFile();
    void deleteLogo();
    void deviceWithoutProfile();

private:
    // A page bound to a new stored device whose profile holds `logo`.
    std::unique_ptr<LogoWidget> page(const QByteArray& logo = QByteArray(8, '\0'), bool withProfile = true);
    void click(const QString& caption) { button(current.get(), caption)->click(); }

    toolstest::World world;
    QTemporaryDir dir;
    // The page under test; click acts on it, and reassigning it destroys the previous page.
    std::unique_ptr<LogoWidget> current;
    // Id of the device added by the latest page call, used to read back its stored logo.
    qint64 deviceId = 0;
};

void TestLogoWidget::init()
{
    MessageBox::clear();
    FileDialog::clear();
    world.fake.clear();
    // Destroys the previous case's page before the doubles and fake register are used again.
    current.reset();
}

// Each call adds a new device to the store, so two pages in one case never share stored logos.
std::unique_ptr<LogoWidget> TestLogoWidget::page(const QByteArray& logo, bool withProfile)
{
    deviceId = world.addDevice(Serial, QStringLiteral("3.64.120"), world.address(), withProfile, logo);
    auto widget = std::make_unique<LogoWidget>();
    widget->setDevice(deviceId, Serial, world.address());
    return widget;
}

void TestLogoWidget::storedLogo_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("shown");
    QTest::newRow("a logo") << SmallLogo << true;
    QTest::newRow("no logo") << QByteArray(8, '\0') << false;
    // Four bytes, shorter than the 8-byte header of the empty logo.
    QTest::newRow("garbage") << QByteArray("\x05\x00\x10\x00", 4) << false;
    // Header claims 4 data bytes but only 2 follow; a 16 x 2 one-bit image needs 16 * 2 / 8 = 4.
    QTest::newRow("raw part short") << logoHeader(4, 16, 2, 0) + QByteArray::fromHex("ff00") << false;
}

void TestLogoWidget::storedLogo()
{
    QFETCH(QByteArray, stored);
    QFETCH(bool, shown);
    current = page(stored);
    QCOMPARE(!current->shownImage().isNull(), shown);
    // Icons are checked in every row, with or without a logo.
    for (const QString& caption :
         {" Загрузить из ККТ ", " Выгрузить в ККТ ", " Загрузить из файла... ", " Сохранить в файл... ", " Удалить "})
        QVERIFY2(!button(current.get(), caption)->icon().isNull(), qPrintable(caption));
    if (shown) {
        QCOMPARE(current->shownImage().size(), QSize(16, 2));
        // The logo converts back to exactly the bytes it was read from.
        QCOMPARE(current->deviceLogo().toDeviceData(), stored);
    }
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestLogoWidget::loadFromFile()
{
    current = page();
    const QString path = dir.filePath(QStringLiteral("logo.png"));
    QVERIFY(picture(384, 100).save(path, "PNG"));

    // A cancelled file prompt changes nothing.
    FileDialog::answerNext(QString());
    click(QStringLiteral(" Загрузить из файла... "));
    QVERIFY(current->shownImage().isNull());

    FileDialog::answerNext(path);
    click(QStringLiteral(" Загрузить из файла... "));
    QCOMPARE(FileDialog::asked().last().caption, QStringLiteral("Имя файла для загрузки"));
    QCOMPARE(FileDialog::asked().last().filter, QStringLiteral("Все файлы (*.*)"));
    QCOMPARE(current->shownImage().size(), QSize(384, 100));
    const QByteArray stored = world.storedLogo(deviceId);
    // One bit per pixel after an 8-byte header: 384 * 100 / 8 = 4800 bytes, which also proves the
    // picture was stored unpacked.
    QCOMPARE(stored.size(), 8 + 4800);
    QCOMPARE(stored, current->deviceLogo().toDeviceData());
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestLogoWidget::refusedFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QImage>("image"); // null: a file that is no picture
    QTest::addColumn<QString>("text");
    QTest::newRow("not a picture") << "text.png" << QImage() << "Ошибка загрузки изображения";
    // Widths 64, 384 and 16 are accepted in other cases, while 100 and 385 are refused with this
    // text.
    QTest::newRow("100 wide") << "narrow.png" << picture(100, 20) << "Ошибка формата изображения";
    QTest::newRow("385 wide") << "wide.bmp" << picture(385, 20) << "Ошибка формата изображения";
    // Noise defeats packing; the plain 384 x 200 picture in loadFromDevice_data loads, so the
    // limit lies on the encoded size rather than on height.
    QTest::newRow("noise") << "noise.png" << picture(384, 171, true) << "Размер изображения слишком большой";
}

void TestLogoWidget::refusedFiles()
{
    QFETCH(QString, name);
    QFETCH(QImage, image);
    QFETCH(QString, text);
    current = page(SmallLogo);
    const QString path = dir.filePath(name);
    // A null picture means a file of plain text under a picture name, so no image reader can load
    // it.
    if (image.isNull()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("no picture here");
    } else {
        QVERIFY(image.save(path));
    }
    FileDialog::answerNext(path);
    MessageBox::answerNext(QMessageBox::Ok);
    click(QStringLiteral(" Загрузить из файла... "));
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка из файла"));
    QCOMPARE(MessageBox::lastShown().text, text);
    // A refused file leaves the shown image, the DeviceLogo and the stored bytes all unchanged.
    QCOMPARE(current->shownImage().size(), QSize(16, 2));
    QCOMPARE(current->deviceLogo().toDeviceData(), SmallLogo);
    QCOMPARE(world.storedLogo(deviceId), SmallLogo);
}

void TestLogoWidget::loadFromDevice_data()
{
    QTest::addColumn<QByteArray>("deviceLogo");
    QTest::addColumn<bool>("shown");
    DeviceLogo big;
    // QCOMPARE returns from the function it appears in on failure; the lambda confines that, so
    // the rows below are still added.
    [&] { QCOMPARE(big.loadFromImage(picture(384, 200)), 0); }();
    QTest::newRow("raw") << SmallLogo << true;
    // Row name says packed: the half-black 384 x 200 picture is expected to come out encoded
    // rather than as 9600 raw bytes.
    QTest::newRow("packed") << big.toDeviceData() << true;
    QTest::newRow("no logo") << QByteArray(8, '\0') << false;
}

void TestLogoWidget::loadFromDevice()
{
    QFETCH(QByteArray, deviceLogo);
    QFETCH(bool, shown);
    current = page(SmallLogo);
    // Serves the logo bytes through command 17 in pages of 512 bytes.
    FakePagedTable table(deviceLogo, 512);
    table.install(world.fake, 17);
    click(QStringLiteral(" Загрузить из ККТ "));
    // One request per page, so the whole table is read, no more and no less.
    QCOMPARE(world.fake.requests(17).size(), table.pageCount());
    QCOMPARE(!current->shownImage().isNull(), shown);
    QCOMPARE(current->deviceLogo().toDeviceData(), deviceLogo);
    // A logo read from the device is also written to the store.
    QCOMPARE(world.storedLogo(deviceId), deviceLogo);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestLogoWidget::refusedDeviceLogo_data()
{
    QTest::addColumn<QByteArray>("deviceLogo");
    // Wider than the 384 the file cases accept.
    QTest::newRow("width 390") << logoHeader(4, 390, 1, 0) + QByteArray(4, 'x');
    // Header claims 40 data bytes, but only 4 follow.
    QTest::newRow("size beyond the data") << logoHeader(40, 16, 2, 0) + QByteArray(4, 'x');
    // Packed form whose data stops one byte short of the 16 x 2 image.
    QTest::newRow("packed one byte short") << logoHeader(2, 16, 2, 1) + QByteArray::fromHex("03ff");
    // Raw form claiming 3 bytes where 16 x 2 needs 4.
    QTest::newRow("raw one byte short") << logoHeader(3, 16, 2, 0) + QByteArray(3, 'x');
}

void TestLogoWidget::refusedDeviceLogo()
{
    QFETCH(QByteArray, deviceLogo);
    current = page(SmallLogo);
    FakePagedTable table(deviceLogo, 512);
    table.install(world.fake, 17);
    MessageBox::answerNext(QMessageBox::Ok);
    click(QStringLiteral(" Загрузить из ККТ "));
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка логотипа из ККТ"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка формата изображения"));
    QCOMPARE(current->shownImage().size(), QSize(16, 2));
    QCOMPARE(current->deviceLogo().toDeviceData(), SmallLogo);
    QCOMPARE(world.storedLogo(deviceId), SmallLogo);
}

void TestLogoWidget::saveToDevice()
{
    FakeInfoModel info;
    // Page size the information reply reports; the sink below takes pages of the same size.
    info.pageSize = 256;
    info.install(world.fake);
    FakePagedSink sink(256);
    sink.install(world.fake, 16);

    // Without a logo the device is sent the empty one.
    current = page();
    MessageBox::answerNext(QMessageBox::Ok);
    click(QStringLiteral(" Выгрузить в ККТ "));
    QVERIFY(sink.faults().isEmpty());
    // Only the header is compared, since the sink may hold more bytes than the logo.
    QCOMPARE(sink.image().left(8), QByteArray(8, '\0'));
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Information);
    // The success message is shown without a title.
    QCOMPARE(MessageBox::lastShown().title, QString());
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Выгрузка логотипа успешно завершена"));

    // Replaces the first sink on command 16 so the second upload is collected separately.
    FakePagedSink second(256);
    second.install(world.fake, 16);
    current = page(SmallLogo);
    MessageBox::answerNext(QMessageBox::Ok);
    click(QStringLiteral(" Выгрузить в ККТ "));
    QCOMPARE(second.image().left(SmallLogo.size()), SmallLogo);
    // One success message per upload, none else.
    QCOMPARE(MessageBox::shown().size(), 2);
}

void TestLogoWidget::saveToFile()
{
    current = page();
    MessageBox::answerNext(QMessageBox::Ok);
    click(QStringLiteral(" Сохранить в файл... "));
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Сохранение логотипа в файл"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Нет изображения для сохранения"));
    // Refused before the file prompt opens.
    QVERIFY(FileDialog::asked().isEmpty());

    current = page(SmallLogo);
    const QString path = dir.filePath(QStringLiteral("saved.bmp"));
    FileDialog::answerNext(path);
    click(QStringLiteral(" Сохранить в файл... "));
    QCOMPARE(FileDialog::asked().last().filter, QStringLiteral("Файлы Bitmap (*.bmp)"));
    DeviceLogo back;
    // Reading the BMP back gives the same device bytes, so the save keeps the logo unchanged.
    QCOMPARE(back.loadFromFile(path), 0);
    QCOMPARE(back.toDeviceData(), SmallLogo);
    // Still only the earlier no-image message: a successful save shows nothing.
    QCOMPARE(MessageBox::shown().size(), 1);

    // A write that fails is said so.
    FileDialog::answerNext(dir.filePath(QStringLiteral("missing/folder/saved.bmp")));
    // Saving into folders that do not exist fails, and the failure is shown with this Ok answer.
    MessageBox::answerNext(QMessageBox::Ok);
    click(QStringLiteral(" Сохранить в файл... "));
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Сохранение логотипа в файл"));
}

void TestLogoWidget::deleteLogo()
{
    current = page(SmallLogo);
    // Declining the confirmation leaves the store and the page untouched.
    MessageBox::answerNext(QMessageBox::No);
    click(QStringLiteral(" Удалить "));
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Question);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Удаление логотипа"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Подтвердите удаление логотипа из БД"));
    QCOMPARE(world.storedLogo(deviceId), SmallLogo);
    QVERIFY(!current->shownImage().isNull());

    MessageBox::answerNext(QMessageBox::Yes);
    click(QStringLiteral(" Удалить "));
    // The two confirmations only; a completed delete adds no further message.
    QCOMPARE(MessageBox::shown().size(), 2);
    // Deleting stores the 8-byte empty logo rather than removing the bytes.
    QCOMPARE(world.storedLogo(deviceId), QByteArray(8, '\0'));
    QVERIFY(current->shownImage().isNull());
    QCOMPARE(current->deviceLogo().toDeviceData(), QByteArray(8, '\0'));
}

void TestLogoWidget::deviceWithoutProfile()
{
    // Shown but not kept; deleting reports the store.
    current = page(QByteArray(), false);
    // A device added with no profile row.
    const QString path = dir.filePath(QStringLiteral("kept.png"));
    QVERIFY(picture(64, 8).save(path, "PNG"));
    FileDialog::answerNext(path);
    click(QStringLiteral(" Загрузить из файла... "));
    QCOMPARE(current->shownImage().size(), QSize(64, 8));
    // The picture is shown, yet the profile table still has no row for the device.
    QVERIFY(
        scalar(velmora::db::database(), QStringLiteral("select count(*) from profile where dev_id = %1").arg(deviceId))
            .toInt()
        == 0);

    // The confirmation is answered Yes, then the store error is acknowledged with Ok.
    MessageBox::answerNext(QMessageBox::Yes);
    MessageBox::answerNext(QMessageBox::Ok);
    click(QStringLiteral(" Удалить "));
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Удаление логотипа"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка БД"));
}

VELMORA_TEST_GUI_MAIN(TestLogoWidget)
#include "tst_logowidget.moc"
