// The firmware dialog against the fake register and generated image files: the re-read
// identity, the folder search, both uploads, the re-check of the bytes sent, and the busy
// mark after failures and cancels.

#include "fakemodelsfirmware.h"
#include "imagefixtures.h"
#include "testenv.h"
#include "tools/firmwaretools.h"
#include "toolsfixture.h"
#include "widgets/filedialog.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

using imagefixtures::firmware;
using toolstest::button;

namespace {

// Exact warning text that each of the four file and upload buttons must show while the dialog has
// not yet re-read the device; compared word for word in rereadFirst.
const QString RereadFirst = QStringLiteral("Обновите информацию о текущей версии ПО ККТ!");
// Exact refusal text, shown both when setDevice meets a stored build that takes no update and when
// a boot-loader upload is tried on a build below 83.
const QString Unsupported = QStringLiteral("Для данной версии обновление ПО ККТ не поддерживается");

// Builds the stored version the dialog is constructed with by parsing text such as "3.64.120", so
// each test states the version the way it appears on screen.
DeviceVersion stored(const QString& text)
{
    DeviceVersion v;
    v.parse(text);
    return v;
}

// The information reply of a device: LAN unless flags say WiFi, Russian unless they say
// Kazakh.
FakeReply info(quint16 version, quint16 build, quint8 bank, quint16 flags = 0, quint32 boot = 0x00020103)
{
    // Tags 1, 2 and 3 carry version, build and flags as 16-bit values, tag 54 the running bank as
    // one byte and tag 57 the boot-loader version as 32 bits; the default 0x00020103 is expected
    // on screen as "3.1.2" in reread.
    return FakeReply::ok(faketlv::u16(1, version) + faketlv::u16(2, build) + faketlv::u16(3, flags)
                         + faketlv::u8(54, bank) + faketlv::u32(57, boot));
}

bool write(const QString& path, const QByteArray& bytes)
{
    // Creates missing parent folders first, so paths like "search/x/b.bin" can be written in one
    // call.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    // True only when the file opened and every byte went out, so a short write fails the QVERIFY
    // around the call.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QStringList labelTexts(QWidget* parent)
{
    QStringList out;
    // findChildren searches all descendants by default, so labels nested in layouts or group boxes
    // are included.
    const QList<QLabel*> labels = parent->findChildren<QLabel*>();
    for (QLabel* l : labels)
        out << l->text();
    return out;
}

} // namespace

// The data-driven cases run init before each row, but world and dir live for the whole object, so
// image files written by earlier cases stay on disk.
class TestFirmwareTools : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void unsupportedBuild();
    void rereadFirst();
    void reread();
    void folderSearch();
    void firmwareUpload();
    void changedImageIsRefused_data();
    void changedImageIsRefused();
    void choiceOutlivedByReread();
    void bootLoader();
    void bootLoaderRefusals();
    void failuresClearBusy();

private:
    // A dialog for the device, already re-read from the fake register.
    std::unique_ptr<FirmwareTools> rereadDevice(quint16 version = 0x3040, quint16 build = 120, quint8 bank = 1,
                                                quint16 flags = 0);

    toolstest::World world;
    // Shared by several cases; searches therefore point at their own subfolder ("search", "same",
    // "boot", "b") or a fresh QTemporaryDir, so images left by other cases are never candidates.
    QTemporaryDir dir;
};

// Drops queued answers and recorded prompts of the two dialog doubles and the fake register's
// queued replies and logged requests, so counts such as requests(1).size() start from zero in each
// case and row.
void TestFirmwareTools::init()
{
    MessageBox::clear();
    FileDialog::clear();
    world.fake.clear();
}

// Dialog whose stored version is 3.64.120 and which has already read version, build, bank and
// flags from the fake register; the caller owns it and may queue more replies before further
// clicks.
std::unique_ptr<FirmwareTools> TestFirmwareTools::rereadDevice(quint16 version, quint16 build, quint8 bank,
                                                               quint16 flags)
{
    auto dialog = std::make_unique<FirmwareTools>(stored(QStringLiteral("3.64.120")));
    dialog->setDevice(QStringLiteral("00000000000555"), world.address());
    // The reply is queued before the click because the click sends command 1 and consumes the
    // reply at once; with nothing queued the re-read would not get this information.
    world.fake.enqueue(1, info(version, build, bank, flags));
    button(dialog.get(), QStringLiteral(" Перечитать состояние из ККТ "))->click();
    return dialog;
}

void TestFirmwareTools::unsupportedBuild()
{
    // Said before the dialog is even shown; the boot-loader version is left alone.
    MessageBox::answerNext(QMessageBox::Ok);
    FirmwareTools dialog(stored(QStringLiteral("2.58.40")));
    dialog.setDevice(QStringLiteral("1"), world.address());
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Information);
    QCOMPARE(MessageBox::lastShown().title, dialog.windowTitle());
    QCOMPARE(MessageBox::lastShown().text, Unsupported);
    // After the refusal the stored version is still shown as read from the database, not replaced
    // or blanked.
    QVERIFY(labelTexts(&dialog).contains(QStringLiteral("2.58.40")));
}

void TestFirmwareTools::rereadFirst()
{
    FirmwareTools dialog(stored(QStringLiteral("3.64.120")));
    dialog.setDevice(QStringLiteral("1"), world.address());
    // setDevice alone shows no message for a supported build; the warnings below come only from
    // the clicks.
    QVERIFY(MessageBox::shown().isEmpty());
    // Every one of the four buttons must stop at the same warning; each click consumes the Ok
    // answer queued just before it.
    for (const QString& caption :
         {" Найти в папке... ", " Обновить ПО ККТ ", " Найти образ загрузчика ", " Обновить загрузчик "}) {
        MessageBox::answerNext(QMessageBox::Ok);
        button(&dialog, caption)->click();
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
        QCOMPARE(MessageBox::lastShown().text, RereadFirst);
    }
    // The refusal happens before any file or folder prompt is opened and before anything is sent
    // to the register.
    QVERIFY(FileDialog::asked().isEmpty());
    QVERIFY(world.fake.requests().isEmpty());
}

void TestFirmwareTools::reread()
{
    // Bank 2 with flags 0x2 and 0x4 set, so the label must read "WiFi Kz" rather than the LAN and
    // Russian defaults.
    const auto dialog = rereadDevice(0x3040, 120, 2, 0x2 | 0x4);
    QCOMPARE(world.fake.requests(1).size(), 1);
    // The information request is sent without a serial number.
    QVERIFY(!world.fake.requests(1).first().hasSerial);
    const QStringList texts = labelTexts(dialog.get());
    QVERIFY2(texts.contains(QStringLiteral("3.64.120 WiFi Kz")), qPrintable(texts.join('|')));
    QVERIFY(texts.contains(QStringLiteral("3.1.2")));
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestFirmwareTools::folderSearch()
{
    // Device at 0x3040 build 120, running from bank 1, LAN, Russian.
    const auto dialog = rereadDevice();
    const QString folder = dir.filePath(QStringLiteral("search"));
    // Other version number: refused whatever its build.
    QVERIFY(write(folder + "/a.bin", imagefixtures::image(firmware(0x3041, 10))));
    // Same version, build 130, default bank and flags; it sits in a subfolder, so finding it shows
    // the search descends into folders.
    QVERIFY(write(folder + "/x/b.bin", imagefixtures::image(firmware(0x3040, 130))));
    // Build 140 but marked Kazakh, which does not match the Russian device.
    QVERIFY(write(folder + "/kz.bin", imagefixtures::image(firmware(0x3040, 140, 2, 0x4))));
    // Build 140 but marked WiFi, which does not match the LAN device.
    QVERIFY(write(folder + "/wifi.bin", imagefixtures::image(firmware(0x3040, 140, 2, 0x2))));
    // Build 140 but meant for bank 1, the bank the device already runs from; refused like the case
    // in choiceOutlivedByReread.
    QVERIFY(write(folder + "/own-bank.bin", imagefixtures::image(firmware(0x3040, 140, 1))));

    FileDialog::answerNext(folder);
    button(dialog.get(), QStringLiteral(" Найти в папке... "))->click();
    QCOMPARE(FileDialog::asked().last().kind, FileDialog::Directory);
    QCOMPARE(FileDialog::asked().last().caption, QStringLiteral("Обновить из папки"));
    // All three build-140 images are refused, so the build-130 image in the subfolder wins.
    QCOMPARE(dialog->chosenFirmware(), folder + "/x/b.bin");
    QVERIFY(labelTexts(dialog.get()).contains(QStringLiteral("3.64.130 Lan")));
    QVERIFY(MessageBox::shown().isEmpty());

    // A cancelled folder dialog clears the choice.
    FileDialog::answerNext(QString());
    // An empty answer from the folder prompt yields the not-found message, acknowledged with this
    // queued Ok.
    MessageBox::answerNext(QMessageBox::Ok);
    button(dialog.get(), QStringLiteral(" Найти в папке... "))->click();
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Не найден подходящий файл прошивки"));
    QVERIFY(dialog->chosenFirmware().isEmpty());
    QVERIFY(!labelTexts(dialog.get()).contains(QStringLiteral("3.64.130 Lan")));

    // With the choice cleared, an upload is refused with a critical message before anything is
    // sent.
    MessageBox::answerNext(QMessageBox::Ok);
    button(dialog.get(), QStringLiteral(" Обновить ПО ККТ "))->click();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Не выбран файл прошивки!"));
}

void TestFirmwareTools::firmwareUpload()
{
    // An image of exactly the installed version and build may be installed again.
    const auto dialog = rereadDevice(0x3040, 120, 2);
    // Same version and build as installed, built for bank 1 while the device runs from bank 2, so
    // it counts as suitable.
    const QByteArray bytes = imagefixtures::image(firmware(0x3040, 120, 1));
    QVERIFY(write(dir.filePath(QStringLiteral("same/fw.bin")), bytes));
    FileDialog::answerNext(dir.filePath(QStringLiteral("same")));
    button(dialog.get(), QStringLiteral(" Найти в папке... "))->click();
    QVERIFY(!dialog->chosenFirmware().isEmpty());

    // The sink answers the upload commands on the fake register and keeps the bytes it receives
    // for the checks below.
    FakeFirmwareSink sink;
    sink.install(world.fake);
    int result = -1;
    // finished is captured because a successful firmware upload ends the dialog; result stays -1
    // if it never fires.
    connect(dialog.get(), &QDialog::finished, this, [&result](int r) { result = r; });
    MessageBox::answerNext(QMessageBox::Ok);
    button(dialog.get(), QStringLiteral(" Обновить ПО ККТ "))->click();
    // A firmware upload starts with command 301, unlike the boot-loader upload (303).
    QCOMPARE(sink.startCommand(), quint16(301));
    QVERIFY(sink.faults().isEmpty());
    QVERIFY(sink.complete());
    // The device must receive exactly the file's bytes.
    QCOMPARE(sink.image(), bytes);
    QCOMPARE(MessageBox::lastShown().text,
             QStringLiteral("Обновление завершено. Необходимо перечитать конфигурацию ККТ.\n"
                            "Дождитесь перезагрузки ККТ и нажмите ОК"));
    QVERIFY(dialog->isUpdated());
    // The dialog closes as accepted and reports the firmware as updated, while boot-loader uploads
    // leave it open.
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(!dialog->isBusy());
}

void TestFirmwareTools::changedImageIsRefused_data()
{
    QTest::addColumn<QByteArray>("replacement"); // empty: the file is removed
    QTest::addColumn<QString>("text");
    const QString changed =
        QStringLiteral("Выбранный файл прошивки изменился или не подходит для ККТ. Выполните поиск заново");
    // Same version and build as the chosen file, so any header check alone matches; only the
    // filled content differs.
    imagefixtures::Image other = firmware(0x3040, 130);
    other.fill = 'z';
    QTest::newRow("another image, same header") << imagefixtures::image(other) << changed;
    // A valid image cut to its first 4096 bytes.
    QTest::newRow("cut short") << imagefixtures::image(firmware(0x3040, 130)).left(4096) << changed;
    imagefixtures::Image broken = firmware(0x3040, 130);
    broken.badCheck = true;
    QTest::newRow("broken check value") << imagefixtures::image(broken) << changed;
    // The expected text is the system error from opening a missing file, not the dialog's own
    // wording.
    QTest::newRow("removed") << QByteArray() << "No such file or directory";
}

void TestFirmwareTools::changedImageIsRefused()
{
    QFETCH(QByteArray, replacement);
    QFETCH(QString, text);
    const auto dialog = rereadDevice();
    // A separate temporary folder per row keeps the replacement or removal away from files in dir
    // and from other rows.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("fw.bin"));
    QVERIFY(write(path, imagefixtures::image(firmware(0x3040, 130))));
    FileDialog::answerNext(folder.path());
    button(dialog.get(), QStringLiteral(" Найти в папке... "))->click();
    QCOMPARE(dialog->chosenFirmware(), path);

    // The file is altered only after it was chosen, so the refusal shows the upload re-reads and
    // re-checks the bytes instead of trusting the earlier search.
    if (replacement.isEmpty())
        QVERIFY(QFile::remove(path));
    else
        QVERIFY(write(path, replacement));
    MessageBox::answerNext(QMessageBox::Ok);
    button(dialog.get(), QStringLiteral(" Обновить ПО ККТ "))->click();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().text, text);
    // Refused before the start command is sent; the dialog is neither updated nor left busy.
    QVERIFY(world.fake.requests(301).isEmpty());
    QVERIFY(!dialog->isUpdated());
    QVERIFY(!dialog->isBusy());
}

void TestFirmwareTools::choiceOutlivedByReread()
{
    // The device was re-read after the choice and now runs from the bank the image is for.
    const auto dialog = rereadDevice(0x3040, 120, 1);
    // The image is for bank 2 while the device runs from bank 1, so the search accepts it.
    QTemporaryDir folder;
    QVERIFY(write(folder.filePath(QStringLiteral("fw.bin")), imagefixtures::image(firmware(0x3040, 130, 2))));
    FileDialog::answerNext(folder.path());
    button(dialog.get(), QStringLiteral(" Найти в папке... "))->click();
    QVERIFY(!dialog->chosenFirmware().isEmpty());

    // The second re-read reports bank 2, the bank the chosen image is for.
    world.fake.enqueue(1, info(0x3040, 120, 2));
    button(dialog.get(), QStringLiteral(" Перечитать состояние из ККТ "))->click();
    MessageBox::answerNext(QMessageBox::Ok);
    button(dialog.get(), QStringLiteral(" Обновить ПО ККТ "))->click();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    // The upload refuses the stale choice and clears it instead of sending the image.
    QVERIFY(dialog->chosenFirmware().isEmpty());
    QVERIFY(world.fake.requests(301).isEmpty());
}

void TestFirmwareTools::bootLoader()
{
    const auto dialog = rereadDevice(0x3040, 120, 1, 0);
    imagefixtures::Boot boot;
    // The test expects this value to be shown as "4.1.2", above the installed "3.1.2".
    boot.version = 0x00020104;
    const QString path = dir.filePath(QStringLiteral("boot/new.bin"));
    QVERIFY(write(path, imagefixtures::boot(boot)));
    // The boot-loader button asks for a single file, so the answer is the file path, not a folder.
    FileDialog::answerNext(path);
    button(dialog.get(), QStringLiteral(" Найти образ загрузчика "))->click();
    QCOMPARE(FileDialog::asked().last().caption, QStringLiteral("Найти образ загрузчика"));
    QCOMPARE(dialog->chosenBoot(), path);
    QVERIFY(labelTexts(dialog.get()).contains(QStringLiteral("4.1.2")));

    FakeFirmwareSink sink;
    sink.install(world.fake);
    MessageBox::answerNext(QMessageBox::Ok);
    button(dialog.get(), QStringLiteral(" Обновить загрузчик "))->click();
    // Boot-loader uploads start with command 303.
    QCOMPARE(sink.startCommand(), quint16(303));
    QCOMPARE(sink.image(), imagefixtures::boot(boot));
    // Only the short completion text appears, without the request to re-read used after firmware
    // uploads.
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Обновление завершено"));
    // The dialog stays open and the firmware counts as unchanged.
    QVERIFY(!dialog->isUpdated());
    QVERIFY(!dialog->isBusy());

    // A build below 83 takes no boot loader.
    const auto old = rereadDevice(0x3040, 60, 1, 0);
    FileDialog::answerNext(path);
    button(old.get(), QStringLiteral(" Найти образ загрузчика "))->click();
    MessageBox::answerNext(QMessageBox::Ok);
    button(old.get(), QStringLiteral(" Обновить загрузчик "))->click();
    QCOMPARE(MessageBox::lastShown().text, Unsupported);
    // Still the single 303 request from the first upload: the build-60 dialog refused before
    // sending.
    QCOMPARE(world.fake.requests(303).size(), 1);
}

void TestFirmwareTools::bootLoaderRefusals()
{
    const auto dialog = rereadDevice(); // boot loader 3.1.2 installed
    // Each call picks a file, expects one message with the given text and checks that no boot
    // image stays chosen.
    auto choose = [&](const QString& path, const QString& text) {
        FileDialog::answerNext(path);
        MessageBox::answerNext(QMessageBox::Ok);
        button(dialog.get(), QStringLiteral(" Найти образ загрузчика "))->click();
        QCOMPARE(MessageBox::lastShown().text, text);
        QVERIFY(dialog->chosenBoot().isEmpty());
    };
    // Equal to the installed boot-loader version: refused with the same text as an older one.
    imagefixtures::Boot same;
    same.version = 0x00020103;
    QVERIFY(write(dir.filePath(QStringLiteral("b/same.bin")), imagefixtures::boot(same)));
    choose(dir.filePath(QStringLiteral("b/same.bin")), QStringLiteral("Уже установлена более новая версия прошивки"));
    imagefixtures::Boot broken;
    broken.version = 0x00020109;
    broken.badCheck = true;
    QVERIFY(write(dir.filePath(QStringLiteral("b/broken.bin")), imagefixtures::boot(broken)));
    choose(dir.filePath(QStringLiteral("b/broken.bin")), QStringLiteral("Некорректный формат файла"));
    // A valid firmware image is not a boot-loader image and fails the format check.
    QVERIFY(write(dir.filePath(QStringLiteral("b/firmware.bin")), imagefixtures::image(firmware(0x3040, 130))));
    choose(dir.filePath(QStringLiteral("b/firmware.bin")), QStringLiteral("Некорректный формат файла"));
    // This file is never written, so opening it fails.
    choose(dir.filePath(QStringLiteral("b/none.bin")), QStringLiteral("Ошибка открытия файла"));

    // A cancelled prompt shows no message and still leaves nothing chosen.
    FileDialog::answerNext(QString());
    button(dialog.get(), QStringLiteral(" Найти образ загрузчика "))->click();
    QVERIFY(dialog->chosenBoot().isEmpty());

    MessageBox::answerNext(QMessageBox::Ok);
    button(dialog.get(), QStringLiteral(" Обновить загрузчик "))->click();
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Не выбран файл прошивки!"));
    // Nothing reaches the register after all these refusals.
    QVERIFY(world.fake.requests(303).isEmpty());
}

void TestFirmwareTools::failuresClearBusy()
{
    // A refused re-read, a refused upload and a cancelled upload each leave the dialog usable.
    auto dialog = std::make_unique<FirmwareTools>(stored(QStringLiteral("3.64.120")));
    dialog->setDevice(QStringLiteral("1"), world.address());
    // Status 2 makes the register refuse the information request.
    world.fake.enqueue(1, FakeReply::withStatus(2));
    MessageBox::answerNext(QMessageBox::Ok);
    button(dialog.get(), QStringLiteral(" Перечитать состояние из ККТ "))->click();
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Получение версии ПО ККТ"));
    QVERIFY(!dialog->isBusy());

    world.fake.enqueue(1, info(0x3040, 120, 1));
    button(dialog.get(), QStringLiteral(" Перечитать состояние из ККТ "))->click();
    // The refused request counts too, so two requests prove the second click was still sent.
    QCOMPARE(world.fake.requests(1).size(), 2);

    QTemporaryDir folder;
    QVERIFY(write(folder.filePath(QStringLiteral("fw.bin")), imagefixtures::image(firmware(0x3040, 130))));
    FileDialog::answerNext(folder.path());
    button(dialog.get(), QStringLiteral(" Найти в папке... "))->click();
    QVERIFY(!dialog->chosenFirmware().isEmpty());

    // The register refuses the upload start with status 2.
    world.fake.enqueue(301, FakeReply::withStatus(2));
    MessageBox::answerNext(QMessageBox::Ok);
    button(dialog.get(), QStringLiteral(" Обновить ПО ККТ "))->click();
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Обновление ПО ККТ"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка выполнения операции"));
    QVERIFY(!dialog->isBusy());

    // A silent reply never answers, so the upload waits until the progress is cancelled.
    world.fake.enqueue(301, FakeReply::make(FakeReply::Silent));
    MessageBox::answerNext(QMessageBox::Ok);
    // Cancellation is arranged before the click because the click blocks until the upload ends.
    toolstest::cancelProgress();
    button(dialog.get(), QStringLiteral(" Обновить ПО ККТ "))->click();
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Операция прервана"));
    QVERIFY(!dialog->isBusy());
    QVERIFY(!dialog->isUpdated());

    // A third re-read still goes out, so neither the refused upload nor the cancelled one left the
    // dialog blocked.
    world.fake.enqueue(1, info(0x3040, 120, 1));
    button(dialog.get(), QStringLiteral(" Перечитать состояние из ККТ "))->click();
    QCOMPARE(world.fake.requests(1).size(), 3);
}

VELMORA_TEST_GUI_MAIN(TestFirmwareTools)
#include "tst_firmwaretools.moc"
