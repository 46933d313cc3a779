#include "core/folderfiles.h"
#include "core/wholefile.h"
#include "killedwriter.h"
#include "testenv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

// The folder syncs of the process, each with the names the folder holds at that moment: this
// executable's fsync stands before the C library's for every caller in the process.
namespace foldersyncs {

std::atomic<bool> recording{false};
QStringList events;
// Non-zero: every folder sync fails with this error, as on a file system that answers so.
std::atomic<int> failWith{0};

} // namespace foldersyncs

extern "C" int fsync(int fd)
{
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat st;
    if (foldersyncs::recording && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        const QString folder = testenv::pathOf(fd);
        const QStringList names =
            QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        foldersyncs::events << folder + ": " + names.join(',');
    }
    if (foldersyncs::failWith != 0 && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = foldersyncs::failWith;
        return -1;
    }
    return real(fd);
}

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(data), qint64(data.size()));
}

// Every name in the folder, hidden ones included: a temporary file left behind shows here.
QStringList names(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

mode_t typeOf(const QString& path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Files may grow to a few KiB only while it lives; writes past that fail with EFBIG instead
// of the signal that would end the test.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        previous = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
    }

private:
    rlimit saved{};
    void (*previous)(int) = nullptr;
};

} // namespace

class TestWholeFile : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { killedwriter::serveIfAsked(); }

    void writesNewAndReplacesRegular_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("regular") << QByteArray("old contents, longer than the new ones");
        QTest::newRow("empty") << QByteArray("");
    }
    void writesNewAndReplacesRegular()
    {
        QFETCH(QByteArray, before);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        if (!before.isNull())
            put(path, before);
        QString errorText;
        QVERIFY(writeWholeFile(path, "a;b\n1;2\n", &errorText));
        QCOMPARE(readAll(path), QByteArray("a;b\n1;2\n"));
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("out.csv")});
    }

    void keepsPermissionsAndFollowsLinks()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.csv"));
        const QString link = dir.filePath(QStringLiteral("link.csv"));
        put(real, "old");
        QVERIFY(QFile::setPermissions(real, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(QFile::link(QStringLiteral("real.csv"), link));

        QVERIFY(writeWholeFile(link, "new"));
        QCOMPARE(typeOf(link), mode_t(S_IFLNK));
        QCOMPARE(readAll(real), QByteArray("new"));
        struct stat st;
        QCOMPARE(::stat(QFile::encodeName(real).constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(names(dir.path()).size(), 2);
    }

    void textStreamThroughDevice()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        WholeFile file(path);
        QVERIFY(!file.device());
        QVERIFY(file.open());
        {
            QTextStream out(file.device());
            out << QStringLiteral("Смена") << ';' << 1 << '\n';
        }
        QVERIFY(!QFile::exists(path));
        QVERIFY(file.commit());
        QCOMPARE(QString::fromUtf8(readAll(path)), QStringLiteral("Смена;1\n"));
    }

    // Nothing changes at the target and no temporary file stays on any way out.
    void leavesTargetOnFailure_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("cancel") << QStringLiteral("cancel");
        QTest::newRow("destroyed") << QStringLiteral("destroyed");
        QTest::newRow("short write") << QStringLiteral("short write");
    }
    void leavesTargetOnFailure()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("keep.csv"));
        put(path, "keep me");
        if (how == QLatin1String("short write")) {
            const FileSizeLimit limit(4096);
            QString errorText;
            QVERIFY(!writeWholeFile(path, QByteArray(64 * 1024, 'x'), &errorText));
            QVERIFY(!errorText.isEmpty());
        } else {
            WholeFile file(path);
            QVERIFY(file.open());
            QCOMPARE(file.write("replacement"), qint64(11));
            if (how == QLatin1String("cancel")) {
                file.cancel();
                QVERIFY(!file.commit());
            }
        }
        QCOMPARE(readAll(path), QByteArray("keep me"));
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("keep.csv")});
    }

    void refusesWhatItCannotWrite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing folder") << QStringLiteral("no/such/folder/out.csv");
        QTest::newRow("folder") << QStringLiteral(".");
        // A byte the locale could not decode arrives as U+FFFD: writing would pick another name.
        QTest::newRow("undecodable") << QStringLiteral("out\uFFFD.csv");
        QTest::newRow("empty") << QString();
    }
    void refusesWhatItCannotWrite()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = name.isEmpty() ? QString() : dir.filePath(name);
        WholeFile file(path);
        QVERIFY(!file.open());
        QVERIFY(!file.errorString().isEmpty());
        QCOMPARE(file.write("x"), qint64(-1));
        QVERIFY(!file.commit());
        QCOMPARE(names(dir.path()), QStringList());
    }

    // A FIFO's reader gets the bytes, directly or through a link; the FIFO stays a FIFO.
    void writesThroughFifo_data()
    {
        QTest::addColumn<bool>("viaLink");
        QTest::newRow("fifo") << false;
        QTest::newRow("link to fifo") << true;
    }
    void writesThroughFifo()
    {
        QFETCH(bool, viaLink);
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        QString path = fifo;
        if (viaLink) {
            path = dir.filePath(QStringLiteral("out.csv"));
            QVERIFY(QFile::link(fifo, path));
        }
        const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);

        WholeFile file(path);
        QVERIFY(file.open());
        QVERIFY(file.writesThrough());
        QCOMPARE(file.write("through the pipe"), qint64(16));
        QVERIFY(file.commit());

        char buffer[64] = {};
        QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(16));
        ::close(reader);
        QCOMPARE(QByteArray(buffer), QByteArray("through the pipe"));
        QCOMPARE(typeOf(fifo), mode_t(S_IFIFO));
        if (viaLink)
            QCOMPARE(typeOf(path), mode_t(S_IFLNK));
    }

    // Device nodes are written through and never replaced. Only private copies made in the
    // test's own folder are used, which takes root.
    void writesThroughDeviceNodes_data()
    {
        QTest::addColumn<int>("minorNumber");
        QTest::addColumn<bool>("succeeds");
        QTest::newRow("null") << 3 << true;
        QTest::newRow("full") << 7 << false; // every write fails with "no space left"
    }
    void writesThroughDeviceNodes()
    {
        QFETCH(int, minorNumber);
        QFETCH(bool, succeeds);
        QTemporaryDir dir;
        const QString node = dir.filePath(QStringLiteral("node"));
        if (!testenv::makeDeviceNode(node, minorNumber))
            QSKIP("a device node cannot be made here (it takes root)");
        QString errorText;
        QCOMPARE(writeWholeFile(node, QByteArray(100000, 'x'), &errorText), succeeds);
        QCOMPARE(errorText.isEmpty(), succeeds);
        QCOMPARE(typeOf(node), mode_t(S_IFCHR));
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("node")});
    }

    // Another opening of the temporary file, in this process or another, finds it held while
    // it is written: a writer that went away is told from one at work by that alone.
    void temporaryFileIsHeldWhileWritten()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        WholeFile file(path);
        QVERIFY(file.open());
        QCOMPARE(file.write("being written"), qint64(13));
        const QStringList hidden = names(dir.path()).filter(QRegularExpression(QStringLiteral("^\\.out\\.csv\\.")));
        QCOMPARE(hidden.size(), 1);
        const int other = ::open(QFile::encodeName(dir.filePath(hidden.first())).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
        QCOMPARE(errno, EWOULDBLOCK);
        QVERIFY(file.commit());
        // Placed, the file is let go.
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
        QCOMPARE(names(dir.path()), QStringList{QStringLiteral("out.csv")});
    }

    // A durable file's new name is synced into its folder before commit() reports it written;
    // a file that need not outlast a power cut costs no folder sync.
    void durableCommitSyncsTheFolder_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<bool>("durable");
        QTest::newRow("new file") << int(WholeFile::Replace) << false << true;
        QTest::newRow("replaced file") << int(WholeFile::Replace) << true << true;
        QTest::newRow("created only") << int(WholeFile::CreateNew) << false << true;
        QTest::newRow("not durable") << int(WholeFile::Replace) << true << false;
    }
    void durableCommitSyncsTheFolder()
    {
        QFETCH(int, mode);
        QFETCH(bool, existing);
        QFETCH(bool, durable);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        if (existing)
            put(path, "old");
        WholeFile file(path, WholeFile::Mode(mode));
        file.setDurable(durable);
        QVERIFY(file.open());
        QCOMPARE(file.write("new"), qint64(3));
        foldersyncs::events.clear();
        foldersyncs::recording = true;
        const bool committed = file.commit();
        foldersyncs::recording = false;
        QVERIFY(committed);
        QCOMPARE(readAll(path), QByteArray("new"));
        // Synced once the name stands for the new file and the temporary one is gone.
        const QString folder = QFileInfo(dir.path()).canonicalFilePath();
        QCOMPARE(foldersyncs::events, durable ? QStringList{folder + ": out.csv"} : QStringList());
    }

    // Some file systems (network shares among them) offer no folder sync and refuse it: the
    // file is whole under its name, and that is all a commit can do there. A folder sync that
    // fails on the way to the disk fails the commit.
    void folderSyncRefusedByTheFileSystem_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("committed");
        QTest::newRow("not offered (EINVAL)") << EINVAL << true;
        QTest::newRow("not offered (EOPNOTSUPP)") << EOPNOTSUPP << true;
        QTest::newRow("input/output error") << EIO << false;
    }
    void folderSyncRefusedByTheFileSystem()
    {
        QFETCH(int, error);
        QFETCH(bool, committed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("out.csv"));
        WholeFile file(path);
        QVERIFY(file.open());
        QCOMPARE(file.write("new"), qint64(3));
        foldersyncs::failWith = error;
        const bool result = file.commit();
        foldersyncs::failWith = 0;
        QCOMPARE(result, committed);
        QCOMPARE(readAll(path), QByteArray("new"));
        QCOMPARE(syncFolder(dir.path()), true);
    }

    // What a writer killed on its way left goes; what a writer at work holds, and whatever is
    // not of the naming asked for, stays.
    void unheldTemporaryFilesGo()
    {
        QTemporaryDir dir(testenv::root() + "/unheld-XXXXXX");
        const QString killed = killedwriter::leave(dir.filePath(QStringLiteral("a.bin")));
        QVERIFY(!killed.isEmpty());
        QVERIFY(QRegularExpression(QStringLiteral("^\\.a\\.bin\\.[0-9a-z]{5}$")).match(killed).hasMatch());
        WholeFile atWork(dir.filePath(QStringLiteral("b.bin")));
        QVERIFY(atWork.open());
        const QStringList held = names(dir.path()).filter(QStringLiteral(".b.bin."));
        QCOMPARE(held.size(), 1);
        // Of the naming: a plain leftover, and names that are not files.
        put(dir.filePath(QStringLiteral(".c.bin.0zz9q")), "cut short");
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".d.bin.a1b2c")));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("b.bin")), dir.filePath(QStringLiteral(".e.bin.a1b2c"))));
        // Not of it.
        const QStringList foreign = {QStringLiteral(".a.bin"), QStringLiteral(".a.txt.a1b2c"),
                                     QStringLiteral("a.bin.a1b2c"), QStringLiteral(".a.bin.A1B2C")};
        for (const QString& name : foreign)
            put(dir.filePath(name), "x");

        QStringList removed = removeUnheldFiles(dir.path(), WholeFile::temporaryNames(QStringLiteral("[a-e]\\.bin")));
        QStringList left = {QStringLiteral(".c.bin.0zz9q"), killed};
        removed.sort();
        left.sort();
        QCOMPARE(removed, left);
        QStringList expected =
            foreign + held + QStringList{QStringLiteral(".d.bin.a1b2c"), QStringLiteral(".e.bin.a1b2c")};
        QStringList stayed = names(dir.path());
        expected.sort();
        stayed.sort();
        QCOMPARE(stayed, expected);
        // Its writer done, the file stands under its name.
        QVERIFY(atWork.commit());
        QVERIFY(removeUnheldFiles(dir.path(), WholeFile::temporaryNames(QStringLiteral("[a-e]\\.bin"))).isEmpty());
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("b.bin"))));
    }

    // Only the names this writer gives its temporary files count as its leftovers: a user's
    // hidden file with a longer or shorter last part, or other letters, is never removed.
    void leftoversAreExactlyTheWritersNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("ours");
        QTest::newRow("the writer's") << ".a.bin.0zz9q" << true;
        QTest::newRow("digits only") << ".a.bin.00042" << true;
        QTest::newRow("a backup") << ".a.bin.backup" << false;
        QTest::newRow("six letters") << ".a.bin.a1b2c3" << false;
        QTest::newRow("four letters") << ".a.bin.a1b2" << false;
        QTest::newRow("capitals") << ".a.bin.A1B2C" << false;
        QTest::newRow("another file's") << ".a.txt.a1b2c" << false;
        QTest::newRow("not hidden") << "a.bin.a1b2c" << false;
    }
    void leftoversAreExactlyTheWritersNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, ours);
        QTemporaryDir dir(testenv::root() + "/names-XXXXXX");
        put(dir.filePath(name), "x");
        const QRegularExpression pattern = WholeFile::temporaryNames(QStringLiteral("a\\.bin"));
        QCOMPARE(pattern.match(name).hasMatch(), ours);
        QCOMPARE(removeUnheldFiles(dir.path(), pattern), ours ? QStringList{name} : QStringList());
        QCOMPARE(QFileInfo::exists(dir.filePath(name)), !ours);
        // Every name the writer gives is of the pattern.
        for (int i = 0; i < 50; ++i) {
            WholeFile writing(dir.filePath(QStringLiteral("a.bin")));
            QVERIFY(writing.open());
            const QStringList made = names(dir.path()).filter(QRegularExpression(QStringLiteral("^\\.a\\.bin\\.")));
            QStringList fresh = made;
            if (!ours)
                fresh.removeOne(name);
            QCOMPARE(fresh.size(), 1);
            QVERIFY2(pattern.match(fresh.first()).hasMatch(), qPrintable(fresh.first()));
        }
    }

    // One holder at a time: another waits for it as long as it was told to, and has it once
    // the holder let go. The lock file stays; something else at its name is never held.
    void advisoryLockHasOneHolder()
    {
        QTemporaryDir dir(testenv::root() + "/lock-XXXXXX");
        const QString path = dir.filePath(QStringLiteral("shared.json.lock"));
        auto first = std::make_unique<AdvisoryLock>(path);
        QVERIFY(first->isHeld());
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!AdvisoryLock(path, 200).isHeld());
        QVERIFY(waited.elapsed() >= 200);
        first.reset();
        QVERIFY(AdvisoryLock(path, 0).isHeld());
        QVERIFY(QFileInfo(path).isFile());

        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder.lock")));
        QVERIFY(!AdvisoryLock(dir.filePath(QStringLiteral("folder.lock")), 0).isHeld());
        QVERIFY(QFile::link(path, dir.filePath(QStringLiteral("link.lock"))));
        QVERIFY(!AdvisoryLock(dir.filePath(QStringLiteral("link.lock")), 0).isHeld());
    }

    void createNewNeverReplaces()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("archive.bin"));

        WholeFile fresh(path, WholeFile::CreateNew);
        QVERIFY(fresh.open());
        fresh.write("first");
        QVERIFY(!QFile::exists(path));
        QVERIFY(fresh.commit());
        QCOMPARE(readAll(path), QByteArray("first"));

        // Existing at open.
        WholeFile again(path, WholeFile::CreateNew);
        QVERIFY(!again.open());
        QVERIFY(!again.errorString().isEmpty());

        // A dangling link counts as taken too.
        const QString dangling = dir.filePath(QStringLiteral("dangling"));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("nowhere")), dangling));
        QVERIFY(!WholeFile(dangling, WholeFile::CreateNew).open());

        // Taken between open and commit.
        const QString raced = dir.filePath(QStringLiteral("raced.bin"));
        WholeFile late(raced, WholeFile::CreateNew);
        QVERIFY(late.open());
        late.write("mine");
        put(raced, "theirs");
        QVERIFY(!late.commit());
        QVERIFY(!late.errorString().isEmpty());
        QCOMPARE(readAll(raced), QByteArray("theirs"));
        QCOMPARE(names(dir.path()),
                 (QStringList{QStringLiteral("archive.bin"), QStringLiteral("dangling"), QStringLiteral("raced.bin")}));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
