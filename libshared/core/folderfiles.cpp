/*
 * Provides POSIX helpers for files in a folder: syncing a folder's names, holding a file with a
 * non-blocking exclusive flock, checking that a name still leads to an open file, and clearing
 * abandoned files. removeUnheldFiles and AdvisoryLock keep the same order: open, check for a
 * regular file, hold it, then confirm with stillNamed before acting, so a file replaced between
 * opening and locking is not taken for the one named.
 */
#include "folderfiles.h"

#include "logging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A file system that offers no folder sync (network shares, some user-space file systems)
// refuses it with these, as does a folder one may write into but not read: the names stand,
// and nothing more can be done for them there.
bool folderSyncNotOffered(int error)
{
    return error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == EACCES || error == EPERM;
}

} // namespace

bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        // errno is saved before logging, which may change it, and restored for the caller.
        const int reason = errno;
        if (folderSyncNotOffered(reason)) {
            VLOG_WARNING(
                QStringLiteral("%1 cannot be opened to sync it; its names are left as they stand").arg(folder));
            return true;
        }
        VLOG_ERROR(QStringLiteral("%1 could not be opened to sync it").arg(folder));
        errno = reason;
        return false;
    }
    bool synced = ::fsync(fd) == 0;
    // Read before close, which may overwrite errno.
    const int reason = errno;
    ::close(fd);
    if (!synced && folderSyncNotOffered(reason)) {
        VLOG_WARNING(QStringLiteral("%1: its file system offers no folder sync").arg(folder));
        synced = true;
    } else if (!synced) {
        VLOG_ERROR(QStringLiteral("%1 could not be synced").arg(folder));
        errno = reason;
    }
    return synced;
}

bool holdFile(int fd)
{
    int result;
    // A signal interrupting flock retries rather than counting as a hold by someone else.
    do
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

bool stillNamed(int fd, const QByteArray& name)
{
    struct stat open {
    };
    struct stat named {
    };
    // lstat, so a symbolic link put under the name does not match the file it points to.
    return ::fstat(fd, &open) == 0 && ::lstat(name.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

QStringList removeUnheldFiles(const QString& folder, const QRegularExpression& ours)
{
    QStringList removed;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QString path = QDir(folder).absoluteFilePath(name);
        const QByteArray file = QFile::encodeName(path);
        // O_NOFOLLOW refuses a link and O_NONBLOCK keeps a matching FIFO from blocking the open.
        const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {
        };
        // Held while it is removed, and still under the name that was listed (not put in place
        // by its writer meanwhile): nobody is writing it.
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && holdFile(fd) && stillNamed(fd, file)
            && ::unlink(file.constData()) == 0) {
            removed << name;
            VLOG_WARNING(QStringLiteral("%1 removed: its writer went away before it was done").arg(path));
        }
        ::close(fd);
    }
    return removed;
}

AdvisoryLock::AdvisoryLock(const QString& path, int waitMs)
{
    const QByteArray name = QFile::encodeName(path);
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        // O_CREAT makes the lock file when missing; nothing here removes it.
        fd = ::open(name.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd < 0) {
            VLOG_ERROR(QStringLiteral("%1 cannot be opened: %2").arg(path, qt_error_string(errno)));
            return;
        }
        struct stat st {
        };
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            VLOG_ERROR(QStringLiteral("%1 is no lock file").arg(path));
            ::close(fd);
            fd = -1;
            return;
        }
        // A hold on a file no longer under this name, replaced since it was opened, is dropped and
        // the loop opens the name again.
        if (holdFile(fd)) {
            // Held, and still the file of that name: the lock counts.
            if (stillNamed(fd, name)) {
                held = true;
                return;
            }
        } else if (errno != EWOULDBLOCK) {
            // Any failure other than another holder is taken as a file system without locks; the
            // descriptor stays open until the destructor.
            VLOG_WARNING(QStringLiteral("%1: its file system offers no locks").arg(path));
            held = true;
            return;
        }
        ::close(fd);
        fd = -1;
        // Checked after each failed try, so a waitMs of 0 still makes one attempt; further tries
        // come every 5 ms.
        if (waited.elapsed() >= waitMs) {
            VLOG_ERROR(QStringLiteral("%1 stays held by another instance").arg(path));
            return;
        }
        QThread::msleep(5);
    }
}

AdvisoryLock::~AdvisoryLock()
{
    // Closing the descriptor releases the flock.
    if (fd >= 0)
        ::close(fd);
}
