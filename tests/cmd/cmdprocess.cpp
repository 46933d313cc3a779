/*
 * Drives two kinds of child process for the console tool's tests. FakeProcess writes a JSON script
 * to its temporary directory and starts the fake register with it. It learns the register's port
 * from a file the child writes, and afterwards reads the child's request log. run() starts the
 * program at VELMORACMD_PATH with a fixed locale and UTC time zone and collects its output.
 * start() must succeed before port(), address() or requests() hold anything.
 */
#include "cmdprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

namespace cmdprocess {

FakeProcess::~FakeProcess()
{
    // Ends the child, so no fake register outlives the test that started it.
    stop();
}

bool FakeProcess::start(const Json& script)
{
    if (!dir.isValid())
        return false;
    // The script is written before the start, because the child receives its path.
    QFile file(dir.filePath(QStringLiteral("script.json")));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::fromStdString(script.dump()));
    file.close();

    const QString portFile = dir.filePath(QStringLiteral("port"));
    process = std::make_unique<QProcess>();
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QStringLiteral(FAKEREGISTER_PATH),
                   {QStringLiteral("--script"), file.fileName(), QStringLiteral("--port-file"), portFile,
                    QStringLiteral("--log"), dir.filePath(QStringLiteral("requests.log"))});
    if (!process->waitForStarted(10000))
        return false;
    // Waits up to 20 s for the port file and gives up early if the child exits. A file that is
    // missing, empty or holds no number yields 0 and counts as not ready.
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired()) {
        QFile pf(portFile);
        if (pf.open(QIODevice::ReadOnly)) {
            listening = quint16(pf.readAll().trimmed().toUInt());
            if (listening)
                return true;
        }
        if (process->state() == QProcess::NotRunning)
            return false;
        QThread::msleep(20);
    }
    return false;
}

QList<Json> FakeProcess::requests() const
{
    QList<Json> out;
    QFile file(const_cast<QTemporaryDir&>(dir).filePath(QStringLiteral("requests.log")));
    if (!file.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        // With exceptions off, an unparsable line becomes a discarded value instead of throwing.
        out.append(Json::parse(line.toStdString(), nullptr, false));
    }
    return out;
}

QList<Json> FakeProcess::requests(int command) const
{
    QList<Json> out;
    for (const Json& r : requests())
        if (r.value("command", -1) == command)
            out.append(r);
    return out;
}

void FakeProcess::stop()
{
    if (!process)
        return;
    // Asks politely first and kills only after 10 s without an exit.
    if (process->state() != QProcess::NotRunning) {
        process->terminate();
        if (!process->waitForFinished(10000)) {
            process->kill();
            process->waitForFinished(5000);
        }
    }
    process.reset();
}

namespace {

// Waits up to 120 s for the program to finish. On a timeout it kills it and returns started =
// true, exitCode -1 and no output. A crash also gives exitCode -1.
Result runProgram(const QString& program, const QStringList& arguments, const QByteArray& locale)
{
    Result result;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LANG"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
    env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForStarted(10000))
        return result;
    result.started = true;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished(5000);
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    // Removes one trailing newline, so "a\nb\n" gives two lines and empty output gives an empty
    // list rather than one empty string.
    if (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    result.lines = out.isEmpty() ? QStringList() : out.split(QLatin1Char('\n'));
    result.errors = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace

Result run(const QStringList& arguments, const QByteArray& locale)
{
    return runProgram(QStringLiteral(VELMORACMD_PATH), arguments, locale);
}

Result run(const QStringList& arguments, const QByteArray& lastArgument, const QByteArray& locale)
{
    // A QString argument is encoded on the way out; the shell's printf builds the bytes
    // from octal escapes instead.
    QString escaped;
    for (const char c : lastArgument)
        escaped += QStringLiteral("\\%1").arg(uint(quint8(c)), 3, 8, QLatin1Char('0'));
    // Under sh -c the argument after the script becomes "$0" and the rest become "$@". exec
    // replaces the shell with the program.
    const QString script = QStringLiteral("exec \"$0\" \"$@\" \"$(printf '%1')\"").arg(escaped);
    return runProgram(QStringLiteral("/bin/sh"),
                      QStringList{QStringLiteral("-c"), script, QStringLiteral(VELMORACMD_PATH)} + arguments, locale);
}

// When several items carry the tag, the last one wins. It reads at most 8 bytes, least significant
// first: hex "3412" gives 0x1234.
quint64 tagValue(const Json& request, int tag)
{
    if (!request.contains("items"))
        return 0;
    quint64 value = 0;
    for (const Json& item : request["items"]) {
        if (item.value("tag", -1) != tag)
            continue;
        const QByteArray bytes = QByteArray::fromHex(QByteArray::fromStdString(item.value("hex", std::string())));
        value = 0;
        for (int i = qMin(8, bytes.size()) - 1; i >= 0; --i)
            value = (value << 8) | quint8(bytes.at(i));
    }
    return value;
}

// Keeps only the first request with command 13 on each connection, in order of first appearance.
QList<quint64> fetchedShiftAddresses(const FakeProcess& fake)
{
    QList<quint64> out;
    QList<int> seen;
    for (const Json& r : fake.requests(13)) {
        const int connection = r.value("connection", 0);
        if (seen.contains(connection))
            continue;
        seen.append(connection);
        out.append(tagValue(r, 44));
    }
    return out;
}

} // namespace cmdprocess
