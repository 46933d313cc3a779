// The notification import procedure against the fake register's notification drive, without
// any window: the archive byte for byte, each record on the disk before its confirmation is
// asked for, the outcomes of a confirmation (refused, no answer, a damaged answer), a CRC-16
// or number mismatch, Stop in either phase, an interrupted run and the leftover file the next
// run turns into its archive, each failing device answer, and what changes under a run from
// outside: its output folder, its registry, its list of pending phases, another instance.
#include "archive/notificationrecord.h"
#include "core/json.h"
#include "filetest.h"
#include "guitest.h"
#include "import/notificationimport.h"
#include "import/notificationphase.h"
#include "import/notificationtempfile.h"
#include "importfixtures.h"
#include "testenv.h"

#include <QProcess>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// The file calls of the program, watched and failed where a test says: this executable's
// definitions stand before the C library's for every caller in the process.
namespace filecalls {

// When set, every ftruncate or ftruncate64 on a descriptor whose path ends in "._crpt" fails with
// EIO. The names built by temp() and aside() end that way. refusedRecordIsNeverArchived sets it
// inside the second confirmation and clears it once the run is over.
std::atomic<bool> failRecordsTruncate{false};
// Gates record(), so file calls made by other tests do not fill events. Only
// renamesAreDurableBeforeTheTemporaryFileGoes turns it on, and only around one import.
std::atomic<bool> recording{false};
// Guards events, watchedName and afterNameGone. The wrapped calls can run on threads other than
// the test's: the fake device's handlers block on semaphores while the test thread goes on.
QMutex mutex;
// One entry per watched call, in call order: "sync <folder>" for an fsync on a directory, "unlink
// <path>" for each unlink attempt.
QStringList events;
// Runs once, right after the file at watchedName lost that name (unlinked or renamed).
QString watchedName;
// Cleared by cleanup() under the mutex, so a hook never outlives the test that set it.
std::function<void()> afterNameGone;

// Called by the unlink and renameat2 wrappers after a successful call, with the old name. The name
// is compared as a string with watchedName, not resolved.
void nameGone(const QString& path)
{
    // The hook is swapped out under the lock and run after the lock is released. This makes it
    // one-shot: a later nameGone finds afterNameGone empty. The hook can wait up to a minute for a
    // child process, and record() and other callers are not blocked meanwhile.
    std::function<void()> hook;
    {
        QMutexLocker lock(&mutex);
        if (!afterNameGone || path != watchedName)
            return;
        hook.swap(afterNameGone);
    }
    // The caller of unlink or renameat2 sees errno as the real call left it, whatever file calls
    // the hook itself made.
    const int saved = errno;
    hook();
    errno = saved;
}

// Appends only while recording is on. The check before the lock keeps the unrecorded case cheap.
void record(const QString& event)
{
    if (!recording)
        return;
    QMutexLocker lock(&mutex);
    events << event;
}

// Returns true when the wrapper must report failure; it has already set errno to EIO for its
// caller. Descriptors of any other file, or any descriptor while the flag is off, go to the real
// call.
bool refuseTruncate(int fd)
{
    if (!failRecordsTruncate || !testenv::pathOf(fd).endsWith(QLatin1String("._crpt")))
        return false;
    errno = EIO;
    return true;
}

// RTLD_NEXT looks up the next definition after this executable in search order, i.e. the C
// library's. The wrappers forward to it and do not recurse into themselves.
template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

} // namespace filecalls

// The real function is looked up once, on the first call, through a static local. Both ftruncate
// and ftruncate64 are replaced, so a caller reaching either name is caught.
extern "C" int ftruncate(int fd, off_t length) noexcept
{
    static const auto real = filecalls::next<int (*)(int, off_t)>("ftruncate");
    return filecalls::refuseTruncate(fd) ? -1 : real(fd, length);
}

extern "C" int ftruncate64(int fd, off64_t length) noexcept
{
    static const auto real = filecalls::next<int (*)(int, off64_t)>("ftruncate64");
    return filecalls::refuseTruncate(fd) ? -1 : real(fd, length);
}

// Only directories are recorded, so events shows folder syncs and not file syncs. The call is
// forwarded whatever fstat says.
extern "C" int fsync(int fd)
{
    static const auto real = filecalls::next<int (*)(int)>("fsync");
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        filecalls::record("sync " + testenv::pathOf(fd));
    return real(fd);
}

// The attempt is recorded before the real call, so failed unlinks appear in events too. Only a
// successful one counts as the name being gone.
extern "C" int unlink(const char* path) noexcept
{
    static const auto real = filecalls::next<int (*)(const char*)>("unlink");
    filecalls::record("unlink " + QFile::decodeName(path));
    const int result = real(path);
    if (result == 0)
        filecalls::nameGone(QFile::decodeName(path));
    return result;
}

// Not recorded in events. On success it fires nameGone with from as passed, without resolving it
// against fromFolder.
extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    static const auto real = filecalls::next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    const int result = real(fromFolder, from, toFolder, to, flags);
    if (result == 0)
        filecalls::nameGone(QFile::decodeName(from));
    return result;
}

using fixtures::FdSerial;
using fixtures::RegNumber;
using fixtures::umtArchive;

namespace {

// The device serial: it is registered, given to the fake device and given to every
// NotificationImport here. otherphase uses a different one.
const QByteArray Serial = "00012345";
// The fake device, the journals written by leaveBehind and every umtArchive expectation all get
// this same value.
const qint8 Ffd = 4;

// What becomes of the output folder under a confirmation phase.
enum OutputChange { FolderRemoved, FolderMoved, FilesRemoved, JournalMoved, FolderTakenByAFile };

} // namespace

// Another instance of the program: the test program started again, which begins a
// confirmation phase of the drive in a folder and goes away, leaving the phase's files.
namespace otherphase {

// Its presence in the environment makes a restarted copy of this test program act as the other
// instance instead of running tests.
const char* const FolderVariable = "VELMORA_SECOND_PHASE_FOLDER";
// The only number in the child's journal. anotherInstancesJournalSurvives finds it at journal()
// after its own run.
const uint Number = 77;

// The child's side, called first in initTestCase: in a child started by beginPhase() it
// begins the phase and ends; elsewhere it returns at once.
void serveIfAsked()
{
    // Unset or empty in an ordinary test run, which then goes on to the tests.
    const QString folder = qEnvironmentVariable(FolderVariable);
    if (folder.isEmpty())
        return;
    NotificationTempFile::Journal journal;
    journal.fdNumber = FdSerial;
    journal.regNumber = QString::fromLatin1(RegNumber);
    // The journal names one number and one CRC, and no records are appended. The other instance's
    // phase holds a journal and nothing more.
    journal.numbers = {Number};
    journal.crcs = {0x1234};
    NotificationPhase phase;
    QStringList lines;
    QString message;
    // The exit code carries begin's result back to beginPhase in the parent.
    const bool begun = phase.begin("00054321", folder, journal, &lines, &message);
    // Gone without closing the phase, as a program killed in its confirmation.
    ::_exit(begun ? 0 : 1);
}

// The child's exit code (0: it began its phase); -1 when it did not run to its end.
int beginPhase(const QString& folder)
{
    // Returns -1 when the child could not start, ran past 60 seconds or crashed. Otherwise it
    // returns the child's own code, so 0 means its phase began.
    QProcess child;
    bool started = false;
    const auto childTemp = testenv::startSelf(child, FolderVariable, folder, &started);
    if (!started || !child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
        return -1;
    return child.exitCode();
}

} // namespace otherphase

// Lets QTest columns and QFETCH carry FakeReply values in the data-driven tests.
Q_DECLARE_METATYPE(FakeReply)

class TestNotificationImport : public QObject
{
    Q_OBJECT

private:
    // The fake device with its notification drive. It is made in init() and destroyed in cleanup()
    // after the import.
    std::unique_ptr<fixtures::NotificationDevice> dev;
    // The output folder the imports write archives and temporary files into. Each test gets a new
    // one under testenv::root().
    std::unique_ptr<QTemporaryDir> out;
    // The process's current folder during a test. importConfirmsArchivesAndRefreshes reads the
    // note%1.dat files from here.
    std::unique_ptr<QTemporaryDir> work;
    // The import under test, replaced by procedure(). Resetting it while it runs stands for a
    // killed program or a closed window.
    std::unique_ptr<NotificationImport> import;
    // Signals of the current import, gathered as lines, endings, outcomes, starts and end counts.
    // A new one per procedure() keeps counts from earlier runs out.
    std::unique_ptr<fixtures::RunLog> run;

    // Registers the device afresh unless told not to; an empty fdNumber stands for a device
    // removed and added again. The old import is destroyed before the new one is made. The new one
    // is returned so a test can connect to it before starting it.
    NotificationImport& procedure(bool registerAfresh = true, const QByteArray& fdNumber = FdSerial)
    {
        if (registerAfresh)
            guitest::registerDevices({guitest::device(Serial, dev->fake->address().toLatin1(), fdNumber)});
        import.reset();
        run = std::make_unique<fixtures::RunLog>();
        import = std::make_unique<NotificationImport>(Serial);
        run->watch(import.get());
        return *import;
    }

    void importAll(const QString& folder = QString())
    {
        // Taking the count of ends first makes the wait match this start. This matters when one
        // import is started twice, as in leftoverWhoseArchiveExists. A run may take up to 30
        // seconds.
        const int ends = run->ends();
        import->start(folder.isEmpty() ? out->path() : folder);
        QTRY_VERIFY_WITH_TIMEOUT(run->ends() > ends, 30000);
        QVERIFY(!import->isRunning());
    }

    // The archive name for a range of numbers, e.g. umt(31, 33) gives Umt_<FdSerial>_31_33.crpt2
    // in the output folder unless another folder is named.
    QString umt(quint32 first, quint32 last, const QString& folder = QString()) const
    {
        return QDir(folder.isEmpty() ? out->path() : folder)
            .filePath(QStringLiteral("Umt_%1_%2_%3.crpt2").arg(QString::fromLatin1(FdSerial)).arg(first).arg(last));
    }
    // The records file of a run in the output folder: tmp_<FdSerial>._crpt.
    QString temp() const { return out->filePath(QStringLiteral("tmp_%1._crpt").arg(QString::fromLatin1(FdSerial))); }
    // A leftover set aside, e.g. aside(1) is tmp_<FdSerial>.1._crpt.
    QString aside(int n) const
    {
        return out->filePath(QStringLiteral("tmp_%1.%2._crpt").arg(QString::fromLatin1(FdSerial)).arg(n));
    }
    QString journal() const { return NotificationTempFile::journalPathOf(temp()); }
    // Hidden files are listed so dot-named leftovers are seen. The names come sorted by QDir's
    // default name order, which the expected lists follow.
    QStringList outputFiles() const { return QDir(out->path()).entryList(QDir::Files | QDir::Hidden); }

    // What an interrupted run leaves: the records and a journal naming the given numbers.
    void leaveBehind(const QByteArray& records, const QList<uint>& numbers, bool withJournal = true,
                     bool previousRelease = false)
    {
        // The previous release's journal is JSON with fdnumber, kkt_ffd_version, numbers and
        // regnum, and no CRCs. For {41, 42, 43} the numbers member reads [41,42,43]. It and the
        // records are written directly, without NotificationTempFile.
        if (previousRelease) {
            // Its journal in JSON, numbers only, as the previous release wrote it.
            QStringList list;
            for (uint n : numbers)
                list << QString::number(n);
            writeFile(temp(), records);
            writeFile(journal(), "{\"fdnumber\":\"" + FdSerial + "\",\"kkt_ffd_version\":" + QByteArray::number(Ffd)
                                     + ",\"numbers\":[" + list.join(',').toLatin1() + "],\"regnum\":\"" + RegNumber
                                     + "\"}");
            return;
        }
        NotificationTempFile file;
        QVERIFY(file.open(out->path(), FdSerial));
        // withJournal false leaves sound records with no journal, which
        // leftoverWithoutNumbersStaysWhereItIs needs. The journal, when written, goes in before
        // the records are appended.
        if (withJournal) {
            NotificationTempFile::Journal j;
            j.fdNumber = FdSerial;
            j.regNumber = QString::fromLatin1(RegNumber);
            j.kktFfdVersion = Ffd;
            j.numbers = numbers;
            // Each number with the CRC-16 its record carries.
            int offset = 0;
            for (int i = 0; i < numbers.size(); ++i) {
                const NotificationRecord record = NotificationRecord::at(records, offset);
                j.crcs.append(record.storedCrc());
                offset += record.isValid() ? record.length() : 0;
            }
            QVERIFY(file.writeJournal(j));
        }
        QVERIFY(file.append(records));
        file.close();
    }

    // A run of notes 31 to 33 that goes away while the device confirms the second record
    // (the device takes it): what a kill, or closing the window twice, leaves.
    void interruptSecondConfirmation()
    {
        // Three notes, so the run is interrupted with one record confirmed and answered, one
        // confirmed without an answer, and one never confirmed.
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        // Shared so the handler, copied into the fake device, keeps the semaphores whatever
        // happens to this frame.
        auto reached = std::make_shared<QSemaphore>();
        auto held = std::make_shared<QSemaphore>();
        // On the second confirmation the drive handles the request, so 32 counts as confirmed. The
        // handler then signals the test and blocks up to 20 seconds. It answers by closing the
        // connection, and the import never learns the device took it.
        dev->onConfirmation = [this, reached, held](const FakeRequest& r, int count) {
            FakeReply reply = dev->drive.handle(r);
            if (count == 2) {
                reached->release();
                held->tryAcquire(1, 20000);
                return FakeReply::make(FakeReply::Close);
            }
            return reply;
        };
        procedure().start(out->path());
        QTRY_VERIFY_WITH_TIMEOUT(reached->available() == 1, 30000);
        import.reset();
        held->release();
        // The closed reply is let go, and the test waits until the fake has no open connection
        // left, so no request of the dead run is still in flight.
        QTRY_VERIFY_WITH_TIMEOUT(dev->fake->openConnections() == 0, 20000);
        dev->onConfirmation = nullptr;
        QVERIFY(QFileInfo::exists(temp()));
    }

private slots:
    // Must stay first. A child started by beginPhase() ends inside this call, before any test runs
    // in it.
    void initTestCase() { otherphase::serveIfAsked(); }

    void init()
    {
        out = std::make_unique<QTemporaryDir>(testenv::root() + "/out-XXXXXX");
        work = std::make_unique<QTemporaryDir>(testenv::root() + "/work-XXXXXX");
        // Moving into the work folder keeps files the run writes by relative name out of the
        // output folder. outputFiles() comparisons would count them otherwise.
        QDir::setCurrent(work->path());
        dev = std::make_unique<fixtures::NotificationDevice>(Serial, Ffd);
        // Port zero would mean the fake device is not listening, and nothing after this could
        // reach it.
        QVERIFY(dev->fake->port() != 0);
    }
    void cleanup()
    {
        {
            QMutexLocker lock(&filecalls::mutex);
            filecalls::afterNameGone = nullptr;
        }
        import.reset();
        run.reset();
        dev.reset();
        QDir::setCurrent(testenv::root());
        out.reset();
        work.reset();
    }

    void importConfirmsArchivesAndRefreshes()
    {
        dev->addNote(31, "first notification");
        dev->addNote(32, QByteArray(40, 'b'));
        dev->addNote(33, "third");
        NotificationImport& p = procedure();
        QList<quint16> waiting;
        QList<QPair<int, int>> downloads;
        int downloaded = 0;
        int confirmationPhases = 0;
        int confirmed = 0;
        // Receivers are bound to run->context, so these lambdas are disconnected when procedure()
        // replaces the RunLog, before the locals they capture go away.
        connect(&p, &NotificationImport::waitingChanged, &run->context, [&](quint16 n) { waiting << n; });
        connect(&p, &NotificationImport::downloadStarted, &run->context,
                [&](int first, int total) { downloads << qMakePair(first, total); });
        connect(&p, &NotificationImport::notificationDownloaded, &run->context, [&]() { ++downloaded; });
        connect(&p, &NotificationImport::confirmationStarted, &run->context, [&]() { ++confirmationPhases; });
        connect(&p, &NotificationImport::recordConfirmed, &run->context, [&]() { ++confirmed; });
        importAll();

        // Every record is confirmed and archived in one file whose bytes match umtArchive of the
        // three notes. That file is the only one left in the folder.
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32, 33}));
        QCOMPARE(readFile(umt(31, 33)), umtArchive(dev->notes, Ffd));
        QCOMPARE(outputFiles(), QStringList{QFileInfo(umt(31, 33)).fileName()});
        for (const auto& n : dev->notes)
            QCOMPARE(readFile(work->filePath(QStringLiteral("note%1.dat").arg(n.first))), n.second);
        QCOMPARE(dev->drive.openActions(), (QList<int>{1, 0, 0, 0}));
        QCOMPARE(dev->drive.stateActions(), (QList<int>{0, 1}));
        QCOMPARE(run->lines,
                 (QStringList{"Запрос информации о ККТ", "Запрос рег.информации о ККТ", "Запрос состояния ФН",
                              "Запрос состояния уведомлений КМ", "Подготовлено для подтверждения 3 уведомлений",
                              "Сформирован файл " + umt(31, 33), "Импорт завершен", "Запрос состояния уведомлений КМ",
                              "Информация о состоянии уведомлений КМ обновлена"}));
        QCOMPARE(run->outcomes, QList<ImportSession::Outcome>{ImportSession::Completed});
        QCOMPARE(run->starts, QList<bool>{true});
        QCOMPARE(run->withdrawn, 1);
        // Three waiting before the import and zero after it.
        QCOMPARE(waiting, (QList<quint16>{3, 0}));
        QCOMPARE(downloads, (QList<QPair<int, int>>{{31, 3}}));
        QCOMPARE(downloaded, 3);
        QCOMPARE(confirmationPhases, 1);
        QCOMPARE(confirmed, 3);
        const DeviceRecord stored = DeviceDatabase::instance()->devices().first();
        // Read from the stored device record after the refresh that ends the run: one waiting, the
        // first being 33.
        QCOMPARE(stored.waitingNotifications, quint16(1));
        QCOMPARE(stored.firstNotification, 33u);
    }

    // Each confirmation must find its own record already written, and its number already in the
    // journal. The checks run inside the fake's handler, before the drive handles the request.
    void recordIsOnTheDiskBeforeItsConfirmation()
    {
        dev->addNote(31, "one");
        dev->addNote(32, QByteArray(300, 'x'));
        dev->addNote(33, "three");
        // Each confirmation finds its record at the end of the temporary file and its number
        // at the end of the journal.
        QStringList seen;
        QMutex mutex;
        // count is 1-based, so note count - 1 is the record being confirmed. For count 2 that is
        // note 32 with its 300 bytes.
        dev->onConfirmation = [&](const FakeRequest& r, int count) {
            const QByteArray record = dev->notes.at(count - 1).second;
            const QByteArray records = readFile(temp());
            NotificationTempFile::Journal j;
            const bool numbered = NotificationTempFile::readJournal(journal(), &j)
                                  && j.numbers.value(count - 1) == dev->notes.at(count - 1).first
                                  && j.crcs.value(count - 1) == FakeNotificationDrive::recordCrc(record);
            QMutexLocker lock(&mutex);
            // Each entry is count:tail:journal with booleans as 1 or 0. "2:1:1" means the file
            // ended with record 32 and journal entry 2 held 32 and its CRC.
            seen << QStringLiteral("%1:%2:%3").arg(count).arg(records.endsWith(record)).arg(numbered);
            return dev->drive.handle(r);
        };
        procedure();
        importAll();
        QCOMPARE(seen, (QStringList{"1:1:1", "2:1:1", "3:1:1"}));
        QCOMPARE(readFile(umt(31, 33)), umtArchive(dev->notes, Ffd));
    }

    void confirmationOutcomes_data()
    {
        QTest::addColumn<FakeReply>("second");   // the answer to the second confirmation
        QTest::addColumn<bool>("deviceTakesIt"); // whether the drive confirmed it all the same
        QTest::addColumn<QString>("error");
        QTest::addColumn<int>("archived"); // records in the archive
        // A status-1 answer at every call from 2 to 7 makes the "busy six times" row.
        FakeReply busy = FakeReply::withStatus(1);
        QTest::newRow("refused") << FakeReply::withStatus(3) << false << "Ошибка: Ошибка выполнения операции" << 1;
        QTest::newRow("busy six times") << busy << false << "Ошибка: Ошибка выполнения операции" << 1;
        QTest::newRow("connection lost after the device took it")
            << FakeReply::make(FakeReply::Close) << true << "Ошибка: Ошибка сети" << 2;
        QTest::newRow("damaged answer after the device took it")
            << FakeReply::make(FakeReply::BadCrc) << true << "Ошибка: Ошибка протокола передачи данных" << 2;
        QTest::newRow("connection lost before the device took it")
            << FakeReply::make(FakeReply::Close) << false << "Ошибка: Ошибка сети" << 2;
    }
    void confirmationOutcomes()
    {
        QFETCH(FakeReply, second);
        QFETCH(bool, deviceTakesIt);
        QFETCH(int, archived);
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        dev->onConfirmation = [&](const FakeRequest& r, int count) {
            // Calls 2 through 7, six in all, get the row's answer; the first and any after the
            // seventh go to the drive. A refusal or a lost connection ends the phase at the first
            // of them.
            if (count < 2 || count > 7)
                return dev->drive.handle(r);
            if (deviceTakesIt)
                dev->drive.handle(r);
            return second;
        };
        procedure();
        importAll();
        QCOMPARE(dev->drive.confirmed(), (deviceTakesIt ? QList<quint32>{31, 32} : QList<quint32>{31}));
        // The archive holds every record the device may have confirmed; only a refusal cuts
        // one out again.
        QCOMPARE(readFile(umt(31, 30 + archived)), umtArchive(dev->notes.mid(0, archived), Ffd));
        QCOMPARE(outputFiles(), QStringList{QFileInfo(umt(31, 30 + archived)).fileName()});
        QFETCH(QString, error);
        QVERIFY2(run->lines.contains(error), qPrintable(run->lines.join('\n')));
        // This log line appears exactly in the rows where record 32 is archived without an answer.
        QCOMPARE(run->lines.contains("Подтверждение уведомления 32 не получено: уведомление записывается в архив"),
                 archived == 2);
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        // Even a failed run ends with the counter refresh.
        QCOMPARE(run->endings.last(), QString("Информация о состоянии уведомлений КМ обновлена"));
        QVERIFY(dev->fake->requests(410).size() >= 2);
    }

    void aRecordConfirmedTwiceIsArchivedTwice()
    {
        // The answer was lost although the device did not take it: the next run gets the
        // notification again. A duplicate in two archives, never a loss.
        dev->addNote(31, "one");
        dev->onConfirmation = [&](const FakeRequest& r, int count) {
            // The first answer is a closed connection without the drive handling the request, so
            // the archive of the first run holds 31 that the device still counts as unconfirmed.
            return count == 1 ? FakeReply::make(FakeReply::Close) : dev->drive.handle(r);
        };
        procedure();
        importAll();
        QCOMPARE(readFile(umt(31, 31)), umtArchive(dev->notes, Ffd));
        QVERIFY(dev->drive.confirmed().isEmpty());
        // Moved out of the way, so the second run's archive of the same name can be created and
        // its contents checked alone.
        QVERIFY(QFile::rename(umt(31, 31), out->filePath("first.crpt2")));
        importAll();
        QCOMPARE(dev->drive.confirmed(), QList<quint32>{31});
        QCOMPARE(readFile(umt(31, 31)), umtArchive(dev->notes, Ffd));
    }

    void crcMismatchEndsBeforeTheBadRecord()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        // Flipping one bit of byte 2 leaves the record's length alone but makes its CRC-16 check
        // fail.
        QByteArray bad = FakeNotificationDrive::record("three");
        bad[2] = char(bad[2] ^ 0x01);
        dev->drive.add(33, bad);
        procedure();
        importAll();
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32}));
        // Only the two sound records are sent for confirmation; the damaged one stops the download
        // before it.
        QCOMPARE(dev->fake->requests(410).size(), 2);
        QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes, Ffd));
        QVERIFY(run->lines.contains("Несовпадет контрольная сумма для уведомления"));
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
    }

    void numberMismatchEndsTheConfirmation()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        // The two queued command-108 answers take the place of the drive's own. The second names
        // 99, a number no note has, so the confirmation stops after 31.
        dev->fake->enqueue(108, FakeReply::ok(faketlv::u16(144, 2) + faketlv::u32(145, 31)));
        dev->fake->enqueue(108, FakeReply::ok(faketlv::u16(144, 1) + faketlv::u32(145, 99)));
        procedure();
        importAll();
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31}));
        QCOMPARE(readFile(umt(31, 31)), umtArchive(dev->notes.mid(0, 1), Ffd));
        QVERIFY(run->lines.contains("Номер уведомления для подтверждения не совпадает"));
    }

    void nothingToImport()
    {
        procedure();
        importAll();
        QCOMPARE(run->lines.last(), QString("Импорт завершен"));
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
        QVERIFY(dev->fake->requests(410).isEmpty());
        QVERIFY(outputFiles().isEmpty());
    }

    void nothingIsConfirmedWithoutATemporaryFile()
    {
        dev->addNote(31, "one");
        const QString folder = out->path();
        // Removing the folder at the first download leaves nowhere to create the records file. The
        // run must end before any 410 request reaches the device.
        dev->onFirstDownload = [folder]() { QDir(folder).removeRecursively(); };
        procedure();
        importAll();
        QCOMPARE(run->endings.last(), "Ошибка создания файла " + temp());
        QVERIFY(dev->fake->requests(410).isEmpty());
        QVERIFY(dev->drive.confirmed().isEmpty());
    }

    void stopDuringTheDownloadConfirmsNothing()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        NotificationImport& p = procedure();
        // The stop is queued into the import's own event loop instead of being called from the
        // fake's handler thread. It takes effect during the download.
        dev->onFirstDownload = [&p]() {
            QMetaObject::invokeMethod(
                &p, [&p]() { p.requestStop(); }, Qt::QueuedConnection);
        };
        importAll();
        QCOMPARE(run->endings.last(), QString("Прерывание"));
        QCOMPARE(run->outcomes.last(), ImportSession::Stopped);
        QVERIFY(dev->fake->requests(410).isEmpty());
        QVERIFY(outputFiles().isEmpty());
    }

    void stopDuringTheConfirmationArchivesWhatWasConfirmed()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        NotificationImport& p = procedure();
        dev->onConfirmation = [&](const FakeRequest& r, int count) {
            // At the second confirmation a stop is queued, and the drive's answer is delayed 200
            // ms. The stop is thus seen while 32 is still in flight, and 32, taken by the drive,
            // must still be archived.
            if (count == 2)
                QMetaObject::invokeMethod(
                    &p, [&p]() { p.requestStop(); }, Qt::QueuedConnection);
            FakeReply reply = dev->drive.handle(r);
            reply.delayMs = count == 2 ? 200 : 0;
            return reply;
        };
        importAll();
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32}));
        QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes.mid(0, 2), Ffd));
        // The stop is logged first, then the archive of 31 and 32, the end of the import and the
        // counter refresh.
        QCOMPARE(run->tail(5),
                 (QStringList{"Прерывание", "Сформирован файл " + umt(31, 32), "Импорт завершен",
                              "Запрос состояния уведомлений КМ", "Информация о состоянии уведомлений КМ обновлена"}));
        QCOMPARE(run->outcomes.last(), ImportSession::Stopped);
    }

    void interruptedRunIsArchivedNextTime()
    {
        interruptSecondConfirmation();

        // The next run archives what the first one confirmed before it asks the device
        // anything, then imports the rest.
        const int requests = dev->fake->requests().size();
        // No re-registration. The leftover is archived inside start() itself: the archive is
        // already there, and the fake has had no new request, before the run goes on.
        procedure(false).start(out->path());
        QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes.mid(0, 2), Ffd));
        QCOMPARE(dev->fake->requests().size(), requests);
        QTRY_VERIFY_WITH_TIMEOUT(run->ends() == 1, 30000);
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32, 33}));
        QCOMPARE(readFile(umt(33, 33)), umtArchive(dev->notes.mid(2, 1), Ffd));
        QCOMPARE(outputFiles(), (QStringList{QFileInfo(umt(31, 32)).fileName(), QFileInfo(umt(33, 33)).fileName()}));
        QCOMPARE(run->lines.mid(0, 3), (QStringList{"Найден файл незавершенного импорта " + temp(),
                                                    "Сформирован файл " + umt(31, 32), "Запрос информации о ККТ"}));
    }

    void reAddedDeviceRecoversItsLeftover()
    {
        interruptSecondConfirmation();
        // The device is removed and added again: its record knows no drive serial.
        procedure(true, QByteArray());
        importAll();
        QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes.mid(0, 2), Ffd));
        QCOMPARE(readFile(umt(33, 33)), umtArchive(dev->notes.mid(2, 1), Ffd));
        QCOMPARE(outputFiles(), (QStringList{QFileInfo(umt(31, 32)).fileName(), QFileInfo(umt(33, 33)).fileName()}));
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32, 33}));
    }

    void leftoverInAFormerFolderIsRecovered()
    {
        interruptSecondConfirmation();
        // The next import goes into another folder: the records wait in the first one.
        QTemporaryDir other(testenv::root() + "/other-XXXXXX");
        // The leftover is in the former output folder. It is archived there, while the new
        // notification goes into the other folder.
        procedure(false);
        importAll(other.path());
        QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes.mid(0, 2), Ffd));
        QCOMPARE(outputFiles(), QStringList{QFileInfo(umt(31, 32)).fileName()});
        QCOMPARE(readFile(umt(33, 33, other.path())), umtArchive(dev->notes.mid(2, 1), Ffd));
        QVERIFY(run->lines.contains("Сформирован файл " + umt(31, 32)));
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
    }

    void secondInstanceLeavesAPhaseInProgressAlone()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        auto reached = std::make_shared<QSemaphore>();
        auto held = std::make_shared<QSemaphore>();
        dev->onConfirmation = [this, reached, held](const FakeRequest& r, int count) {
            if (count == 2) {
                reached->release();
                held->tryAcquire(1, 20000);
            }
            return dev->drive.handle(r);
        };
        // The device's answer is let go however the test ends.
        const auto letGo = qScopeGuard([held]() { held->release(); });
        procedure().start(out->path());
        QTRY_VERIFY_WITH_TIMEOUT(reached->available() == 1, 30000);

        // A second instance starts an import of the same device into the same folder.
        const int requests = dev->fake->requests().size();
        fixtures::RunLog second;
        auto other = std::make_unique<NotificationImport>(Serial);
        second.watch(other.get());
        // The second instance fails inside start(): its ending is checked at once. It sends no
        // request, archives nothing and leaves the first run's records file alone.
        other->start(out->path());
        QVERIFY(QFileInfo::exists(temp()));
        QVERIFY(!QFileInfo::exists(umt(31, 32)));
        QCOMPARE(second.endings, QStringList{"Файл " + temp() + " занят другим экземпляром программы"});
        QCOMPARE(second.outcomes, QList<ImportSession::Outcome>{ImportSession::Failed});
        QCOMPARE(dev->fake->requests().size(), requests);
        other.reset();

        held->release();
        // Let go, the first run finishes all three records into a single archive.
        QTRY_VERIFY_WITH_TIMEOUT(run->ends() == 1, 30000);
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32, 33}));
        QCOMPARE(readFile(umt(31, 33)), umtArchive(dev->notes, Ffd));
        QCOMPARE(outputFiles(), QStringList{QFileInfo(umt(31, 33)).fileName()});
    }

    void refusedRecordIsNeverArchived()
    {
        // The device refuses the second record and the file cannot be cut back.
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        // The refusal comes while the records file cannot be truncated, so the refused record 32
        // stays in the file. The expectations show it still reaches no archive of this run.
        dev->onConfirmation = [this](const FakeRequest& r, int count) {
            if (count == 2) {
                filecalls::failRecordsTruncate = true;
                return FakeReply::withStatus(3);
            }
            return dev->drive.handle(r);
        };
        procedure();
        importAll();
        filecalls::failRecordsTruncate = false;
        dev->onConfirmation = nullptr;
        QCOMPARE(dev->drive.confirmed(), QList<quint32>{31});
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        // The next import gets 32 from the device again: it is in one archive only.
        importAll();
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32, 33}));
        QCOMPARE(readFile(umt(31, 31)), umtArchive(dev->notes.mid(0, 1), Ffd));
        QCOMPARE(readFile(umt(32, 33)), umtArchive(dev->notes.mid(1, 2), Ffd));
        QCOMPARE(outputFiles(), (QStringList{QFileInfo(umt(31, 31)).fileName(), QFileInfo(umt(32, 33)).fileName()}));
    }

    void interruptedRecoveryIsRepeatedWithoutNewFiles()
    {
        const QByteArray a = FakeNotificationDrive::record("one");
        QByteArray bad = FakeNotificationDrive::record("two");
        bad[2] = char(bad[2] ^ 0x01);
        // The journal's CRC for 42 is read from the damaged record itself.
        leaveBehind(a + bad, {41, 42});
        // An earlier recovery had set the tail aside and placed the archive when it stopped.
        writeFile(aside(1), bad);
        writeFile(umt(41, 41), umtArchive({{41, a}}, Ffd));
        procedure();
        importAll();
        QCOMPARE(readFile(aside(1)), bad);
        QCOMPARE(readFile(umt(41, 41)), umtArchive({{41, a}}, Ffd));
        QCOMPARE(outputFiles(), (QStringList{QFileInfo(aside(1)).fileName(), QFileInfo(umt(41, 41)).fileName()}));
        // The size in the log line is that of the damaged tail, bad.size(), even on the repeated
        // run.
        QVERIFY2(run->lines.contains(QStringLiteral("Поврежденный остаток файла %1 (%2 байт) сохранен как %3")
                                         .arg(temp())
                                         .arg(bad.size())
                                         .arg(aside(1))),
                 qPrintable(run->lines.join('\n')));
    }

    void ourHiddenLeftoversAreRemoved()
    {
        const QString fd = QString::fromLatin1(FdSerial);
        // Hidden names made from this drive's files plus a suffix are removed. Another drive's,
        // one without a suffix and an unrelated file are kept.
        const QStringList litter = {".tmp_" + fd + "._info.a1b2c", ".Umt_" + fd + "_31_33.crpt2.0zz9q"};
        const QStringList others = {".Umt_0000000000000001_1_1.crpt2.a1b2c", ".tmp_" + fd + "._info", "notes.txt"};
        for (const QString& name : litter + others)
            writeFile(out->filePath(name), "x");
        dev->addNote(31, "one");
        procedure();
        importAll();
        // Both lists are sorted, since outputFiles() order and the order of this concatenation
        // need not agree.
        QStringList expected = others + QStringList{QFileInfo(umt(31, 31)).fileName()};
        QStringList files = outputFiles();
        expected.sort();
        files.sort();
        QCOMPARE(files, expected);
    }

    void renamesAreDurableBeforeTheTemporaryFileGoes()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        procedure();
        {
            QMutexLocker lock(&filecalls::mutex);
            filecalls::events.clear();
        }
        filecalls::recording = true;
        importAll();
        filecalls::recording = false;
        QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes, Ffd));
        QMutexLocker lock(&filecalls::mutex);
        const QStringList events = filecalls::events;
        // fsync records the path testenv::pathOf gives, so the expected entry uses the folder's
        // canonical path.
        const QString folderSync = "sync " + QDir(out->path()).canonicalPath();
        // The folder is synced after the journal took its name and before the first
        // confirmation, and after the archive took its name and before the temporary file goes.
        const int gone = events.lastIndexOf("unlink " + temp());
        QVERIFY2(gone >= 0, qPrintable(events.join('\n')));
        QVERIFY2(events.mid(0, gone).count(folderSync) >= 2, qPrintable(events.join('\n')));
        QVERIFY2(events.mid(0, gone).last() == folderSync, qPrintable(events.join('\n')));
    }

    void leftovers_data()
    {
        const QByteArray a = FakeNotificationDrive::record("one");
        const QByteArray b = FakeNotificationDrive::record("two");
        QByteArray badCrc = FakeNotificationDrive::record("three");
        // Flipping a bit of byte 2 makes this record fail its CRC-16 check. The rows take its size
        // from the log lines.
        badCrc[2] = char(badCrc[2] ^ 0x01);
        QTest::addColumn<QByteArray>("records");
        QTest::addColumn<QList<uint>>("numbers");
        QTest::addColumn<bool>("withJournal");
        QTest::addColumn<QList<QByteArray>>("kept"); // the records of the archive Umt_<fd>_41_...
        QTest::addColumn<QByteArray>("aside");       // what is kept aside as tmp_<fd>.1._crpt
        QTest::addColumn<QString>("report");         // the log line of it, %1 the leftover, %2 aside
        QTest::addColumn<bool>("previousRelease");   // its journal as the previous release wrote it
        QTest::newRow("whole") << a + b << QList<uint>{41, 42} << true << QList<QByteArray>{a, b} << QByteArray()
                               << QString() << false;
        QTest::newRow("one number more than records") << a + b << QList<uint>{41, 42, 43} << true
                                                      << QList<QByteArray>{a, b} << QByteArray() << QString() << false;
        QTest::newRow("a record with a bad CRC")
            << a + badCrc + b << QList<uint>{41, 42, 43} << true << QList<QByteArray>{a} << badCrc + b
            << "Поврежденный остаток файла %1 (16 байт) сохранен как %2" << false;
        QTest::newRow("a record cut short")
            << a + b.left(5) << QList<uint>{41, 42} << true << QList<QByteArray>{a} << b.left(5)
            << "Поврежденный остаток файла %1 (5 байт) сохранен как %2" << false;
        QTest::newRow("fewer numbers than records")
            << a + b << QList<uint>{41} << true << QList<QByteArray>{a} << b
            << "Поврежденный остаток файла %1 (7 байт) сохранен как %2" << false;
        QTest::newRow("damaged from the start")
            << badCrc + a << QList<uint>{41, 42} << true << QList<QByteArray>() << badCrc + a
            << "Файл %1 поврежден, архив не сформирован. Файл сохранен как %2" << false;
        // Left by the previous release, killed before the next record reached the file, or with
        // a damaged tail: archived as that release archived it.
        QTest::newRow("previous release, one number more than records")
            << a + b << QList<uint>{41, 42, 43} << true << QList<QByteArray>{a, b} << QByteArray() << QString() << true;
        QTest::newRow("previous release, a record with a bad CRC")
            << a + badCrc + b << QList<uint>{41, 42, 43} << true << QList<QByteArray>{a} << badCrc + b
            << "Поврежденный остаток файла %1 (16 байт) сохранен как %2" << true;
    }
    void leftovers()
    {
        QFETCH(QByteArray, records);
        QFETCH(QList<uint>, numbers);
        QFETCH(bool, withJournal);
        QFETCH(QList<QByteArray>, kept);
        QFETCH(QByteArray, aside);
        QFETCH(QString, report);
        QFETCH(bool, previousRelease);
        // Leaves the records and journal as the row describes, then runs an ordinary import, which
        // must deal with the leftover first.
        leaveBehind(records, numbers, withJournal, previousRelease);
        procedure();
        importAll();
        const QString asidePath = out->filePath(QStringLiteral("tmp_%1.1._crpt").arg(QString::fromLatin1(FdSerial)));
        QList<QPair<quint32, QByteArray>> expected;
        // The kept records take the journal's numbers in order. With kept {a, b} and numbers {41,
        // 42}, the archive Umt_<fd>_41_42 holds 41:a and 42:b.
        for (const QByteArray& record : kept)
            expected.append({numbers.at(expected.size()), record});
        if (!kept.isEmpty())
            QCOMPARE(readFile(umt(41, 40 + uint(kept.size()))), umtArchive(expected, Ffd));
        // Where the row sets nothing aside, aside(1) must not exist, which readFile reports as
        // "<missing>".
        QCOMPARE(readFile(asidePath), aside.isEmpty() ? QByteArray("<missing>") : aside);
        // A journal goes with the aside only when the whole file was set aside: the row had a
        // journal and kept nothing.
        QCOMPARE(QFileInfo::exists(NotificationTempFile::journalPathOf(asidePath)), withJournal && kept.isEmpty());
        QVERIFY(!QFileInfo::exists(temp()));
        QVERIFY(!QFileInfo::exists(journal()));
        QCOMPARE(run->lines.first(), "Найден файл незавершенного импорта " + temp());
        if (!report.isEmpty())
            QVERIFY2(run->lines.contains(QString(report).arg(temp(), asidePath)), qPrintable(run->lines.join('\n')));
        // The run goes on with the device.
        QCOMPARE(run->endings.last(), QString("Импорт завершен"));
        // Exactly one command-1 request: after the leftover the run went on to the device once.
        QCOMPARE(dev->fake->requests(1).size(), 1);
    }

    void leftoverWithoutNumbersStaysWhereItIs()
    {
        // Sound records whose journal is gone: no archive can be made of them, so they are
        // neither set aside nor emptied, and no new phase begins over them.
        const QByteArray records = FakeNotificationDrive::record("one") + FakeNotificationDrive::record("two");
        // An empty number list and no journal. The expectations show the records stay in place and
        // no request reaches the device.
        leaveBehind(records, {}, false);
        procedure();
        importAll();
        QCOMPARE(run->endings.last(), "Номера уведомлений файла " + temp()
                                          + " неизвестны, архив не сформирован.\nУведомления этого файла не "
                                            "попадут ни в один архив. Чтобы продолжить импорт уведомлений в эту "
                                            "папку, переместите файл из нее");
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        QCOMPARE(readFile(temp()), records);
        QCOMPARE(outputFiles(), QStringList{QFileInfo(temp()).fileName()});
        QVERIFY(dev->fake->requests().isEmpty());
    }

    void leftoverWhoseArchiveExists()
    {
        const QByteArray a = FakeNotificationDrive::record("one");
        // Archived already (the program stopped before the file was removed): nothing more.
        leaveBehind(a, {41});
        const QByteArray archive = umtArchive({{41, a}}, Ffd);
        writeFile(umt(41, 41), archive);
        procedure();
        importAll();
        // An archive already holding the same bytes counts as done: the leftover and journal go,
        // and the archive is left as it was.
        QCOMPARE(readFile(umt(41, 41)), archive);
        QVERIFY(!QFileInfo::exists(temp()));
        QCOMPARE(outputFiles(), QStringList{QFileInfo(umt(41, 41)).fileName()});

        // Another file of that name: the leftover stays and the import does not start.
        leaveBehind(a, {41});
        // A different file under the archive's name is not overwritten. The leftover and its
        // journal stay.
        writeFile(umt(41, 41), "another file");
        importAll();
        QCOMPARE(run->endings.last(), "Ошибка создания файла " + umt(41, 41) + ": файл с таким именем уже существует");
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        QCOMPARE(readFile(temp()), a);
        QVERIFY(QFileInfo::exists(journal()));
        // The first run's single command-1 request is still the only one, so the second run never
        // reached the device.
        QCOMPARE(dev->fake->requests(1).size(), 1);
    }

    void refreshShowsTheCounters()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        NotificationImport& p = procedure();
        QList<quint16> waiting;
        connect(&p, &NotificationImport::waitingChanged, &run->context, [&](quint16 n) { waiting << n; });
        const QByteArray registry = guitest::readAll(guitest::registryFile());
        p.refresh();
        // refresh() starts a run marked false in starts and cannot be stopped.
        QCOMPARE(run->starts, QList<bool>{false});
        QVERIFY(!p.isStoppable());
        QTRY_VERIFY_WITH_TIMEOUT(run->ends() == 1, 20000);
        QCOMPARE(waiting, QList<quint16>{2});
        QCOMPARE(dev->drive.stateActions(), (QList<int>{1}));
        QCOMPARE(run->lines,
                 (QStringList{"Запрос состояния уведомлений КМ", "Информация о состоянии уведомлений КМ обновлена"}));
        // Only the counters are asked for, and the registry file stays byte for byte as it was.
        QCOMPARE(guitest::readAll(guitest::registryFile()), registry);
    }

    void deviceFaults_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("information: connection lost")
            << 1 << FakeReply::make(FakeReply::Close) << "Ошибка: Ошибка сети";
        QTest::newRow("information: old firmware") << 1 << FakeReply::ok(guitest::infoBody(0x2040, 200, Serial))
                                                   << "Версия ККТ 2.64.200 не поддерживается.\nОбновите ПО ККТ";
        QTest::newRow("state: refused") << 6 << FakeReply::withStatus(3) << "Ошибка: Ошибка выполнения операции";
        QTest::newRow("drive state: another drive")
            << 104 << FakeReply::ok(guitest::fdStateBody("0000000000000001", 10))
            << "Зав.номера ФН не совпадают. (0000000000000001)";
        QTest::newRow("counters: damaged reply")
            << 107 << FakeReply::make(FakeReply::BadCrc) << "Ошибка: Ошибка протокола передачи данных";
        QTest::newRow("counters: nothing in them") << 107 << FakeReply::ok() << "Ошибка формата ответа";
    }
    void deviceFaults()
    {
        QFETCH(int, command);
        QFETCH(FakeReply, reply);
        dev->addNote(31, "one");
        // One command's handler is replaced by the row's fixed answer; every other command goes on
        // to the drive as before.
        dev->fake->setHandler(quint16(command), [reply](const FakeRequest&) { return reply; });
        procedure();
        importAll();
        QTEST(run->endings.last(), "message");
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        // Each fault comes before any 408 request, so nothing was downloaded and no file was made.
        QVERIFY(dev->fake->requests(408).isEmpty());
        QVERIFY(outputFiles().isEmpty());
    }

    void downloadFaultStillConfirmsWhatCame()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        // The third notification's piece never comes whole.
        dev->drive.cutPieceReply = 0;
        dev->fake->setHandler(408, [this](const FakeRequest& r) {
            FakeReply reply = dev->drive.handle(r);
            // A 408 request whose value 148 is zero gets a closed connection once the drive has
            // logged three open actions. Only the third notification fails to download, and the
            // first two are still confirmed.
            return r.uintValue(148) == 0 && dev->drive.openActions().size() == 3 ? FakeReply::make(FakeReply::Close)
                                                                                 : reply;
        });
        procedure();
        importAll();
        QVERIFY(run->lines.contains("Ошибка: Ошибка сети"));
        QVERIFY(run->lines.contains("Подготовлено для подтверждения 2 уведомлений"));
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32}));
        QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes.mid(0, 2), Ffd));
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
    }
    void outputChangedDuringTheConfirmation_data()
    {
        QTest::addColumn<int>("change");
        QTest::newRow("folder removed") << int(FolderRemoved);
        QTest::newRow("folder moved") << int(FolderMoved);
        QTest::newRow("records file and journal removed") << int(FilesRemoved);
        QTest::newRow("journal moved away") << int(JournalMoved);
        QTest::newRow("folder removed, a file in its place") << int(FolderTakenByAFile);
    }
    void outputChangedDuringTheConfirmation()
    {
        // Something outside the run changes the output folder once the device took the first
        // record: nothing more is confirmed, and what was confirmed ends in an archive the log
        // names, in the folder (made again when it is gone, wherever it was moved to) or, where
        // the folder cannot be made again, in the program's own.
        QFETCH(int, change);
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        QTemporaryDir elsewhere(testenv::root() + "/elsewhere-XXXXXX");
        const QString folder = out->path();
        const QString moved = elsewhere.filePath("moved");
        const QString records = temp();
        const QString journalPath = journal();
        // Where the folder cannot be made again because a file took its name, the archive goes
        // under the program's data folder, which tidy removes afterwards.
        const QString fallback = guitest::dataFolder() + "/notifications";
        // The change happens inside the first confirmation, after the drive took 31. The expected
        // archive therefore holds exactly record 31, and nothing after it is sent.
        dev->onConfirmation = [&](const FakeRequest& r, int count) {
            FakeReply reply = dev->drive.handle(r);
            if (count != 1)
                return reply;
            switch (change) {
            case FolderRemoved:
                QDir(folder).removeRecursively();
                break;
            case FolderMoved:
                QDir().rename(folder, moved);
                break;
            case FilesRemoved:
                QFile::remove(records);
                QFile::remove(journalPath);
                break;
            case JournalMoved:
                QFile::rename(journalPath, elsewhere.filePath("journal"));
                break;
            case FolderTakenByAFile: {
                QDir(folder).removeRecursively();
                QFile taken(folder);
                if (taken.open(QIODevice::WriteOnly))
                    taken.write("a file");
                break;
            }
            }
            return reply;
        };
        // The file taking the folder's name and the fallback folder are removed on any exit, so
        // they cannot disturb the following rows.
        const auto tidy = qScopeGuard([&]() {
            dev->onConfirmation = nullptr;
            if (QFileInfo(folder).isFile())
                QFile::remove(folder);
            QDir(fallback).removeRecursively();
        });
        procedure();
        importAll();
        QCOMPARE(dev->drive.confirmed(), QList<quint32>{31});
        QCOMPARE(dev->fake->requests(410).size(), 1);
        // The moved folder is compared by its canonical path.
        const QString archiveFolder = change == FolderMoved          ? QFileInfo(moved).canonicalFilePath()
                                      : change == FolderTakenByAFile ? fallback
                                                                     : folder;
        QCOMPARE(readFile(umt(31, 31, archiveFolder)), umtArchive(dev->notes.mid(0, 1), Ffd));
        QVERIFY2(run->lines.contains("Сформирован файл " + umt(31, 31, archiveFolder)),
                 qPrintable(run->lines.join('\n')));
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        // Nothing of the phase is left behind, wherever its files went.
        for (const QString& where : {folder, moved, elsewhere.path()})
            QVERIFY2(QDir(where).entryList({"tmp_*", "journal"}, QDir::Files | QDir::Hidden).isEmpty(),
                     qPrintable(where));
        // None of these changes may lead to the messages for a leftover with unknown numbers.
        for (const QString& line : qAsConst(run->lines))
            QVERIFY2(!line.contains("переместите файл") && !line.contains("неизвестны"), qPrintable(line));
    }

    void phaseGivenUpAfterItsFolderWentIsArchived()
    {
        // The window goes while the device confirms the second record, and the output folder
        // went meanwhile: no later import finds the phase's files, so it archives what it holds
        // as it goes.
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        dev->addNote(33, "three");
        auto reached = std::make_shared<QSemaphore>();
        auto held = std::make_shared<QSemaphore>();
        const QString folder = out->path();
        // On the second confirmation the drive takes 32, and the output folder is deleted before
        // the test destroys the import. The import, going away, must make the folder again and
        // archive 31 and 32.
        dev->onConfirmation = [this, reached, held, folder](const FakeRequest& r, int count) {
            FakeReply reply = dev->drive.handle(r);
            if (count == 2) {
                QDir(folder).removeRecursively();
                reached->release();
                held->tryAcquire(1, 20000);
            }
            return reply;
        };
        const auto letGo = qScopeGuard([held]() { held->release(); });
        procedure().start(folder);
        QTRY_VERIFY_WITH_TIMEOUT(reached->available() == 1, 30000);
        import.reset();
        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(dev->fake->openConnections() == 0, 20000);
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32}));
        QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes.mid(0, 2), Ffd));
        QCOMPARE(outputFiles(), QStringList{QFileInfo(umt(31, 32)).fileName()});
    }

    void failedRegistrySaveFailsTheRun()
    {
        dev->addNote(31, "one");
        dev->addNote(32, "two");
        procedure();
        // "devices.json" cannot be replaced any more.
        QVERIFY(QFile::remove(guitest::registryFile()));
        // A directory of the registry's name makes saving the registry fail. tidy removes it even
        // when a check fails.
        QVERIFY(QDir().mkpath(guitest::registryFile()));
        const auto tidy = qScopeGuard([]() { QDir().rmdir(guitest::registryFile()); });
        importAll();
        // Nothing confirmed is lost by it.
        QCOMPARE(dev->drive.confirmed(), (QList<quint32>{31, 32}));
        QCOMPARE(readFile(umt(31, 32)), umtArchive(dev->notes, Ffd));
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        QVERIFY2(run->endings.last().startsWith("Ошибка записи списка ККТ: "), qPrintable(run->endings.last()));
        // The failed save replaces the normal end, and the archive and confirmations stay as in a
        // good run.
        QVERIFY(!run->lines.contains("Импорт завершен"));
    }

    void damagedListOfPendingPhasesIsKeptAside_data()
    {
        QTest::addColumn<bool>("formerFolderReadable");
        QTest::newRow("not JSON") << false;
        QTest::newRow("an element the program never writes") << true;
    }
    void damagedListOfPendingPhasesIsKeptAside()
    {
        QFETCH(bool, formerFolderReadable);
        // The records of 31 and 32 wait in the output folder, which the list remembers.
        interruptSecondConfirmation();
        const QString places = guitest::dataFolder() + "/devices/pending_notifications.json";
        // The readable variant has a sound entry naming the output folder, followed by an element
        // with a numeric serial. The other is cut short inside the first entry and is not JSON.
        const QByteArray damaged = formerFolderReadable
                                       ? "[{\"fdnumber\":\"" + FdSerial + "\",\"folder\":\"" + out->path().toUtf8()
                                             + "\",\"serial\":\"" + Serial + "\"},{\"serial\":5}]"
                                       : "[{\"fdnumber\":\"" + FdSerial;
        writeFile(places, damaged);
        // The next import goes into another folder.
        QTemporaryDir other(testenv::root() + "/other-XXXXXX");
        procedure(false);
        importAll(other.path());
        // The damaged list is kept byte for byte as .bad, and a new list is written in its place.
        QCOMPARE(readFile(places + ".bad"), damaged);
        QVERIFY2(run->lines.contains("Файл " + places + " поврежден. Файл сохранен как " + places + ".bad"),
                 qPrintable(run->lines.join('\n')));
        // Rebuilt from what is known: the former folder, where the damage left it readable, is
        // still found.
        QVERIFY(velmora::parseJson(readFile(places)).is_array());
        // Without a readable list nothing points to the former folder, and the leftover of 31 and
        // 32 stays unarchived.
        QCOMPARE(readFile(umt(31, 32)),
                 formerFolderReadable ? umtArchive(dev->notes.mid(0, 2), Ffd) : QByteArray("<missing>"));
        QCOMPARE(readFile(umt(33, 33, other.path())), umtArchive(dev->notes.mid(2, 1), Ffd));
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
    }

    void anotherInstancesJournalSurvives_data()
    {
        QTest::addColumn<bool>("damagedLeftover");
        QTest::newRow("a phase closing after its archive") << false;
        QTest::newRow("a damaged leftover set aside") << true;
    }
    void anotherInstancesJournalSurvives()
    {
        // Another instance begins a phase of the drive here the moment this one's records file
        // has lost its name, while this one still has to be done with the journal.
        QFETCH(bool, damagedLeftover);
        QByteArray bad = FakeNotificationDrive::record("two");
        bad[2] = char(bad[2] ^ 0x01);
        // The damaged record comes first, so as in "damaged from the start" the whole leftover and
        // its journal are set aside.
        const QByteArray leftover = bad + FakeNotificationDrive::record("one");
        if (damagedLeftover)
            leaveBehind(leftover, {41, 42});
        else
            dev->addNote(31, "one");
        int child = -2;
        {
            QMutexLocker lock(&filecalls::mutex);
            // The other instance is started the moment temp() loses its name through unlink or
            // rename. This is while this run still has the journal to deal with.
            filecalls::watchedName = temp();
            filecalls::afterNameGone = [this, &child]() { child = otherphase::beginPhase(out->path()); };
        }
        procedure();
        importAll();
        // 0 means the child began its phase in the output folder while this run was between steps.
        QCOMPARE(child, 0);
        if (damagedLeftover) {
            QCOMPARE(readFile(aside(1)), leftover);
            NotificationTempFile::Journal setAside;
            QVERIFY(NotificationTempFile::readJournal(NotificationTempFile::journalPathOf(aside(1)), &setAside));
            // The journal set aside with the leftover still holds 41 and 42.
            QCOMPARE(setAside.numbers, (QList<uint>{41, 42}));
        } else {
            QCOMPARE(readFile(umt(31, 31)), umtArchive(dev->notes, Ffd));
        }
        // The other instance's phase keeps its journal.
        NotificationTempFile::Journal other;
        // This run must not have removed the journal the other instance's phase wrote afterwards,
        // nor its records file.
        QVERIFY(NotificationTempFile::readJournal(journal(), &other));
        QCOMPARE(other.numbers, QList<uint>{otherphase::Number});
        QVERIFY(QFileInfo::exists(temp()));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestNotificationImport)
#include "tst_notificationimport.moc"
