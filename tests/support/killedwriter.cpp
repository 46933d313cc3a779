/*
 * Produces the leftover hidden temporary file of a WholeFile writer that was killed mid-write.
 * leave() lists the hidden files beside the target, then restarts the test program as a child,
 * passing the path through an environment variable. It waits for the child's "written" line, kills
 * the child with SIGKILL and returns the one new hidden file. serveIfAsked() is the child's side:
 * when the variable is set, it writes part of the file, reports, and pauses until it is killed.
 */
#include "killedwriter.h"

#include "core/wholefile.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace killedwriter {

namespace {

const char* const PathVariable = "VELMORA_KILLED_WRITER_PATH";
const QByteArray Written = "written\n";

// Matches ".<name>.*" in the target's folder, counting hidden and system files too.
QStringList hiddenBeside(const QString& path)
{
    const QFileInfo target(path);
    return target.dir().entryList({"." + target.fileName() + ".*"}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace

void serveIfAsked()
{
    const QString path = qEnvironmentVariable(PathVariable);
    if (path.isEmpty())
        return;
    WholeFile file(path, WholeFile::CreateNew);
    // Exit code 2 ends a failed child at once; the parent never sees the line and returns empty.
    if (!file.open() || file.write("the first part of the file") < 0)
        ::_exit(2);
    std::fputs(Written.constData(), stdout);
    std::fflush(stdout);
    for (;;)
        ::pause();
}

QString leave(const QString& path)
{
    const QStringList before = hiddenBeside(path);
    QProcess writer;
    bool started = false;
    const auto childTemp = testenv::startSelf(writer, PathVariable, path, &started);
    if (!started)
        return QString();
    QByteArray said;
    while (!said.contains(Written) && writer.state() == QProcess::Running && writer.waitForReadyRead(30000))
        said += writer.readAllStandardOutput();
    // A child that has ended has no process id any more (0): kill(0) would end this whole
    // process group.
    const qint64 pid = writer.processId();
    if (pid > 0 && writer.state() != QProcess::NotRunning)
        ::kill(pid_t(pid), SIGKILL);
    writer.waitForFinished();
    if (!said.contains(Written))
        return QString();
    QStringList left = hiddenBeside(path);
    for (const QString& name : before)
        left.removeOne(name);
    // Exactly one new file must appear; none or several give an empty result.
    return left.size() == 1 ? left.first() : QString();
}

} // namespace killedwriter
