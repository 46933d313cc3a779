#include "core/wholefile.h"
#include "testenv.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTextStream>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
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
    rlimit saved {};
    void (*previous)(int) = nullptr;
};

} // namespace

class TestWholeFile : public QObject
{
    Q_OBJECT
private slots:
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
        QCOMPARE(names(dir.path()), QStringList {QStringLiteral("out.csv")});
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
        QCOMPARE(names(dir.path()), QStringList {QStringLiteral("keep.csv")});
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
        QCOMPARE(names(dir.path()), QStringList {QStringLiteral("node")});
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
                 (QStringList {QStringLiteral("archive.bin"), QStringLiteral("dangling"), QStringLiteral("raced.bin")}));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestWholeFile)
#include "tst_wholefile.moc"
