#include "wholefile.h"

#include "folderfiles.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The temporary file of a target is named "." + the target's name (cut to 200 characters) +
// "." + this many base-36 digits (0-9, a-z) of a random number below 36^5: these names, and
// no others, are this writer's (temporaryNames()).
constexpr int SuffixLength = 5;
constexpr quint32 SuffixValues = 36u * 36u * 36u * 36u * 36u;
constexpr quint32 SuffixMask = 0xFFFFFF;
static_assert(SuffixMask < SuffixValues, "a suffix never needs more than its digits");

// Links are followed to the file they name, so that replacing it keeps the link in place.
// A dangling link gives the name it points to.
bool followLinks(QByteArray& name, int* errorNumber)
{
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st;
        if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode))
            return true;
        QByteArray link(PATH_MAX + 1, '\0');
        const ssize_t length = ::readlink(name.constData(), link.data(), size_t(link.size()));
        if (length < 0 || length >= link.size()) {
            *errorNumber = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        link.truncate(int(length));
        if (!link.startsWith('/')) {
            const int slash = name.lastIndexOf('/');
            link.prepend(slash >= 0 ? name.left(slash + 1) : QByteArray());
        }
        name = link;
    }
    *errorNumber = ELOOP;
    return false;
}

// A fresh file beside the target, created exclusively, with the permissions a new file gets.
int createTemporary(const QByteArray& target, QByteArray* temporary)
{
    const int slash = target.lastIndexOf('/');
    // Kept short enough that the suffix never pushes the name past the file-system limit.
    const QByteArray base = target.mid(slash + 1).left(200);
    const QByteArray stem = target.left(slash + 1) + '.' + base + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = stem
                                + QByteArray::number(QRandomGenerator::global()->generate() & SuffixMask, 36)
                                      .rightJustified(SuffixLength, '0');
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                return -1;
            continue;
        }
        // Held from the start, so that nobody takes it for the leftover of a writer that went
        // away. Whoever held it first took it for one and removed it: a new name is tried. A
        // file system without locks holds nothing, and nothing there is taken for abandoned.
        const bool held = holdFile(fd);
        if ((held || errno != EWOULDBLOCK) && stillNamed(fd, name)) {
            *temporary = name;
            return fd;
        }
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// True when the name comes back as it was written: a character the locale's encoding drops
// or replaces would send the data to another file.
bool keepsItsName(const QString& path)
{
    return !path.contains(QChar::ReplacementCharacter) && QFile::decodeName(QFile::encodeName(path)) == path;
}

// Renames without ever replacing what stands at the new name; errno tells why not.
bool renameNoReplace(const QByteArray& from, const QByteArray& to)
{
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the flag: a hard link never replaces either.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    ::unlink(from.constData());
    return true;
}

} // namespace

WholeFile::WholeFile(const QString& path, Mode mode) : path(path), mode(mode) {}

WholeFile::~WholeFile()
{
    cancel();
}

void WholeFile::fail(int errorNumber)
{
    failed = true;
    error = qt_error_string(errorNumber);
}

bool WholeFile::open()
{
    if (fd >= 0) {
        fail(EBUSY);
        return false;
    }
    failed = false;
    direct = false;
    error.clear();
    if (path.isEmpty()) {
        fail(ENOENT);
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    if (!keepsItsName(path)) {
        fail(EILSEQ);
        return false;
    }

    struct stat st;
    bool existing = false;
    if (mode == CreateNew) {
        const int found = ::lstat(name.constData(), &st) == 0 ? EEXIST : errno;
        if (found != ENOENT) {
            fail(found);
            return false;
        }
    } else if (::stat(name.constData(), &st) == 0) {
        existing = true;
        if (!S_ISREG(st.st_mode)) {
            fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) {
                fail(errno);
                return false;
            }
            struct stat opened;
            if (::fstat(fd, &opened) != 0) {
                fail(errno);
                cancel();
                return false;
            }
            // What was opened is what counts: a regular file swapped in since is replaced.
            if (!S_ISREG(opened.st_mode)) {
                direct = true;
            } else {
                ::close(fd);
                fd = -1;
                st = opened;
            }
        }
    } else if (errno != ENOENT) {
        fail(errno);
        return false;
    }
    if (!direct) {
        target = name;
        int errorNumber = 0;
        if (mode == Replace && !followLinks(target, &errorNumber)) {
            fail(errorNumber);
            return false;
        }
        fd = createTemporary(target, &temporary);
        if (fd < 0) {
            fail(errno);
            return false;
        }
        if (existing) {
            // The replacement keeps the owner (where allowed) and the permissions it replaces.
            if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
                // Not the owner's to give: the file becomes ours, as any new file would.
            }
            ::fchmod(fd, st.st_mode & 07777);
        }
    }
    if (!file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        error = file.errorString();
        failed = true;
        cancel();
        return false;
    }
    return true;
}

qint64 WholeFile::write(const QByteArray& data)
{
    if (!file.isOpen()) {
        fail(EBADF);
        return -1;
    }
    const qint64 written = file.write(data);
    if (written != data.size()) {
        failed = true;
        error = file.errorString();
        return -1;
    }
    return written;
}

QIODevice* WholeFile::device()
{
    return file.isOpen() ? &file : nullptr;
}

bool WholeFile::placeNew()
{
    return renameNoReplace(temporary, target);
}

bool WholeFile::commit()
{
    if (!file.isOpen()) {
        if (error.isEmpty())
            fail(EBADF);
        return false;
    }
    // Writers such as QTextStream write through device(): their failures stand on the file.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        if (!failed)
            error = file.errorString();
        failed = true;
    }
    if (!failed && !direct && durable && ::fdatasync(fd) != 0)
        fail(errno);
    if (failed) {
        const QString reason = error;
        cancel();
        error = reason;
        return false;
    }
    file.close();
    // The temporary file stays held until it has its name: another descriptor of the same
    // opening keeps the hold past the close that reports the last write errors.
    const int holder = direct ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    const int closed = ::close(fd);
    fd = holder;
    if (closed != 0 && errno != EINTR) {
        fail(errno);
        cancel();
        return false;
    }
    if (direct)
        return true;
    const bool placed = mode == CreateNew ? placeNew() : ::rename(temporary.constData(), target.constData()) == 0;
    if (!placed) {
        fail(errno);
        cancel();
        return false;
    }
    temporary.clear();
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (durable) {
        const int slash = target.lastIndexOf('/');
        const QByteArray folder = slash > 0 ? target.left(slash) : slash == 0 ? QByteArray("/") : QByteArray(".");
        if (!syncFolder(QFile::decodeName(folder))) {
            fail(errno);
            return false;
        }
    }
    return true;
}

void WholeFile::cancel()
{
    if (file.isOpen())
        file.close();
    // Removed while still held.
    if (!temporary.isEmpty()) {
        ::unlink(temporary.constData());
        temporary.clear();
    }
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

QRegularExpression WholeFile::temporaryNames(const QString& names)
{
    return QRegularExpression(QStringLiteral("^\\.(?:%1)\\.[0-9a-z]{%2}$").arg(names).arg(SuffixLength));
}

bool writeWholeFile(const QString& path, const QByteArray& data, QString* errorText)
{
    WholeFile file(path);
    const bool written = file.open() && file.write(data) == data.size() && file.commit();
    if (!written && errorText)
        *errorText = file.errorString();
    return written;
}

bool renameWithoutReplacing(const QString& from, const QString& to, QString* errorText)
{
    for (const QString& name : {from, to}) {
        if (name.isEmpty() || !keepsItsName(name)) {
            if (errorText)
                *errorText = qt_error_string(name.isEmpty() ? ENOENT : EILSEQ);
            return false;
        }
    }
    if (renameNoReplace(QFile::encodeName(from), QFile::encodeName(to)))
        return true;
    if (errorText)
        *errorText = qt_error_string(errno);
    return false;
}
