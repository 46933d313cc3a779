// The tools window and its operations page against the fake register: titles and tabs,
// buttons by firmware, unreachable and unreadable devices, reboot, the fiscal-drive state,
// the close dialogs' requests, the clock dialog and the firmware window's outcome.

#include "common/networksettings.h"
#include "core/clock.h"
#include "imagefixtures.h"
#include "scriptedecho.h"
#include "testenv.h"
#include "tools/closearchivedialog.h"
#include "tools/closeoperationdialog.h"
#include "tools/closeshiftdialog.h"
#include "tools/datetimedialog.h"
#include "tools/deviceclock.h"
#include "tools/devicetoolswidget.h"
#include "tools/fdstatedialog.h"
#include "tools/firmwaretools.h"
#include "tools/utilswindow.h"
#include "toolsfixture.h"
#include "widgets/filedialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QtTest>

#include <cerrno>

using toolstest::button;

namespace {

// Serial of every stored device; it appears in the window title, in the close dialogs and in the
// close requests.
const QString Serial = QStringLiteral("00000000000123");

// Text of the last box recorded by MessageBox; answerNext supplies the answer before a box opens,
// so the modal returns at once.
QString lastText()
{
    return MessageBox::lastShown().text;
}

// The label of a form whose text is exactly `text`; null when none.
QLabel* labelWithText(QWidget* parent, const QString& text)
{
    // Looks through every descendant label and returns the first in findChildren order whose text
    // matches exactly.
    const QList<QLabel*> labels = parent->findChildren<QLabel*>();
    for (QLabel* l : labels)
        if (l->text() == text)
            return l;
    return nullptr;
}

} // namespace

// Qt Test runs the slots in declared order, calling init before each one.
class TestToolsWindow : public QObject
{
    Q_OBJECT

private slots:
    // Resets the recorded boxes, file dialogs, the fake register and the clock before each slot,
    // because world and these recorders live across all slots.
    void init();
    void titlesAndTabs();
    void buttonsByVersion_data();
    void buttonsByVersion();
    void unreadableCard_data();
    void unreadableCard();
    void unreachableDevice_data();
    void unreachableDevice();
    void reboot();
    void fdState();
    void closeDialogs_data();
    void closeDialogs();
    void refusedCloseStaysOpen();
    void enterCancelsClose();
    void cancelledClose();
    void dateTime();
    void firmwareWindowOutcome();

private:
    // A shown tools window for a stored device; owned by the test.
    std::unique_ptr<UtilsWindow> open(const QString& version, const QString& address = QString());

    // A single instance for every slot; init clears its fake register between them.
    toolstest::World world;
};

void TestToolsWindow::init()
{
    MessageBox::clear();
    FileDialog::clear();
    world.fake.clear();
    // Undoes the fixed time that dateTime sets.
    Clock::reset();
    // The reboot and the fiscal-drive state ping the device first: the echo answers.
    scriptedecho::install();
    // Each slot starts with pinging on, since unreachableDevice switches it.
    NetworkSettings::setSkipPing(false);
}

// A null address stands for the fake's own address; the device is stored under Serial before show
// gets its id.
std::unique_ptr<UtilsWindow> TestToolsWindow::open(const QString& version, const QString& address)
{
    const QString url = address.isNull() ? world.address() : address;
    auto window = std::make_unique<UtilsWindow>();
    window->show(world.addDevice(Serial, version, url), Serial, url);
    return window;
}

// The title gains the serial only once show is given one; an empty serial keeps the plain title
// and opens no box.
void TestToolsWindow::titlesAndTabs()
{
    UtilsWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Инструменты"));
    const qint64 id = world.addDevice(Serial, QStringLiteral("3.64.120"), world.address());
    window.show(id, Serial, world.address());
    QCOMPARE(window.windowTitle(), QStringLiteral("Инструменты [ККТ 00000000000123]"));
    auto* tabs = window.findChild<QTabWidget*>();
    QVERIFY(tabs);
    // Only two tabs: the operations page and the logo page.
    QCOMPARE(tabs->count(), 2);
    QCOMPARE(tabs->tabText(0), QStringLiteral("Операции с ККТ"));
    QCOMPARE(tabs->tabText(1), QStringLiteral("Логотип"));

    UtilsWindow unnamed;
    unnamed.show(id, QString());
    QCOMPARE(unnamed.windowTitle(), QStringLiteral("Инструменты"));
    QVERIFY(MessageBox::shown().isEmpty());
}

// Among these versions 2.57.80 enables none of the three version-bound buttons, 3.64.120 every one
// but archive closing, and 3.64.211 all three.
void TestToolsWindow::buttonsByVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("dateTime");
    QTest::addColumn<bool>("closeShift");
    QTest::addColumn<bool>("closeArchive");
    QTest::newRow("2.57: none") << "2.57.80" << false << false << false;
    QTest::newRow("3.64.120: no archive") << "3.64.120" << true << true << false;
    QTest::newRow("3.64.211: all") << "3.64.211" << true << true << true;
}

void TestToolsWindow::buttonsByVersion()
{
    QFETCH(QString, version);
    QFETCH(bool, dateTime);
    QFETCH(bool, closeShift);
    QFETCH(bool, closeArchive);
    const auto window = open(version);
    DeviceToolsWidget* page = window->operationsPage();
    // These three buttons must exist and be enabled on every version listed.
    for (const QString& always : {"Обновление ПО ККТ", "Перезагрузка ККТ", "Получить состояние ФН"})
        QVERIFY2(button(page, always) && button(page, always)->isEnabled(), qPrintable(always));
    QCOMPARE(button(page, QStringLiteral("Установка даты/времени"))->isEnabled(), dateTime);
    QCOMPARE(button(page, QStringLiteral("Закрытие смены"))->isEnabled(), closeShift);
    QCOMPARE(button(page, QStringLiteral("Закрытие архива"))->isEnabled(), closeArchive);
}

// Both cases open a critical box while loading: one when no stored row exists, one when the stored
// firmware 2.60.40 is refused.
void TestToolsWindow::unreadableCard_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("message");
    QTest::newRow("no row") << false << "Ошибка чтения конфигурации из базы данных";
    QTest::newRow("unsupported") << true << "Версия ПО ККТ 2.60.40 не поддерживается";
}

void TestToolsWindow::unreadableCard()
{
    QFETCH(bool, stored);
    QFETCH(QString, message);
    // 987654 is an id that is never added, so no row exists for it.
    const qint64 id = stored ? world.addDevice(Serial, QStringLiteral("2.60.40"), world.address()) : 987654;
    // The box is answered before show, because show reports the failure while it loads.
    MessageBox::answerNext(QMessageBox::Ok);
    UtilsWindow window;
    window.show(id, Serial, world.address());
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка конфигурации ККТ"));
    QCOMPARE(lastText(), message);
    const QList<QPushButton*> buttons = window.operationsPage()->findChildren<QPushButton*>();
    // All six push buttons on the operations page are disabled after a failed load.
    QCOMPARE(buttons.size(), 6);
    for (QPushButton* b : buttons)
        QVERIFY(!b->isEnabled());
}

void TestToolsWindow::unreachableDevice_data()
{
    QTest::addColumn<bool>("skipPing");
    QTest::newRow("pinging") << false;
    QTest::newRow("skip-ping set") << true;
}

void TestToolsWindow::unreachableDevice()
{
    // Both operations ping whatever the skip-ping setting says.
    QFETCH(bool, skipPing);
    NetworkSettings::setSkipPing(skipPing);
    // A host name is never pinged: only dotted addresses are; the warning of the state names
    // the stored address, the reboot's the host alone.
    const QString stored = QStringLiteral("localhost:%1").arg(world.fake.port());
    const auto window = open(QStringLiteral("3.64.120"), stored);
    DeviceToolsWidget* page = window->operationsPage();

    // The fiscal-drive state's warning carries the whole stored address, port included.
    MessageBox::answerNext(QMessageBox::Ok);
    button(page, QStringLiteral("Получить состояние ФН"))->click();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Получить состояние ФН"));
    QCOMPARE(lastText(), QStringLiteral("ККТ по адресу %1 не доступен").arg(stored));

    MessageBox::answerNext(QMessageBox::Ok);
    button(page, QStringLiteral("Перезагрузка ККТ"))->click();
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Перезагрузка ККТ"));
    QCOMPARE(lastText(), QStringLiteral("ККТ по адресу localhost не доступен"));
    // Neither operation reached the fake register once its check had failed.
    QVERIFY(world.fake.requests().isEmpty());

    // A dotted address whose echo goes unanswered.
    scriptedecho::answer().code = ETIMEDOUT;
    const auto dotted = open(QStringLiteral("3.64.120"));
    MessageBox::answerNext(QMessageBox::Ok);
    button(dotted->operationsPage(), QStringLiteral("Получить состояние ФН"))->click();
    QCOMPARE(lastText(), QStringLiteral("ККТ по адресу %1 не доступен").arg(world.address()));
    // Exactly one echo was sent, with a one-second timeout.
    QCOMPARE(scriptedecho::answer().echoes.load(), 1);
    QCOMPARE(scriptedecho::answer().timeoutMs.load(), 1000);
    QVERIFY(world.fake.requests().isEmpty());

    // No echo can be sent at all: the setting does not skip these checks, so the box names
    // the system's permission instead.
    scriptedecho::answer().noFacility = true;
    MessageBox::answerNext(QMessageBox::Ok);
    button(dotted->operationsPage(), QStringLiteral("Получить состояние ФН"))->click();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(lastText(), QStringLiteral("Не удалось проверить, отвечает ли ККТ по адресу %1: система не дает "
                                        "программе отправить ping (ICMP). Разрешите программе ping в системе "
                                        "(net.ipv4.ping_group_range)")
                             .arg(world.address()));
    // Even when the echo cannot be sent, nothing goes to the register.
    QVERIFY(world.fake.requests().isEmpty());
}

// The first click gets the fake's default reply and counts one reboot command, 15; the second is
// answered with status 2.
void TestToolsWindow::reboot()
{
    const auto window = open(QStringLiteral("3.64.120"));
    DeviceToolsWidget* page = window->operationsPage();

    // The success box comes as soon as the device took the command.
    MessageBox::answerNext(QMessageBox::Ok);
    button(page, QStringLiteral("Перезагрузка ККТ"))->click();
    QCOMPARE(world.fake.requests(15).size(), 1);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Information);
    QCOMPARE(MessageBox::lastShown().title, QString());
    QCOMPARE(lastText(), QStringLiteral("Команда на перезагрузку ККТ отправлена"));

    world.fake.enqueue(15, FakeReply::withStatus(2));
    MessageBox::answerNext(QMessageBox::Ok);
    button(page, QStringLiteral("Перезагрузка ККТ"))->click();
    QCOMPARE(MessageBox::shown().size(), 2);
    // A failed reboot shows a critical box titled with the operation, while a successful one shows
    // an information box without a title.
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Перезагрузка ККТ"));
    QCOMPARE(lastText(), QStringLiteral("Ошибка выполнения операции"));
}

void TestToolsWindow::fdState()
{
    const auto window = open(QStringLiteral("3.64.120"));
    // The state is sent as a binary reply of tagged values, not JSON; the expected texts follow
    // the same rules as the JSON rows.
    world.fake.enqueue(104, FakeReply::ok(faketlv::text(24, "9999078900001234") + faketlv::u8(79, 15)
                                          + faketlv::u32(90, 1600000000) + faketlv::u16(43, 41) + faketlv::u16(83, 0)
                                          + faketlv::u32(16, 812)));
    QStringList values;
    bool parentless = false;
    // The callback runs once the modal dialog is on screen; clicking OK ends its exec, so the
    // click below returns.
    testmodal::whenShown<FdStateDialog>([&](FdStateDialog* dialog) {
        // The state dialog is shown without a parent widget.
        parentless = dialog->parentWidget() == nullptr;
        const QList<QLabel*> labels = dialog->valueLabels();
        for (QLabel* l : labels)
            values << l->text();
        button(dialog, QStringLiteral("OK"))->click();
    });
    button(window->operationsPage(), QStringLiteral("Получить состояние ФН"))->click();
    QCOMPARE(world.fake.requests(104).size(), 1);
    QVERIFY(parentless);
    QCOMPARE(values.size(), 14);
    QCOMPARE(values.at(0), QStringLiteral("9999078900001234"));
    QCOMPARE(values.at(1), QStringLiteral("архив закрыт, данные переданы"));
    QCOMPARE(values.at(2), deviceclock::text(1600000000));
    // The shift number reads n/a, as it does for closed-archive phases.
    QCOMPARE(values.at(6), QStringLiteral("n/a"));
    QCOMPARE(values.at(9), QStringLiteral("812"));
    QCOMPARE(values.at(12), QStringLiteral("n/a"));
    // A state read that succeeds shows no box.
    QVERIFY(MessageBox::shown().isEmpty());
}

// Shift closing sends command 106 and archive closing 109; userIndex is the combo index chosen,
// and emergency ticks the check box.
void TestToolsWindow::closeDialogs_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("userIndex");
    QTest::addColumn<bool>("emergency");
    QTest::newRow("shift, third user, emergency") << "Закрытие смены"
                                                  << " Закрыть смену "
                                                  << "Закрытие смены на ККТ" << 106 << 2 << true;
    QTest::newRow("shift, first user") << "Закрытие смены"
                                       << " Закрыть смену "
                                       << "Закрытие смены на ККТ" << 106 << 0 << false;
    QTest::newRow("archive, sixteenth user, emergency") << "Закрытие архива"
                                                        << " Закрыть архив "
                                                        << "Закрытие архива на ККТ" << 109 << 15 << true;
    QTest::newRow("archive, first user") << "Закрытие архива"
                                         << " Закрыть архив "
                                         << "Закрытие архива на ККТ" << 109 << 0 << false;
}

void TestToolsWindow::closeDialogs()
{
    QFETCH(QString, caption);
    QFETCH(QString, action);
    QFETCH(QString, title);
    QFETCH(int, command);
    QFETCH(int, userIndex);
    QFETCH(bool, emergency);
    const auto window = open(QStringLiteral("3.64.211"));

    MessageBox::answerNext(QMessageBox::Ok);
    int result = -1;
    int users = 0;
    QString serialShown;
    // The callback records how the dialog ended, checks that the serial is shown, picks the user
    // and sets the force box before pressing the action.
    testmodal::whenShown<CloseOperationDialog>([&](CloseOperationDialog* dialog) {
        QObject::connect(dialog, &QDialog::finished, [&result](int r) { result = r; });
        serialShown = labelWithText(dialog, Serial) ? Serial : QString();
        auto* users16 = dialog->findChild<QComboBox*>();
        users = users16->count();
        users16->setCurrentIndex(userIndex);
        auto* box = dialog->findChild<QCheckBox*>();
        // A force box ticked by default makes the dialog reject, so the Accepted check below
        // fails; the box must start unticked.
        if (box->isChecked())
            return dialog->reject();
        box->setChecked(emergency);
        // The action captions carry a leading and a trailing space, and button matches them
        // exactly.
        button(dialog, action)->click();
    });
    button(window->operationsPage(), caption)->click();

    QCOMPARE(serialShown, Serial);
    // The user combo always offers sixteen entries.
    QCOMPARE(users, 16);
    QCOMPARE(result, int(QDialog::Accepted));
    const QList<FakeRequest> sent = world.fake.requests(quint16(command));
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().serial, Serial.toLatin1());
    // Tag 13 carries the user number, which is the index plus one (index 2 gives 3, index 15 gives
    // 16), in two bytes.
    QCOMPARE(sent.first().uintValue(13), quint64(userIndex + 1));
    QCOMPARE(sent.first().value(13).size(), 2);
    // The device reads a present force flag as a forced close, whatever its value.
    QCOMPARE(sent.first().has(174), emergency);
    if (emergency)
        QCOMPARE(sent.first().value(174), QByteArray(1, '\1'));
    // A completed close shows exactly one box, titled after its dialog.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().title, title);
    QCOMPARE(lastText(), QStringLiteral("Задача выполнена"));
}

// Status 7 is a refusal: the error box appears and the dialog stays open for another try, so the
// callback closes it itself.
void TestToolsWindow::refusedCloseStaysOpen()
{
    const auto window = open(QStringLiteral("3.64.211"));
    world.fake.enqueue(106, FakeReply::withStatus(7));
    MessageBox::answerNext(QMessageBox::Ok);
    bool openAfter = false;
    testmodal::whenShown<CloseShiftDialog>([&](CloseShiftDialog* dialog) {
        button(dialog, QStringLiteral(" Закрыть смену "))->click();
        openAfter = dialog->isVisible();
        dialog->reject();
    });
    button(window->operationsPage(), QStringLiteral("Закрытие смены"))->click();
    QVERIFY(openAfter);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Закрытие смены на ККТ"));
    QCOMPARE(lastText(), QStringLiteral("Ошибка выполнения операции"));
}

// Return rejects the dialog rather than pressing the close action, so no request reaches the
// register.
void TestToolsWindow::enterCancelsClose()
{
    const auto window = open(QStringLiteral("3.64.211"));
    int result = -1;
    testmodal::whenShown<CloseArchiveDialog>([&](CloseArchiveDialog* dialog) {
        QObject::connect(dialog, &QDialog::finished, [&result](int r) { result = r; });
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    button(window->operationsPage(), QStringLiteral("Закрытие архива"))->click();
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(world.fake.requests().isEmpty());
}

// The silent reply never arrives; cancelProgress is called before the click, so the wait ends as a
// cancel, a warning appears and the dialog stays open.
void TestToolsWindow::cancelledClose()
{
    const auto window = open(QStringLiteral("3.64.211"));
    world.fake.enqueue(106, FakeReply::make(FakeReply::Silent));
    MessageBox::answerNext(QMessageBox::Ok);
    bool openAfter = false;
    testmodal::whenShown<CloseShiftDialog>([&](CloseShiftDialog* dialog) {
        toolstest::cancelProgress();
        button(dialog, QStringLiteral(" Закрыть смену "))->click();
        openAfter = dialog->isVisible();
        dialog->reject();
    });
    button(window->operationsPage(), QStringLiteral("Закрытие смены"))->click();
    QVERIFY(openAfter);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(lastText(), QStringLiteral("Операция прервана"));
}

void TestToolsWindow::dateTime()
{
    // The computer's zone is five hours east of UTC: local noon must reach the device as noon.
    const QDateTime noon(QDate(2024, 3, 15), QTime(12, 0), Qt::LocalTime);
    // The fixed clock makes local noon the time the set command takes.
    Clock::setFixed(noon);
    // Noon read as UTC, which is the value the device must hold.
    const quint32 noonOnDevice = quint32(QDateTime(QDate(2024, 3, 15), QTime(12, 0), Qt::UTC).toSecsSinceEpoch());
    const auto window = open(QStringLiteral("3.64.120"));
    // Replies to command 6 are consumed in order: one without tag 139, one with 139 set to 0, then
    // noon; the first two both show "не установлено".
    world.fake.enqueue(6, FakeReply::ok(faketlv::u8(26, 1)));
    world.fake.enqueue(6, FakeReply::ok(faketlv::u32(139, 0)));
    world.fake.enqueue(6, FakeReply::ok(faketlv::u32(139, noonOnDevice)));

    MessageBox::answerNext(QMessageBox::Ok);
    QStringList shown;
    int result = -1;
    testmodal::whenShown<DateTimeDialog>([&](DateTimeDialog* dialog) {
        QObject::connect(dialog, &QDialog::finished, [&result](int r) { result = r; });
        // The label reads "не установлено" before any request is made; if it is not found, the
        // dialog rejects and the Accepted check fails.
        QLabel* deviceTime = labelWithText(dialog, QStringLiteral("не установлено"));
        if (!deviceTime)
            return dialog->reject();
        for (int i = 0; i < 3; ++i) {
            button(dialog, QStringLiteral("Обновить"))->click();
            shown << deviceTime->text();
        }
        button(dialog, QStringLiteral(" Установить дату/время на ККТ "))->click();
    });
    button(window->operationsPage(), QStringLiteral("Установка даты/времени"))->click();

    QCOMPARE(shown, QStringList({"не установлено", "не установлено", deviceclock::text(noonOnDevice)}));
    // The device time is shown as 12:00, neither shifted by five hours nor turned back to UTC.
    QVERIFY(shown.last().contains(QLatin1String("12:00")));
    // Three requests to command 6, one for each refresh; opening the dialog sends none.
    QCOMPARE(world.fake.requests(6).size(), 3);
    const QList<FakeRequest> set = world.fake.requests(18);
    QCOMPARE(set.size(), 1);
    // The set command, 18, carries noon as UTC seconds in tag 139.
    QCOMPARE(set.first().uintValue(139), quint64(noonOnDevice));
    QCOMPARE(result, int(QDialog::Accepted));
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Установка даты/времени на ККТ"));
    QCOMPARE(lastText(), QStringLiteral("Задача выполнена"));
}

// A rejected firmware window asks for nothing; a finished upload emits requestUpdatingConfig
// exactly once.
void TestToolsWindow::firmwareWindowOutcome()
{
    const auto window = open(QStringLiteral("3.64.120"));
    QSignalSpy spy(window.get(), &UtilsWindow::requestUpdatingConfig);

    testmodal::whenShown<FirmwareTools>([](FirmwareTools* dialog) { dialog->reject(); });
    button(window->operationsPage(), QStringLiteral("Обновление ПО ККТ"))->click();
    QCOMPARE(spy.count(), 0);

    // A finished upload asks for the configuration to be read again.
    QTemporaryDir folder;
    QFile image(folder.filePath(QStringLiteral("fw.bin")));
    QVERIFY(image.open(QIODevice::WriteOnly));
    // The image's three numbers are 0x3040, 121 and 2, while the state reply below reports 0x3040
    // and 120.
    image.write(imagefixtures::image(imagefixtures::firmware(0x3040, 121, 2)));
    image.close();
    world.fake.enqueue(
        1, FakeReply::ok(faketlv::u16(1, 0x3040) + faketlv::u16(2, 120) + faketlv::u16(3, 0) + faketlv::u8(54, 1)));
    // Commands 301 and 302 answer OK to every request, however many come.
    for (quint16 command : {301, 302})
        world.fake.setHandler(command, [](const FakeRequest&) { return FakeReply::ok(); });
    // The folder is answered in advance for the "Найти в папке..." button.
    FileDialog::answerNext(folder.path());
    MessageBox::answerNext(QMessageBox::Ok);
    testmodal::whenShown<FirmwareTools>([](FirmwareTools* dialog) {
        // The state is read before a folder is searched, and the update is pressed last.
        button(dialog, QStringLiteral(" Перечитать состояние из ККТ "))->click();
        button(dialog, QStringLiteral(" Найти в папке... "))->click();
        button(dialog, QStringLiteral(" Обновить ПО ККТ "))->click();
    });
    button(window->operationsPage(), QStringLiteral("Обновление ПО ККТ"))->click();
    // One 301 request shows that the upload was sent.
    QCOMPARE(world.fake.requests(301).size(), 1);
    QCOMPARE(spy.count(), 1);
}

// The computer's zone is five hours east of UTC, so that the clock rule shows.
VELMORA_TEST_GUI_MAIN_IN_ZONE(TestToolsWindow, "Asia/Yekaterinburg")
#include "tst_toolswindow.moc"
