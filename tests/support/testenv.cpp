/*
 * Gives each test process one temporary root, made on the first pin() and kept for the process's
 * life, holding its ProgramData, config and data folders. pin() points the environment there and
 * fixes locale, time zone and dialog mode. root() and programData() derive paths from that root,
 * and startSelf() reruns this executable below it.
 */
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace testenv {

namespace {
std::unique_ptr<QTemporaryDir>& tempRoot()
{
    // As a function-local static, the folder is made once and removed at process exit, after every
    // test.
    static std::unique_ptr<QTemporaryDir> dir;
    return dir;
}
} // namespace

void pin(const Options& options)
{
    auto& dir = tempRoot();
    if (!dir)
        dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velmora-test-XXXXXX");
    const QByteArray base = dir->path().toLocal8Bit();
    QDir().mkpath(dir->path() + "/ProgramData");
    QDir().mkpath(dir->path() + "/config");
    QDir().mkpath(dir->path() + "/data");
    qputenv("ProgramData", base + "/ProgramData");
    qputenv("XDG_CONFIG_HOME", base + "/config");
    qputenv("XDG_DATA_HOME", base + "/data");
    qputenv("HOME", base);
    qputenv("LANG", options.lang);
    qputenv("LC_ALL", options.lang);
    qputenv("TZ", options.tz);
    // Message boxes and file dialogs answer from the test's queue and never wait for a click.
    if (options.realDialogs)
        qunsetenv("VELMORA_TEST_DIALOGS");
    else
        qputenv("VELMORA_TEST_DIALOGS", "1");
    // tzset() makes the C library reread the TZ value set above.
    tzset();
}

QString root()
{
    return tempRoot() ? tempRoot()->path() : QString();
}

QString programData()
{
    return root() + "/ProgramData";
}

std::unique_ptr<QTemporaryDir> startSelf(QProcess& child, const char* variable, const QString& value, bool* started)
{
    auto childTemp = std::make_unique<QTemporaryDir>(root() + QStringLiteral("/child-XXXXXX"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), value);
    env.insert(QStringLiteral("TMPDIR"), childTemp->path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    *started = child.waitForStarted();
    return childTemp;
}

QString pathOf(int fd)
{
    char link[PATH_MAX + 1];
    // readlink does not terminate the text, so n bounds the copy; a failure (-1) or an empty
    // result gives an empty string.
    const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), link, PATH_MAX);
    return n > 0 ? QFile::decodeName(QByteArray(link, int(n))) : QString();
}

bool makeDeviceNode(const QString& path, int minorNumber)
{
    // Major 1 is the memory driver; mknod is tried only as root, since making a character device
    // needs it.
    return ::geteuid() == 0
           && ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, unsigned(minorNumber))) == 0;
}

} // namespace testenv
