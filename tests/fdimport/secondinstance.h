#pragma once

// Another instance of the import tool over the same data folder, in a process of its own: the
// test program starts itself again as a child that opens the registry there and then changes
// it as the parent asks, one line a request, one line an answer, as the other instance's
// windows and runs would.
#include "core/folderfiles.h"
#include "core/wholefile.h"
#include "registry/devicedatabase.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <unistd.h>

namespace secondinstance {

inline const char* dataFolderVariable()
{
    return "VELMORA_SECOND_INSTANCE_DATA";
}

namespace detail {

// Answers stand out from what the test framework prints before the child's own work begins.
inline const char* answerMark()
{
    return "second instance: ";
}

inline void answer(const QByteArray& line)
{
    std::fputs((answerMark() + line + '\n').constData(), stdout);
    std::fflush(stdout);
}

inline QByteArray saved(DeviceDatabase& db, bool ok)
{
    return ok ? QByteArray("saved") : "failed " + QByteArray::number(db.error());
}

// One request: "imported <serial> <n>" (a document run's end: the last imported and the
// drive's last document), "waiting <serial> <n>" (a notification run's count), "add <serial>",
// "slow-imported <serial> <n> <ms>" (the first, its save taking ms while it holds the lock;
// "held" is answered first).
inline QByteArray serve(DeviceDatabase& db, const QByteArrayList& words)
{
    const QByteArray verb = words.value(0);
    const QByteArray serial = words.value(1);
    const uint n = words.value(2).toUInt();
    if (verb == "imported" || verb == "waiting") {
        const int i = db.indexOfSerial(serial);
        if (i < 0)
            return "missing";
        DeviceRecord record = db.devices().at(i);
        if (verb == "imported")
            record.lastImported = record.lastDocument = n;
        else
            record.waitingNotifications = quint16(n);
        return saved(db, db.update(record) && db.save());
    }
    if (verb == "add") {
        DeviceRecord record;
        record.serial = serial;
        return saved(db, db.add(record) && db.error() == 0);
    }
    if (verb == "slow-imported") {
        // An instance in the middle of its save: it holds the lock beside the file from
        // reading it until it has written it, and takes a while in between.
        const AdvisoryLock lock(db.lockPath());
        const int i = db.indexOfSerial(serial);
        if (!lock.isHeld() || i < 0)
            return "failed";
        answer("held");
        QThread::msleep(words.value(3).toUInt());
        QList<DeviceRecord> list = db.devices();
        list[i].lastImported = list[i].lastDocument = n;
        return writeWholeFile(db.filePath(), DeviceDatabase::serialize(list)) ? "saved" : "failed";
    }
    return "unknown";
}

} // namespace detail

// The child's side: called first in the test's initTestCase. In a child started by Instance
// it serves requests until told to quit, never returning; elsewhere it returns at once.
inline void serveIfAsked()
{
    const QString folder = qEnvironmentVariable(dataFolderVariable());
    if (folder.isEmpty())
        return;
    {
        DeviceDatabase db;
        detail::answer(db.open(folder) ? "opened" : "failed " + QByteArray::number(db.error()));
        std::string line;
        while (std::getline(std::cin, line) && line != "quit")
            detail::answer(detail::serve(db, QByteArray::fromStdString(line).split(' ')));
    }
    ::_exit(0);
}

// The parent's side.
class Instance
{
public:
    // Starts the other instance over dataFolder; opened() tells whether it opened the registry.
    explicit Instance(const QString& dataFolder)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        bool started = false;
        childTemp = testenv::startSelf(process, dataFolderVariable(), dataFolder, &started);
        opening = started ? readLine() : QByteArray("not started");
    }
    ~Instance()
    {
        if (process.state() == QProcess::Running) {
            process.write("quit\n");
            if (!process.waitForFinished(30000))
                process.kill();
        }
        process.waitForFinished();
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool opened() const { return opening == "opened"; }

    // Sends one request and waits for its answer.
    QByteArray ask(const QByteArray& request)
    {
        process.write(request + '\n');
        return readLine();
    }
    // Sends a request whose answer is read later by answer().
    void send(const QByteArray& request) { process.write(request + '\n'); }
    QByteArray answer() { return readLine(); }

private:
    QByteArray readLine()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            while (process.canReadLine()) {
                const QByteArray line = process.readLine().trimmed();
                if (line.startsWith(detail::answerMark()))
                    return line.mid(int(qstrlen(detail::answerMark())));
            }
            if (process.state() != QProcess::Running)
                break;
            process.waitForReadyRead(1000);
        }
        return "no answer";
    }

    std::unique_ptr<QTemporaryDir> childTemp;
    QProcess process;
    QByteArray opening;
};

} // namespace secondinstance
