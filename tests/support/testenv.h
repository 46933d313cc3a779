#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

// Every test process runs with its own data and settings folders, a fixed locale and a
// fixed time zone, so that no test reads or writes the user's files and results do not
// depend on the machine.
namespace testenv {

struct Options {
    QByteArray lang = "C.UTF-8";
    QByteArray tz = "UTC";
    // Message boxes and file dialogs are put on the (offscreen) screen as the programs show
    // them, instead of answering from the test's queue: for tests of what the real dialogs
    // read. Such a test closes every dialog itself (tests/support/ui/modal.h).
    bool realDialogs = false;
};

// Points ProgramData and XDG_CONFIG_HOME at fresh temporary folders and pins LANG, LC_ALL
// and TZ. Call before the Qt application object is created.
void pin(const Options& options = Options());

// The default options with another time zone.
inline Options inZone(const char* zone)
{
    Options options;
    options.tz = zone;
    return options;
}

// The temporary root pinned for this process.
QString root();

// The default options with the real dialogs on screen.
inline Options withRealDialogs()
{
    Options options;
    options.realDialogs = true;
    return options;
}

// The ProgramData folder of this process.
QString programData();

// Starts this test program again as a child, with `variable` set to `value` in its
// environment: the child's initTestCase sees it and does the other side's part (another
// instance, a writer killed mid-write) instead of running the tests. The child's temporary
// folders lie below this process's root, in the folder returned, which the caller keeps for
// as long as the child runs. False in *started when it could not be started.
std::unique_ptr<QTemporaryDir> startSelf(QProcess& child, const char* variable, const QString& value, bool* started);

// The path a descriptor of this process is open on; empty when it is not known.
QString pathOf(int fd);

// Makes a private character device node of the memory driver at path (minor 3: null, 7:
// full), for tests that write to a device and must never touch a system node. False when
// it cannot be made (that takes root): the caller skips.
bool makeDeviceNode(const QString& path, int minorNumber);

} // namespace testenv

// Like QTEST_MAIN / QTEST_GUILESS_MAIN, with the environment pinned first.
#define VELMORA_TEST_MAIN_IMPL(TestObject, AppClass) VELMORA_TEST_MAIN_WITH(TestObject, AppClass, testenv::Options())

#define VELMORA_TEST_MAIN_WITH(TestObject, AppClass, options)                                                          \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        testenv::pin(options);                                                                                         \
        AppClass app(argc, argv);                                                                                      \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }

#define VELMORA_TEST_GUILESS_MAIN(TestObject) VELMORA_TEST_MAIN_IMPL(TestObject, QCoreApplication)
#define VELMORA_TEST_GUI_MAIN(TestObject) VELMORA_TEST_MAIN_IMPL(TestObject, QApplication)

// The same in another time zone (an IANA name), for rules that differ between local time
// and UTC.
#define VELMORA_TEST_GUILESS_MAIN_IN_ZONE(TestObject, zone)                                                            \
    VELMORA_TEST_MAIN_WITH(TestObject, QCoreApplication, testenv::inZone(zone))
// A GUI test whose message boxes and file dialogs take the real path.
#define VELMORA_TEST_GUI_MAIN_REAL_DIALOGS(TestObject)                                                                 \
    VELMORA_TEST_MAIN_WITH(TestObject, QApplication, testenv::withRealDialogs())
#define VELMORA_TEST_GUI_MAIN_IN_ZONE(TestObject, zone)                                                                \
    VELMORA_TEST_MAIN_WITH(TestObject, QApplication, testenv::inZone(zone))
