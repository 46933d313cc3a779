// fakeregister: the fake cash register as a stand-alone program, for tests that run the
// console tool or a program using the integration library in a process of its own.
//
//   fakeregister [--script FILE.json] [--port N] [--port-file PATH] [--log FILE]
//
// Listens on 127.0.0.1 only (port 0 or no --port: an ephemeral one), prints the port in
// decimal on a line of its own to stdout and, with --port-file, writes it to PATH through a
// temporary file and a rename, so a reader polling for the file never sees half of it.
// Serves until SIGTERM or SIGINT (or, on Linux, until the process that started it dies),
// then exits 0.
//
// --script: the replies and models, as JSON; the format is described at the top of
// fakescript.h. In short:
//   {"replies": [{"command": 1, "status": 0, "extended": 0,
//                 "body": [{"tag": 1, "u16": 12352}, {"tag": 6, "text": "0001"},
//                          {"tag": 12, "hex": "a1b2"}, {"tag": 130, "items": [...]}],
//                 "busy": 0, "kind": "answer|bad_magic|bad_crc|close|silent|raw",
//                 "repeat": false}, ...]}
// Replies of one command are consumed in order; an entry with "repeat": true answers every
// further request of its command. Every other top-level key names a stateful model.
//
// --log: appends one JSON line per request received, written and flushed before the
// request is answered: {"connection", "frameOk", "command", "hasSerial", "serial",
// "clientVersion", "hasBody", "body" (hex), "items": [{"tag", "hex"}], "frame" (hex)}.
//
// Exit codes: 0 stopped by a signal, 2 bad arguments or script, 3 cannot listen or write.

#include "fakemodelcmd.h"
#include "fakeregister.h"
#include "fakescript.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <csignal>
#include <cstdio>
#include <mutex>
#include <pthread.h>

#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace {

int usage(const char* text)
{
    std::fprintf(stderr,
                 "fakeregister: %s\n"
                 "usage: fakeregister [--script FILE.json] [--port N] [--port-file PATH] [--log FILE]\n",
                 text);
    return 2;
}

bool writePortFile(const QString& path, quint16 port)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QByteArray::number(port) + '\n');
    return f.commit();
}

} // namespace

int main(int argc, char** argv)
{
    // The signals are taken by sigwait below; block them before any thread exists so that
    // no connection thread receives them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
#ifdef __linux__
    // A test that crashes must not leave a listening fake behind.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
#endif

    QCoreApplication app(argc, argv);
    QString script, portFile, logPath;
    quint16 port = 0;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            usage("a fake cash register on 127.0.0.1");
            return 0;
        }
        if (i + 1 >= args.size())
            return usage("an option without its value");
        const QString value = args[++i];
        if (a == QLatin1String("--script")) {
            script = value;
        } else if (a == QLatin1String("--port-file")) {
            portFile = value;
        } else if (a == QLatin1String("--log")) {
            logPath = value;
        } else if (a == QLatin1String("--port")) {
            bool ok = false;
            const uint p = value.toUInt(&ok);
            if (!ok || p > 65535)
                return usage("--port takes 0 to 65535");
            port = quint16(p);
        } else {
            return usage("unknown option");
        }
    }

    FakeRegister fake;
    fakemodelcmd::registerModels();
    if (!script.isEmpty()) {
        QString error;
        if (!fakescript::installFile(script, fake, &error)) {
            std::fprintf(stderr, "fakeregister: %s\n", qPrintable(error));
            return 2;
        }
    }

    std::FILE* log = nullptr;
    std::mutex logLock;
    if (!logPath.isEmpty()) {
        log = std::fopen(QFile::encodeName(logPath).constData(), "ae");
        if (!log) {
            std::fprintf(stderr, "fakeregister: cannot open the log %s\n", qPrintable(logPath));
            return 3;
        }
        fake.setObserver([log, &logLock](const FakeRequest& request) {
            const std::string line = fakescript::requestLogLine(request) + '\n';
            std::lock_guard<std::mutex> g(logLock);
            std::fwrite(line.data(), 1, line.size(), log);
            std::fflush(log);
        });
    }

    const quint16 bound = fake.start(port);
    if (bound == 0) {
        std::fprintf(stderr, "fakeregister: cannot listen on 127.0.0.1:%u\n", unsigned(port));
        return 3;
    }
    if (!portFile.isEmpty() && !writePortFile(portFile, bound)) {
        std::fprintf(stderr, "fakeregister: cannot write %s\n", qPrintable(portFile));
        return 3;
    }
    std::printf("%u\n", unsigned(bound));
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    fake.stop();
    if (log)
        std::fclose(log);
    return 0;
}
