// The configuration window against a temporary store and the fake register: pages by
// firmware, the profile label, local save and export (and their failures), validation, what
// the window asks before reading and writing the configuration and what it shows and takes
// over of their ends (the exchanges themselves are tested in tst_configexchange), and the
// gates of the registration dialogs.

#include "app/devconfigwindow.h"
#include "common/inputipdialog.h"
#include "common/issuewidget.h"
#include "common/networksettings.h"
#include "common/uploadsettings.h"
#include "config/configtab53.h"
#include "config/depttab.h"
#include "config/depttablemodel.h"
#include "config/designtab.h"
#include "config/goodswidget.h"
#include "config/markingtab.h"
#include "config/positionlistmodel.h"
#include "config/positiontab.h"
#include "config/registrationtab53.h"
#include "config/scannerwidget.h"
#include "config/traderulesbox.h"
#include "config/usertab53.h"
#include "config/usertablemodel53.h"
#include "configfixtures.h"
#include "core/clock.h"
#include "devicecard/devicecard.h"
#include "fakemodelspaged.h"
#include "fakeregister.h"
#include "modal.h"
#include "model/deviceparams.h"
#include "registration/registration.h"
#include "registration/registrationexpert.h"
#include "scriptedecho.h"
#include "store/bommanager.h"
#include "storetest.h"
#include "testenv.h"
#include "widgets/filedialog.h"
#include "widgets/messagebox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPointer>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <optional>

namespace {

using configfixtures::defaultImage;
using configfixtures::DeviceSide;
using configfixtures::Serial;
using configfixtures::StoredAt;
using configfixtures::workingImage;

// Texts of the page tabs in order; empty when the window has no tab widget, as after a card that
// could not be loaded.
QStringList tabTexts(const DevConfigWindow& window)
{
    QStringList texts;
    auto* tabs = window.findChild<QTabWidget*>();
    for (int i = 0; tabs && i < tabs->count(); ++i)
        texts << tabs->tabText(i);
    return texts;
}

// Finds a tool-bar action by its exact text, or nullptr; callers trigger the result at once, so
// the text must match an action of the window.
QAction* action(const DevConfigWindow& window, const QString& text)
{
    const QList<QAction*> all = window.findChild<QToolBar*>()->actions();
    for (QAction* a : all)
        if (a->text() == text)
            return a;
    return nullptr;
}

// The profile label is taken to be the first QLabel inside the tool bar.
QString profileText(const DevConfigWindow& window)
{
    const QList<QLabel*> labels = window.findChild<QToolBar*>()->findChildren<QLabel*>();
    return labels.isEmpty() ? QString() : labels.first()->text();
}

// Exports through the tool bar into a new file: the bytes written, nothing when the export
// did not report success.
std::optional<QByteArray> exported(const DevConfigWindow& window)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.dat"));
    // The file dialog and the result box are both modal, so both answers are queued before the
    // action runs.
    FileDialog::answerNext(path);
    MessageBox::answerNext(QMessageBox::Ok);
    action(window, QStringLiteral("Экспорт в файл"))->trigger();
    QFile file(path);
    // Success is judged by the last box's text, so an export that showed any other box yields
    // nullopt even if a file was written.
    if (MessageBox::lastShown().text != QStringLiteral("Данные экспортированы успешно")
        || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

// The texts the issue dock lists, or an empty list when the window has no IssueWidget.
QStringList issueTexts(const DevConfigWindow& window)
{
    QStringList texts;
    auto* issues = window.findChild<IssueWidget*>();
    for (int i = 0; issues && i < issues->list->count(); ++i)
        texts << issues->list->item(i)->text();
    return texts;
}

QByteArray profileImage(qint64 id)
{
    return scalar(velmora::db::database(), QStringLiteral("select config from profile where dev_id = %1").arg(id))
        .toByteArray();
}

// Profile labels print dates in the system locale's short format, so expected texts are built the
// same way.
QString shortDate(const QDateTime& moment)
{
    return QLocale::system().toString(moment, QLocale::ShortFormat);
}

} // namespace

class TestDevConfigWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void layoutAndPages_data();
    void layoutAndPages();
    void cardNotLoadable_data();
    void cardNotLoadable();
    void storedProfile_data();
    void storedProfile();
    void exportWritesTheHeldImage();
    void failedExportWritesNothing();
    void localSave();
    void failedLocalSaveKeepsTheOldState();
    void validateAndCloseIssues();
    void openEditorIsCommitted_data();
    void openEditorIsCommitted();
    void openEditorIsCommittedBeforeChecks();
    void textsThatCannotBeStoredAreRefused_data();
    void textsThatCannotBeStoredAreRefused();
    void readFromDevice();
    void readWithoutImage();
    void readUnsupportedFirmwareStoresNothing();
    void unreachableAddressCancelled();
    void noIcmpFacilityAsksNoAddress();
    void refusedAddressSaveKeepsTheOldAddress();
    void refusedVersionSaveTakesNothingOver();
    void writeRefusedOnCriticalIssue();
    void writeDefaultsNeedsYes();
    void localSaveIsTheProfileWritten_data();
    void localSaveIsTheProfileWritten();
    void writeAndReboot_data();
    void writeAndReboot();
    void failedQueryIsShownOnce_data();
    void failedQueryIsShownOnce();
    void registrationGates();
    void registrationEditor();
    void screenshots();

private:
    qint64 addDevice(const QString& version, const QByteArray& config = QByteArray(),
                     const QByteArray& state = QByteArray(), const QString& address = QString());
    // A window showing a stored device; owned by the test.
    std::unique_ptr<DevConfigWindow> open(qint64 id);
    // Reads the configuration from the fake register into the window.
    void read(DevConfigWindow& window, const DeviceSide& device);
    // Makes the fake register take a configuration write; the sink keeps what it got.
    std::unique_ptr<FakePagedSink> takeWrites();

    // Made in each init() and destroyed in cleanup(), so every test row works on its own store.
    std::unique_ptr<TempStore> store;
    // One fake register for the whole run: started once in initTestCase and cleared before each
    // test.
    FakeRegister fake;
    // The organisation inserted by init(); every device added by the test belongs to it.
    qint64 orgId = 0;
};

void TestDevConfigWindow::initTestCase()
{
    // Record classes are registered once, before any window reads a record.
    BomManager::instance()->registerClasses();
    fake.start();
}

void TestDevConfigWindow::init()
{
    store = std::make_unique<TempStore>();
    execSql(velmora::db::database(), QStringLiteral("insert into org(name, inn) values ('Орг', '7700000009')"));
    // The new organisation's id is read back as the largest id in the table.
    orgId = scalar(velmora::db::database(), QStringLiteral("select max(id) from org")).toLongLong();
    MessageBox::clear();
    FileDialog::clear();
    fake.clear();
    // A fixed clock makes the dates in profile labels predictable; cleanup() resets it.
    Clock::setFixed(QDateTime(QDate(2026, 3, 4), QTime(10, 20)));
    // Echo checks are off by default; the tests of unreachable addresses turn them on.
    NetworkSettings::setSkipPing(true);
    // Restart after a configuration write is on by default; tests that write without it turn it
    // off.
    UploadSettings::setRebootAfterUploadConfig(true);
}

void TestDevConfigWindow::cleanup()
{
    // Torn down before the check: a failed row must not leave the store open for the next.
    Clock::reset();
    store.reset();
    // Every queued box answer must have been used: a leftover means an expected box never
    // appeared.
    QCOMPARE(MessageBox::pendingAnswers(), 0);
}

qint64 TestDevConfigWindow::addDevice(const QString& version, const QByteArray& config, const QByteArray& state,
                                      const QString& address)
{
    // A null address stands for the fake register's own; an empty but non-null string is stored as
    // given.
    return configfixtures::addDevice(orgId, address.isNull() ? fake.address() : address, version, config, state);
}

std::unique_ptr<DevConfigWindow> TestDevConfigWindow::open(qint64 id)
{
    auto window = std::make_unique<DevConfigWindow>();
    // show(id) loads the stored card; the window stays open for the test to drive.
    window->show(id);
    return window;
}

void TestDevConfigWindow::read(DevConfigWindow& window, const DeviceSide& device)
{
    // The fake gets the device's answers before the read action is triggered.
    device.install(fake);
    action(window, QStringLiteral("Загрузка из ККТ"))->trigger();
}

std::unique_ptr<FakePagedSink> TestDevConfigWindow::takeWrites()
{
    // The info model answers with 256-byte pages, and the sink is built with the same 256 and
    // installed on command 8 of the fake.
    FakeInfoModel info;
    info.pageSize = 256;
    info.install(fake);
    auto sink = std::make_unique<FakePagedSink>(256);
    sink->install(fake, 8);
    return sink;
}

void TestDevConfigWindow::layoutAndPages_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("marking");
    // Firmware 3.64 adds a marking page that 3.55 lacks; the other pages are the same.
    QTest::newRow("3.64 has marking") << "3.64.120" << true;
    QTest::newRow("3.55 has none") << "3.55.10" << false;
}

void TestDevConfigWindow::layoutAndPages()
{
    QFETCH(QString, version);
    QFETCH(bool, marking);
    // Before show() the window already has its full tool bar and the generic title.
    DevConfigWindow window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Конфигурация"));
    const QList<QAction*> bar = window.findChild<QToolBar*>()->actions();
    // Separators and actions without text are left out of the compared list.
    QStringList texts;
    for (QAction* a : bar)
        if (!a->isSeparator() && !a->text().isEmpty())
            texts << a->text();
    QCOMPARE(texts, (QStringList{"Загрузка из ККТ", "Выгрузка в ККТ", "Сохранить профиль", "Экспорт в файл", "Проверка",
                                 "Исправление"}));
    QVERIFY(!action(window, "Проверка")->icon().isNull());

    // Showing a stored device puts its serial into the title and builds the pages of its firmware.
    window.show(addDevice(version));
    QCOMPARE(window.windowTitle(), QStringLiteral("Конфигурация ККТ %1").arg(Serial));
    QStringList expected{"Конфигурация",          "Маркировка",  "Должности",     "Пользователи",          "Отделы",
                         "Реквизиты организации", "Дизайн чека", "Настройки ОФД", "Регистрационные данные"};
    if (!marking)
        expected.removeAll("Маркировка");
    QCOMPARE(tabTexts(window), expected);
    // A device stored without a configuration image has an empty profile.
    QCOMPARE(window.profileState(), int(DevConfigWindow::ProfileEmpty));
    QVERIFY(!window.hasProfile());
    QCOMPARE(profileText(window), QStringLiteral("Пустой профиль"));
    // The status bar shows the device's stored address, here the fake's.
    QCOMPARE(window.statusBar()->findChild<QLabel*>()->text(), fake.address());
    // The address is stored text, never markup.
    QCOMPARE(window.statusBar()->findChild<QLabel*>()->textFormat(), Qt::PlainText);
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestDevConfigWindow::cardNotLoadable_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("message");
    // An empty version means no device row at all; the window is then shown with an id the store
    // does not hold.
    QTest::newRow("no such device") << QString() << "Ошибка чтения конфигурации из базы данных";
    QTest::newRow("unsupported firmware") << "3.70.1"
                                          << "Версия ПО ККТ 3.70.1 не поддерживается";
}

void TestDevConfigWindow::cardNotLoadable()
{
    QFETCH(QString, version);
    QFETCH(QString, message);
    const qint64 id = version.isEmpty() ? 4242 : addDevice(version);
    DevConfigWindow window;
    MessageBox::answerNext(QMessageBox::Ok);
    // A card that cannot be loaded gives one box with the load title and leaves the window hidden
    // with no pages.
    window.show(id);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка конфигурации ККТ"));
    QCOMPARE(MessageBox::lastShown().text, message);
    QVERIFY(!window.isVisible());
    QVERIFY(tabTexts(window).isEmpty());
    // Nothing works on a window without a card.
    action(window, "Сохранить профиль")->trigger();
    action(window, "Выгрузка в ККТ")->trigger();
    // registerDevice is reached through the meta-object, as a slot.
    QMetaObject::invokeMethod(&window, "registerDevice");
    // Only the load failure's box was shown: save, write and registration each returned without
    // one.
    QCOMPARE(MessageBox::shown().size(), 1);
}

void TestDevConfigWindow::storedProfile_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<bool>("marking");
    // The stored version text names the country; the image of the Kazakh row is built with flags
    // 4.
    QTest::newRow("Russian") << "3.64.120 Lan" << 0u << true;
    QTest::newRow("Kazakh") << "3.64.120 Lan Kz" << 4u << false;
}

void TestDevConfigWindow::storedProfile()
{
    QFETCH(QString, version);
    QFETCH(quint32, flags);
    QFETCH(bool, marking);
    // The image is built for 3.64.120 whatever the stored version text adds.
    const QByteArray image = defaultImage("3.64.120", flags);
    const qint64 id = addDevice(version, image);
    auto window = open(id);
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileStored));
    QVERIFY(window->hasProfile());
    // The label carries the date the fixture stored with the profile, not the fixed clock's.
    QCOMPARE(profileText(*window),
             QStringLiteral("Архивный профиль от ") + shortDate(QDateTime(QDate(2025, 1, 2), QTime(3, 4))));
    // The stored version text names the country: the pages and the layouts are the device's.
    QCOMPARE(tabTexts(*window).contains("Маркировка"), marking);
    // Saving an unchanged stored profile shows no box and keeps the stored version text, country
    // part included.
    action(*window, "Сохранить профиль")->trigger();
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(
        scalar(velmora::db::database(), QStringLiteral("select version from device where id = %1").arg(id)).toString(),
        version);
    // Pages that were not touched write back what they read (the marking page of a Russian
    // device marks its unset fields). The one byte a page puts right: the footer QR size of a
    // model with the receipt QR code, 0xF0 in a default block, is shown by its spin box as
    // the largest size 9 and stored as shown.
    const QByteArray saved =
        scalar(velmora::db::database(), QStringLiteral("select config from profile where dev_id = %1").arg(id))
            .toByteArray();
    // The save keeps the image's size.
    QCOMPARE(saved.size(), image.size());
    QByteArray expected = image;
    auto* design = window->findChild<DesignTab*>();
    QVERIFY(design);
    QVERIFY(design->qrSizeSpin);
    QCOMPARE(quint8(image.at(DevDesign::QrOffset + 1)), quint8(0xF0));
    QCOMPARE(design->qrSizeSpin->value(), 9);
    expected[DevDesign::QrOffset + 1] = char(9);
    // For the Kazakh row the whole image must match; for the Russian row the marking page changes
    // bytes elsewhere, so only the 256 bytes from the QR offset are compared.
    if (!marking)
        QCOMPARE(saved, expected);
    else
        QCOMPARE(saved.mid(DevDesign::QrOffset, 256), expected.mid(DevDesign::QrOffset, 256));
}

void TestDevConfigWindow::exportWritesTheHeldImage()
{
    const QByteArray image = defaultImage("3.64.120");
    auto window = open(addDevice("3.64.120", image));
    // An edit that was not saved locally is not exported.
    window->findChild<ConfigTab53*>()->displayModeCombo->setCurrentIndex(-1);
    // The export writes the image the card holds, byte for byte, not the edited pages.
    QCOMPARE(exported(*window), std::optional<QByteArray>(image));

    // Without a profile: an empty file, and success.
    auto empty = open(addDevice("3.64.120"));
    // nullopt would mean failure; an empty array means an empty file written and success reported.
    QCOMPARE(exported(*empty), std::optional<QByteArray>(QByteArray()));

    // A cancelled file choice ends it.
    MessageBox::clear();
    // An empty path from the file dialog is a cancelled choice: no box and no file.
    FileDialog::answerNext(QString());
    action(*empty, "Экспорт в файл")->trigger();
    QVERIFY(MessageBox::shown().isEmpty());
}

void TestDevConfigWindow::failedExportWritesNothing()
{
    QTemporaryDir dir;
    auto window = open(addDevice("3.64.120", defaultImage("3.64.120")));
    // A path whose folder does not exist.
    FileDialog::answerNext(dir.filePath("missing/a.dat"));
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Экспорт в файл")->trigger();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QVERIFY(MessageBox::lastShown().text.startsWith(QStringLiteral("Ошибка: ")));
    // The missing folder is not made on the way, so no file exists.
    QVERIFY(!QFile::exists(dir.filePath("missing/a.dat")));
}

void TestDevConfigWindow::localSave()
{
    const qint64 id = addDevice("3.64.120");
    auto window = open(id);
    // DeviceSide gives the version as major, minor and build, then the flags, then a word that
    // registrationGates sets to 0x0002 for an open shift, then the image the device holds.
    read(*window, DeviceSide{3, 64, 120, 0, 0, defaultImage("3.64.120")});
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileRead));
    // The clock moves on so the label's new date can only come from the save.
    Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(11, 0)));
    action(*window, "Сохранить профиль")->trigger();
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(profileText(*window), QStringLiteral("Архивный профиль от ") + shortDate(Clock::now()));
    // The label changes, the state does not: the profile still counts as read.
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileRead));
    const QByteArray stored =
        scalar(velmora::db::database(), QStringLiteral("select config from profile where dev_id = %1").arg(id))
            .toByteArray();
    QVERIFY(!stored.isEmpty());
    // The image of the pages: exporting now writes what the database holds.
    QCOMPARE(exported(*window), std::optional<QByteArray>(stored));
    // The read stored the device's version text, 3.64.120 Lan, in place of the one stored before.
    QCOMPARE(
        scalar(velmora::db::database(), QStringLiteral("select version from device where id = %1").arg(id)).toString(),
        QStringLiteral("3.64.120 Lan"));
}

void TestDevConfigWindow::failedLocalSaveKeepsTheOldState()
{
    const QByteArray image = defaultImage("3.64.120");
    const qint64 id = addDevice("3.64.120", image);
    auto window = open(id);
    const QString label = profileText(*window);
    // The trigger makes every update of the profile table abort, so the save fails in the
    // database.
    QVERIFY(execSql(velmora::db::database(), QStringLiteral("create trigger refuse before update on profile begin "
                                                            "select raise(abort, 'refused'); end")));
    // The unsaved edit makes the image of the pages differ from the stored one.
    window->findChild<ConfigTab53*>()->displayModeCombo->setCurrentIndex(-1);
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Сохранить профиль")->trigger();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(profileText(*window), label);
    QCOMPARE(scalar(velmora::db::database(), QStringLiteral("select config from profile where dev_id = %1").arg(id))
                 .toByteArray(),
             image);
    // The card still holds the stored image: an export writes it, not the unsaved one.
    QCOMPARE(exported(*window), std::optional<QByteArray>(image));
}

void TestDevConfigWindow::validateAndCloseIssues()
{
    // A working image that Repair can bring to no issues; clearing the display mode gives the
    // check something to list.
    auto window = open(addDevice("3.64.120", workingImage("3.64.120")));
    window->findChild<ConfigTab53*>()->displayModeCombo->setCurrentIndex(-1);
    action(*window, "Проверка")->trigger();
    auto* issues = window->findChild<IssueWidget*>();
    QVERIFY(issues);
    QCOMPARE(window->dockWidgetArea(issues), Qt::BottomDockWidgetArea);
    QVERIFY(issues->isVisible());
    QVERIFY(issues->issueCount(3) >= 1);
    const int listed = issues->list->count();

    // Closing the dock also takes it out of the window's dock areas.
    issues->close();
    QVERIFY(!issues->isVisible());
    QCOMPARE(window->dockWidgetArea(issues), Qt::NoDockWidgetArea);

    action(*window, "Проверка")->trigger();
    // A new check reuses the one dock rather than adding another, docks it at the bottom again and
    // lists the same issues.
    QCOMPARE(window->findChildren<IssueWidget*>().size(), 1);
    QVERIFY(issues->isVisible());
    QCOMPARE(window->dockWidgetArea(issues), Qt::BottomDockWidgetArea);
    QCOMPARE(issues->list->count(), listed);

    // Repair fills the missing mode and validates again.
    action(*window, "Исправление")->trigger();
    QCOMPARE(issues->issueCount(3), 0);
    QVERIFY(window->findChild<ConfigTab53*>()->displayModeCombo->currentIndex() >= 0);
}

void TestDevConfigWindow::openEditorIsCommitted_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("act");
    // Six rows: each of three table pages with each of the two actions that store the pages.
    for (const char* page : {"users", "departments", "positions"})
        for (const char* act : {"save", "write"})
            QTest::newRow((QByteArray(page) + ' ' + act).constData()) << page << act;
}

// A name typed into a table cell whose editor is still open when a tool-bar action runs
// (the tool bar takes no focus): the profile and the device get the typed name.
void TestDevConfigWindow::openEditorIsCommitted()
{
    QFETCH(QString, page);
    QFETCH(QString, act);
    // No restart, so the write ends the exchange and the sink holds all that went out.
    UploadSettings::setRebootAfterUploadConfig(false);
    const qint64 id = addDevice("3.64.120", workingImage("3.64.120"));
    auto window = open(id);
    // Repair first, so no issue blocks the save or the write.
    action(*window, "Исправление")->trigger();
    QCOMPARE(window->findChild<IssueWidget*>()->issueCount(3), 0);

    QWidget* tab = nullptr;
    QAbstractItemView* view = nullptr;
    QModelIndex cell;
    if (page == "users") {
        auto* users = window->findChild<UserTab53*>();
        tab = users;
        view = users->view;
        cell = users->model->index(0, UserTableModel53::Name);
    } else if (page == "departments") {
        auto* depts = window->findChild<DeptTab*>();
        tab = depts;
        view = depts->view;
        cell = depts->model->index(0, 0);
    } else {
        auto* positions = window->findChild<PositionTab*>();
        tab = positions;
        view = positions->view;
        cell = positions->model->index(0);
    }
    // The page is made current so its view can open an editor on the cell.
    window->findChild<QTabWidget*>()->setCurrentWidget(tab);
    view->edit(cell);
    // The editor is a QLineEdit on the view's viewport; its text is set without committing it.
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    const QString typed = QString::fromUtf8("Новое имя");
    editor->setText(typed);

    QByteArray image;
    if (act == "save") {
        action(*window, "Сохранить профиль")->trigger();
        QVERIFY(MessageBox::shown().isEmpty());
        image = profileImage(id);
    } else {
        std::unique_ptr<FakePagedSink> sink = takeWrites();
        // The write's success box is answered before the action runs.
        MessageBox::answerNext(QMessageBox::Ok);
        action(*window, "Выгрузка в ККТ")->trigger();
        QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Выгрузка конфигурации успешно завершена"));
        // The image the sink got is what the device received.
        image = sink->image();
    }
    // The image is parsed as a 3.64.120 device's and the first row's name is read back in each
    // page's own form, through fromDeviceText or the positions list.
    DeviceVersion v;
    v.parse(QStringLiteral("3.64.120"));
    DeviceParams params(v);
    params.load(image, OrganisationTexts());
    QString stored;
    if (page == "users")
        stored = fromDeviceText(nullptr, params.users->users[0].shortName, 14);
    else if (page == "departments")
        stored = fromDeviceText(nullptr, params.departments->departments[0].deptName, 12);
    else
        stored = params.positions->name(0);
    QCOMPARE(stored, typed);
    // The table shows what went out.
    QCOMPARE(cell.data().toString(), typed);
}

// Validation and repair look at what the cells hold, open editors included.
void TestDevConfigWindow::openEditorIsCommittedBeforeChecks()
{
    auto window = open(addDevice("3.64.120", workingImage("3.64.120")));
    action(*window, "Исправление")->trigger();
    auto* users = window->findChild<UserTab53*>();
    // The first user's code after Repair; it must be non-empty to be repeated.
    const QString code = users->model->index(0, UserTableModel53::Code).data().toString();
    QVERIFY(!code.isEmpty());
    window->findChild<QTabWidget*>()->setCurrentWidget(users);
    // The second user gets the first user's code, still in its editor.
    const QModelIndex second = users->model->index(1, UserTableModel53::Code);
    users->view->edit(second);
    auto* editor = users->view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(code);
    // The check sees the text still in the editor, so the repeated code is the one issue listed.
    action(*window, "Проверка")->trigger();
    QCOMPARE(issueTexts(*window), QStringList{QStringLiteral("Дублирование Штрихкода %1").arg(code)});

    // Repair works on the committed cells too: it empties the repeated code.
    users->view->edit(second);
    editor = users->view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->setText(code);
    action(*window, "Исправление")->trigger();
    QVERIFY(issueTexts(*window).isEmpty());
    // Repair emptied the second user's code and kept the first's.
    QCOMPARE(second.data().toString(), QString());
}

void TestDevConfigWindow::textsThatCannotBeStoredAreRefused_data()
{
    // Each row puts one text into one line edit: the price limit or the weight prefix on the
    // configuration page, or the price or the barcode in the marking page's goods widget.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("issue");
    QTest::newRow("empty limit") << "limit"
                                 << ""
                                 << "Макс. цена содержит некорректное значение";
    QTest::newRow("price no number") << "price"
                                     << "abc"
                                     << "Цена содержит некорректное значение";
    QTest::newRow("barcode of 15 digits") << "barcode"
                                          << "400638133393112"
                                          << "Штрихкод содержит некорректное значение";
    QTest::newRow("unfinished weight prefix") << "prefix"
                                              << "2"
                                              << "Префикс вес.товара содержит некорректное значение";
}

// A text the pages cannot store is refused by every action that would store it, with the
// page's issue listed; the profile keeps what it held and the device gets nothing.
void TestDevConfigWindow::textsThatCannotBeStoredAreRefused()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, issue);
    const QByteArray image = workingImage("3.64.120");
    const qint64 id = addDevice("3.64.120", image);
    auto window = open(id);
    action(*window, "Исправление")->trigger();
    QCOMPARE(window->findChild<IssueWidget*>()->issueCount(3), 0);
    // The goods widget is on the marking page, which a 3.64.120 device has.
    GoodsWidget& goods = *window->findChild<MarkingTab*>()->goodsWidget;
    QLineEdit* edit = field == "limit"    ? window->findChild<ConfigTab53*>()->tradeRulesBox->maxPriceEdit
                      : field == "prefix" ? window->findChild<ConfigTab53*>()->scannerBox->weightPrefixEdit
                      : field == "price"  ? goods.priceEdit
                                          : goods.barcodeEdit;
    edit->setText(text);
    // Kept to show that the refused save leaves the label as it was.
    const QString label = profileText(*window);

    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Сохранить профиль")->trigger();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    // The refused save opens the issue dock on the field's one issue and leaves the stored image
    // and the label unchanged.
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Обнаружены некорректные значения. Профиль не сохранен"));
    QVERIFY(window->findChild<IssueWidget*>()->isVisible());
    QCOMPARE(issueTexts(*window), QStringList{issue});
    QCOMPARE(profileImage(id), image);
    QCOMPARE(profileText(*window), label);

    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Выгрузка в ККТ")->trigger();
    // The write is refused before anything is sent, with the same single issue listed.
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Обнаружены критические ошибки. Выгрузка невозможна"));
    QCOMPARE(issueTexts(*window), QStringList{issue});
    QVERIFY(fake.requests().isEmpty());
}

void TestDevConfigWindow::readFromDevice()
{
    // Stored as a Russian 3.55; the device answers as a Kazakh 3.64.
    auto window = open(addDevice("3.55.10"));
    QVERIFY(!tabTexts(*window).contains("Маркировка"));
    // A guarded pointer becomes null once a read that rebuilds the pages deletes the old one.
    QPointer<QWidget> oldPage = window->findChild<ConfigTab53*>();
    const QByteArray image = defaultImage("3.64.120", 4);
    // Flags 4 make the device answer as Kazakh.
    read(*window, DeviceSide{3, 64, 120, 4, 0, image});
    QVERIFY(MessageBox::shown().isEmpty());
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileRead));
    QVERIFY(window->hasProfile());
    // A read profile's label names the read and the fixed clock's date.
    QCOMPARE(profileText(*window), QStringLiteral("Профиль загружен из ККТ ") + shortDate(Clock::now()));
    // The pages are those of the firmware read.
    QVERIFY(oldPage.isNull());
    QVERIFY(!tabTexts(*window).contains("Маркировка"));

    // The same device read as Russian 3.64 gains the marking page.
    read(*window, DeviceSide{3, 64, 120, 0, 0, defaultImage("3.64.120")});
    QVERIFY(tabTexts(*window).contains("Маркировка"));
}

void TestDevConfigWindow::readWithoutImage()
{
    const QByteArray image = defaultImage("3.64.120");
    auto window = open(addDevice("3.64.120", image));
    const QString label = profileText(*window);
    DeviceSide device{3, 64, 120, 0, 0, QByteArray()};
    device.withImage = false;
    read(*window, device);
    // An empty page table reads as no image: the held profile and the gate stay as they were.
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileStored));
    QCOMPARE(profileText(*window), label);
    MessageBox::answerNext(QMessageBox::Ok);
    // With no image read, registration still asks for a new read.
    QMetaObject::invokeMethod(window.get(), "registerDevice");
    QCOMPARE(MessageBox::lastShown().text,
             QStringLiteral("Перед регистрацией/перерегистрацией перечитайте данные из ККТ!"));
}

void TestDevConfigWindow::readUnsupportedFirmwareStoresNothing()
{
    const QByteArray image = defaultImage("3.64.120");
    auto window = open(addDevice("3.64.120", image, R"({"dev_context":0,"taxcode":1})"));
    const QString label = profileText(*window);
    QPointer<QWidget> page = window->findChild<ConfigTab53*>();
    MessageBox::answerNext(QMessageBox::Ok);
    // Firmware 3.70.5 is not supported, so the read ends in one Critical box; the box's version
    // text gains Lan.
    read(*window, DeviceSide{3, 70, 5, 0, 0x0002, defaultImage("3.64.120")});
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка из ККТ"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Версия ПО ККТ 3.70.5 Lan не поддерживается"));
    // The pages and the profile stay as they were.
    QVERIFY(!page.isNull());
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileStored));
    QCOMPARE(profileText(*window), label);
}

void TestDevConfigWindow::unreachableAddressCancelled()
{
    // Echo checks are on here, unlike init()'s default.
    NetworkSettings::setSkipPing(false);
    // A host name is never pinged and so never answers.
    const qint64 id = addDevice("3.64.120", QByteArray(), QByteArray(), QStringLiteral("kkt.invalid:8080"));
    auto window = open(id);
    // The address dialog shown after the failed check is cancelled once its label has been
    // checked.
    testmodal::whenShown<InputIpDialog>([](InputIpDialog* dialog) {
        QCOMPARE(dialog->label->text(), QStringLiteral("ККТ по адресу kkt.invalid:8080 не доступен. Введите адрес:"));
        dialog->reject();
    });
    // The Ok answers the warning shown after the address dialog is cancelled.
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Загрузка из ККТ")->trigger();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("ККТ по адресу kkt.invalid:8080 не доступен"));
    // The stored address is unchanged and no request reached the fake.
    QCOMPARE(
        scalar(velmora::db::database(), QStringLiteral("select ipaddr from device where id = %1").arg(id)).toString(),
        QStringLiteral("kkt.invalid:8080"));
    QVERIFY(fake.requests().isEmpty());

    // Writing asks for no address: a warning, and nothing is sent.
    MessageBox::clear();
    // Repair clears the issues so the write gets as far as the reachability check.
    action(*window, "Исправление")->trigger();
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Выгрузка в ККТ")->trigger();
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Выгрузка в ККТ"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("ККТ по адресу kkt.invalid:8080 не доступен"));
    QVERIFY(fake.requests().isEmpty());
}

void TestDevConfigWindow::noIcmpFacilityAsksNoAddress()
{
    // The machine lets the program send no echo: that says nothing of the stored address, so
    // no other one is asked for; the box says how to go on without the check.
    const scriptedecho::Scope echo;
    // noFacility makes ping report that the system lets no echo be sent.
    scriptedecho::answer().noFacility = true;
    NetworkSettings::setSkipPing(false);
    const qint64 id = addDevice("3.64.120", QByteArray(), QByteArray(), QStringLiteral("10.0.0.5:8080"));
    auto window = open(id);
    bool asked = false;
    // Polls every 5 ms for a modal address dialog, rejecting and recording any; the test expects
    // none.
    QTimer addressDialog;
    addressDialog.setInterval(5);
    connect(&addressDialog, &QTimer::timeout, [&asked] {
        if (auto* dialog = qobject_cast<InputIpDialog*>(QApplication::activeModalWidget())) {
            asked = true;
            dialog->reject();
        }
    });
    addressDialog.start();
    // The advice of the skippable wording: the window's checks can be skipped by the program's own
    // setting.
    const QString text = QStringLiteral(
        "Не удалось проверить, отвечает ли ККТ по адресу 10.0.0.5:8080: система не дает программе отправить ping "
        "(ICMP). Чтобы работать без проверки, включите «Работать без ping» в настройках (кнопка «Настройки» "
        "главного окна)");
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Загрузка из ККТ")->trigger();
    // No address dialog and a single Warning box for the read.
    QVERIFY(!asked);
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Warning);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка из ККТ"));
    QCOMPARE(MessageBox::lastShown().text, text);

    MessageBox::clear();
    action(*window, "Исправление")->trigger();
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Выгрузка в ККТ")->trigger();
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Выгрузка в ККТ"));
    // The write shows the same text under its own title and sends nothing; the stored address
    // stays.
    QCOMPARE(MessageBox::lastShown().text, text);
    QVERIFY(fake.requests().isEmpty());
    QCOMPARE(
        scalar(velmora::db::database(), QStringLiteral("select ipaddr from device where id = %1").arg(id)).toString(),
        QStringLiteral("10.0.0.5:8080"));
}

void TestDevConfigWindow::refusedAddressSaveKeepsTheOldAddress()
{
    // The stored host name never answers; the typed loopback address does.
    const scriptedecho::Scope echo;
    NetworkSettings::setSkipPing(false);
    auto window = open(addDevice("3.64.120", QByteArray(), QByteArray(), QStringLiteral("kkt.invalid:8080")));
    // Updates of the device table abort, so storing the typed address fails.
    execSql(velmora::db::database(),
            QStringLiteral("create trigger refuse before update on device begin select raise(abort, 'refused'); end"));
    const QString typed = fake.address();
    // The address dialog gets the fake's loopback address and is accepted.
    testmodal::whenShown<InputIpDialog>([typed](InputIpDialog* dialog) {
        dialog->edit->setText(typed);
        dialog->accept();
    });
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Загрузка из ККТ")->trigger();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка из ККТ"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка базы данных: адрес не сохранен."));
    // The typed address was checked through the test's echo, not the machine's ICMP.
    QCOMPARE(scriptedecho::answer().echoes.load(), 1);
    // The address shown and held is the stored one, and nothing was read.
    QCOMPARE(window->statusBar()->findChild<QLabel*>()->text(), QStringLiteral("kkt.invalid:8080"));
    QVERIFY(fake.requests().isEmpty());
    // Nothing was read, so the profile of a device stored without an image is still empty.
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileEmpty));
}

void TestDevConfigWindow::refusedVersionSaveTakesNothingOver()
{
    const QByteArray image = defaultImage("3.64.120");
    auto window = open(addDevice("3.64.120", image));
    const QString label = profileText(*window);
    // With device updates refused, the read fails when it stores the new build 121.
    execSql(velmora::db::database(),
            QStringLiteral("create trigger refuse before update on device begin select raise(abort, 'refused'); end"));
    MessageBox::answerNext(QMessageBox::Ok);
    read(*window, DeviceSide{3, 64, 121, 0, 0, workingImage("3.64.120")});
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Загрузка из ККТ"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка базы данных: версия ПО ККТ не сохранена."));
    // Nothing of the reply is taken over: the profile is the stored one.
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileStored));
    QCOMPARE(profileText(*window), label);
    // The export still writes the stored image, not the working image the device sent.
    QCOMPARE(exported(*window), std::optional<QByteArray>(image));
}

void TestDevConfigWindow::writeRefusedOnCriticalIssue()
{
    auto window = open(addDevice("3.64.120", workingImage("3.64.120")));
    // A cleared display mode is a critical issue, which stops the write before any request.
    window->findChild<ConfigTab53*>()->displayModeCombo->setCurrentIndex(-1);
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Выгрузка в ККТ")->trigger();
    QCOMPARE(MessageBox::lastShown().title, QStringLiteral("Выгрузка конфигурации в ККТ"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Обнаружены критические ошибки. Выгрузка невозможна"));
    QVERIFY(fake.requests().isEmpty());
}

void TestDevConfigWindow::writeDefaultsNeedsYes()
{
    // A device without a stored profile; Repair makes the pages valid so the question is reached.
    auto window = open(addDevice("3.64.120"));
    action(*window, "Исправление")->trigger();
    QCOMPARE(window->findChild<IssueWidget*>()->issueCount(3), 0);
    // Answering No to the question about writing without a stored profile leaves everything as it
    // was.
    MessageBox::answerNext(QMessageBox::No);
    action(*window, "Выгрузка в ККТ")->trigger();
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Question);
    QVERIFY(MessageBox::lastShown().text.startsWith(QStringLiteral("Нет сохраненного профиля для ККТ.")));
    QVERIFY(fake.requests().isEmpty());
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileEmpty));
}

void TestDevConfigWindow::localSaveIsTheProfileWritten_data()
{
    // Rows: a profile row without an image, no profile row, and no profile row where inserting one
    // is refused.
    QTest::addColumn<bool>("profileRow");
    QTest::addColumn<bool>("refused");
    QTest::newRow("profile row without an image") << true << false;
    QTest::newRow("no profile row") << false << false;
    QTest::newRow("save refused") << false << true;
}

void TestDevConfigWindow::localSaveIsTheProfileWritten()
{
    QFETCH(bool, profileRow);
    QFETCH(bool, refused);
    UploadSettings::setRebootAfterUploadConfig(false);
    const qint64 id = addDevice("3.64.120");
    // Without the profile row the save must insert one, which the refused row's trigger aborts.
    if (!profileRow)
        execSql(velmora::db::database(), QStringLiteral("delete from profile where dev_id = %1").arg(id));
    if (refused)
        execSql(
            velmora::db::database(),
            QStringLiteral("create trigger refuse before insert on profile begin select raise(abort, 'refused'); end"));
    auto window = open(id);
    QVERIFY(!window->hasProfile());
    action(*window, "Исправление")->trigger();
    QCOMPARE(window->findChild<IssueWidget*>()->issueCount(3), 0);
    if (refused)
        MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Сохранить профиль")->trigger();
    if (refused) {
        // Nothing stored: the write still asks before it sends the defaults.
        QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка сохранения профиля в базе данных"));
        QVERIFY(!window->hasProfile());
        MessageBox::clear();
        MessageBox::answerNext(QMessageBox::No);
        action(*window, "Выгрузка в ККТ")->trigger();
        QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Question);
        QVERIFY(fake.requests().isEmpty());
        return;
    }
    QVERIFY(MessageBox::shown().isEmpty());
    const QByteArray stored = profileImage(id);
    QVERIFY(!stored.isEmpty());
    QVERIFY(window->hasProfile());

    // The profile just stored is what goes out: no question about a missing one.
    std::unique_ptr<FakePagedSink> sink = takeWrites();
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Выгрузка в ККТ")->trigger();
    // Only the success box is shown: no question about a missing profile.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Information);
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Выгрузка конфигурации успешно завершена"));
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileWritten));
    QVERIFY(sink->faults().isEmpty());
    // The sink may hold more than the stored image, so only its leading bytes are compared.
    QCOMPARE(sink->image().left(stored.size()), stored);
}

void TestDevConfigWindow::writeAndReboot_data()
{
    QTest::addColumn<bool>("reboot");
    QTest::newRow("reboot") << true;
    QTest::newRow("no reboot") << false;
}

void TestDevConfigWindow::writeAndReboot()
{
    QFETCH(bool, reboot);
    UploadSettings::setRebootAfterUploadConfig(reboot);
    const QByteArray image = workingImage("3.64.120");
    auto window = open(addDevice("3.64.120", image));
    // Repair first, so no issue blocks the write.
    action(*window, "Исправление")->trigger();
    std::unique_ptr<FakePagedSink> sink = takeWrites();
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Выгрузка в ККТ")->trigger();
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Information);
    // With the restart on, the success text gains a second line saying the device will be
    // restarted.
    QCOMPARE(MessageBox::lastShown().text,
             reboot ? QStringLiteral("Выгрузка конфигурации успешно завершена\nККТ будет перезагружена")
                    : QStringLiteral("Выгрузка конфигурации успешно завершена"));
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileWritten));
    // The label now names the write and the fixed clock's date.
    QCOMPARE(profileText(*window), QStringLiteral("Профиль выгружен в ККТ ") + shortDate(Clock::now()));
    // The image of the pages went out; the card still holds the stored one.
    QCOMPARE(exported(*window), std::optional<QByteArray>(image));
    // Saving now stores the image of the pages, which must be the start of what the sink got.
    action(*window, "Сохранить профиль")->trigger();
    const QByteArray pages =
        scalar(velmora::db::database(), QStringLiteral("select config from profile")).toByteArray();
    QCOMPARE(sink->image().left(pages.size()), pages);
}

void TestDevConfigWindow::failedQueryIsShownOnce_data()
{
    QTest::addColumn<bool>("write");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
}

// A device that refuses the query: the runner's box under the query's title is all the
// window shows, and nothing changes.
void TestDevConfigWindow::failedQueryIsShownOnce()
{
    QFETCH(bool, write);
    const QByteArray image = workingImage("3.64.120");
    auto window = open(addDevice("3.64.120", image));
    const QString label = profileText(*window);
    if (write) {
        action(*window, "Исправление")->trigger();
        // The write gets its info query answered and fails only at command 8, with status 3; a
        // read fails at command 1, whose box carries the state query's title.
        FakeInfoModel info;
        info.pageSize = 256;
        info.install(fake);
        fake.setHandler(8, [](const FakeRequest&) { return FakeReply::withStatus(3); });
    } else {
        fake.setHandler(1, [](const FakeRequest&) { return FakeReply::withStatus(3); });
    }
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, write ? "Выгрузка в ККТ" : "Загрузка из ККТ")->trigger();
    // One box only: the window adds none of its own to the runner's.
    QCOMPARE(MessageBox::shown().size(), 1);
    QCOMPARE(MessageBox::lastShown().icon, QMessageBox::Critical);
    QCOMPARE(MessageBox::lastShown().title,
             write ? QStringLiteral("Выгрузка конфигурации в ККТ") : QStringLiteral("Запрос состояния ККТ"));
    QCOMPARE(MessageBox::lastShown().text, QStringLiteral("Ошибка выполнения операции"));
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileStored));
    QCOMPARE(profileText(*window), label);
    // With the restart set, a failed write restarts nothing.
    QTest::qWait(50);
    QVERIFY(fake.requests(15).isEmpty());
}

void TestDevConfigWindow::registrationGates()
{
    const QByteArray image = workingImage("3.64.120");
    auto window = open(addDevice("3.64.120", image));
    const QString refusal = QStringLiteral("Перед регистрацией/перерегистрацией перечитайте данные из ККТ!");
    // The registration page's button reaches the window's gate.
    auto* page = window->findChild<RegistrationTab53*>();
    QVERIFY(page);
    MessageBox::answerNext(QMessageBox::Ok);
    // The page's signal is emitted directly, as its button would.
    emit page->registerDevice();
    QCOMPARE(MessageBox::lastShown().text, refusal);

    // Read with the shift open: refused with the two-line message.
    read(*window, DeviceSide{3, 64, 120, 0, 0x0002, image});
    MessageBox::answerNext(QMessageBox::Ok);
    QMetaObject::invokeMethod(window.get(), "registerDevice");
    QVERIFY(MessageBox::lastShown().text.startsWith(
        QStringLiteral("Смена не закрыта! Закройте смену перед перерегистрацией!\n")));

    // Shift closed and read again: the wizard opens.
    read(*window, DeviceSide{3, 64, 120, 0, 0, image});
    bool opened = false;
    // The wizard is rejected as soon as it shows; opened proves the gate let it through.
    testmodal::whenShown<Registration>([&opened](Registration* wizard) {
        opened = true;
        wizard->reject();
    });
    QMetaObject::invokeMethod(window.get(), "registerDevice");
    QVERIFY(opened);
    // Opening and cancelling the wizard leaves the profile read.
    QCOMPARE(window->profileState(), int(DevConfigWindow::ProfileRead));

    // After a write, a new read is needed.
    action(*window, "Исправление")->trigger();
    FakePagedSink sink(256);
    sink.install(fake, 8);
    UploadSettings::setRebootAfterUploadConfig(false);
    MessageBox::answerNext(QMessageBox::Ok);
    action(*window, "Выгрузка в ККТ")->trigger();
    // The write is waited for up to 20 s until the window reports the profile written.
    QTRY_COMPARE_WITH_TIMEOUT(window->profileState(), int(DevConfigWindow::ProfileWritten), 20000);
    MessageBox::answerNext(QMessageBox::Ok);
    QMetaObject::invokeMethod(window.get(), "registerDevice");
    // A written profile no longer counts as read, so registration is refused again.
    QCOMPARE(MessageBox::lastShown().text, refusal);
}

void TestDevConfigWindow::registrationEditor()
{
    // The editor opens without a read and gets the INN of the pages and of the held image.
    auto window = open(addDevice("3.64.120", defaultImage("3.64.120")));
    bool opened = false;
    testmodal::whenShown<RegistrationExpert>([&opened](RegistrationExpert* editor) {
        opened = true;
        editor->reject();
    });
    // editRegistration is invoked as a slot with no read before it, and shows no box.
    QMetaObject::invokeMethod(window.get(), "editRegistration");
    QVERIFY(opened);
    QVERIFY(MessageBox::shown().isEmpty());
}

// The window of a Russian and of a Kazakh device after a read, with the issue list of a
// validation; saved as PNG files when VELMORA_SCREENSHOT_DIR names a folder (run under a
// real X server to look at them).
void TestDevConfigWindow::screenshots()
{
    // Without the variable the windows are only grabbed, not saved.
    const QString folder = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    struct Case {
        QString name;
        quint16 flags;
    };
    // Flags 0 and 4 give the Russian and the Kazakh window.
    for (const Case& c : {Case{QStringLiteral("configwindow_ru"), 0}, Case{QStringLiteral("configwindow_kz"), 4}}) {
        auto window = open(addDevice("3.64.120"));
        window->resize(1100, 760);
        read(*window, DeviceSide{3, 64, 120, c.flags, 0, defaultImage("3.64.120", c.flags)});
        action(*window, "Проверка")->trigger();
        // Pending events are handled so the pages and the issue dock are laid out before the grab.
        QCoreApplication::processEvents();
        const QPixmap shot = window->grab();
        QVERIFY(!shot.isNull());
        if (!folder.isEmpty())
            QVERIFY(shot.save(folder + QLatin1Char('/') + c.name + QStringLiteral(".png")));
    }
}

VELMORA_TEST_GUI_MAIN(TestDevConfigWindow)
#include "tst_devconfigwindow.moc"
