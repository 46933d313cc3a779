#include "notificationtempfile.h"

#include "archive/archivefile.h"
#include "archive/notificationarchive.h"
#include "core/crc16.h"
#include "core/folderfiles.h"
#include "core/json.h"
#include "core/le.h"
#include "core/logging.h"
#include "core/wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString RecordsSuffix = QStringLiteral("._crpt");
const QString JournalSuffix = QStringLiteral("._info");
const QByteArray JournalMagic = "VJN1";
constexpr int EntrySize = 9;
constexpr char NotificationEntry = 'N';
constexpr char WithdrawalEntry = 'W';

// Journals are small: anything much larger is not one.
constexpr qint64 MaxJournalSize = 64 * 1024 * 1024;

std::atomic<quint64> journalBytes{0};

QString stem(const QString& recordsPath)
{
    return recordsPath.endsWith(RecordsSuffix) ? recordsPath.left(recordsPath.size() - RecordsSuffix.size())
                                               : recordsPath;
}

bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

quint16 crcOf(const QByteArray& bytes)
{
    return crc16Ccitt(reinterpret_cast<const uchar*>(bytes.constData()), quint64(bytes.size()));
}

QByteArray entry(char kind, quint32 value, quint16 recordCrc)
{
    QByteArray out;
    out.reserve(EntrySize);
    out += kind;
    le::append32(out, value);
    le::append16(out, recordCrc);
    le::append16(out, crcOf(out));
    return out;
}

// Moves length bytes by calls that may move fewer each: transfer(done) moves the bytes from
// done on and returns how many it moved.
template <typename Transfer>
bool whole(qint64 length, Transfer transfer)
{
    qint64 done = 0;
    while (done < length) {
        const ssize_t n = transfer(done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Whether name stands for the folder open as fd; the name may reach it through links.
bool sameFolder(int fd, const QByteArray& name)
{
    struct stat open {
    };
    struct stat named {
    };
    return ::fstat(fd, &open) == 0 && ::stat(name.constData(), &named) == 0 && open.st_dev == named.st_dev
           && open.st_ino == named.st_ino;
}

// Where the file or folder open as fd stands now: under name, under the name the system
// knows it by (it was moved), or under none.
NotificationTempFile::Whereabouts whereabouts(int fd, const QByteArray& name, bool folder = false)
{
    using Whereabouts = NotificationTempFile::Whereabouts;
    Whereabouts out;
    if (fd < 0)
        return out;
    const auto standsFor = [&](const QByteArray& path) { return folder ? sameFolder(fd, path) : stillNamed(fd, path); };
    if (standsFor(name)) {
        out.state = Whereabouts::InPlace;
        out.path = QFile::decodeName(name);
        return out;
    }
    QByteArray link(PATH_MAX + 1, '\0');
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(self.constData(), link.data(), size_t(link.size()));
    if (length <= 0 || length >= link.size())
        return out;
    link.truncate(int(length));
    // A removed file is known as its last name followed by " (deleted)", which names nothing
    // of it.
    if (link.startsWith('/') && standsFor(link)) {
        out.state = Whereabouts::Moved;
        out.path = QFile::decodeName(link);
    }
    return out;
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

bool writeAll(int fd, const QByteArray& bytes)
{
    return whole(bytes.size(),
                 [&](qint64 done) { return ::write(fd, bytes.constData() + done, size_t(bytes.size() - done)); });
}

// The journal as the previous release wrote it: a JSON object with the drive serial (each
// byte as the character of its value), the registration number, the fiscal format version
// and the number of each record, which may name one record more than the file holds.
bool readJsonJournal(const QByteArray& text, NotificationTempFile::Journal* journal)
{
    const Json json = velmora::parseJson(text);
    if (!json.is_object())
        return false;
    NotificationTempFile::Journal read;
    const auto reg = json.find("regnum");
    const auto ffd = json.find("kkt_ffd_version");
    const auto numbers = json.find("numbers");
    if (!velmora::latin1Bytes(json, "fdnumber", &read.fdNumber) || reg == json.end() || !reg->is_string()
        || ffd == json.end() || !ffd->is_number_integer() || numbers == json.end() || !numbers->is_array())
        return false;
    const qint64 version = ffd->get<qint64>();
    if (version < std::numeric_limits<qint8>::min() || version > std::numeric_limits<qint8>::max())
        return false;
    read.regNumber = QString::fromStdString(reg->get<std::string>());
    read.kktFfdVersion = qint8(version);
    for (const Json& n : *numbers) {
        if (!n.is_number_unsigned() || n.get<quint64>() > std::numeric_limits<quint32>::max())
            return false;
        read.numbers.append(uint(n.get<quint64>()));
    }
    read.numbersOnly = true;
    *journal = read;
    return true;
}

} // namespace

NotificationTempFile::~NotificationTempFile()
{
    release();
}

QString NotificationTempFile::fileName(const QByteArray& fdNumber)
{
    return QStringLiteral("tmp_%1").arg(archiveNamePart(fdNumber)) + RecordsSuffix;
}

QString NotificationTempFile::journalPathOf(const QString& recordsPath)
{
    return stem(recordsPath) + JournalSuffix;
}

QString NotificationTempFile::freeAsidePath(const QString& recordsPath)
{
    const QString base = stem(recordsPath);
    for (int n = 1; n < 1000; ++n) {
        const QString aside = QStringLiteral("%1.%2").arg(base).arg(n) + RecordsSuffix;
        if (!occupied(aside) && !occupied(journalPathOf(aside)))
            return aside;
    }
    return QString();
}

QRegularExpression NotificationTempFile::hiddenLeftovers(const QByteArray& fdNumber)
{
    const QString stem = QStringLiteral("tmp_") + QRegularExpression::escape(archiveNamePart(fdNumber));
    return WholeFile::temporaryNames(
        QStringLiteral("%1\\._info|%1\\.[0-9]+\\._crpt|%2").arg(stem, NotificationArchive::fileNames(fdNumber)));
}

bool NotificationTempFile::anythingIn(const QString& folder, const QByteArray& fdNumber)
{
    const QString records = QDir(folder).absoluteFilePath(fileName(fdNumber));
    const QStringList hidden =
        QDir(folder).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden | QDir::System);
    return occupied(records) || occupied(journalPathOf(records)) || !hidden.filter(hiddenLeftovers(fdNumber)).isEmpty();
}

NotificationTempFile::LockResult NotificationTempFile::lock(const QString& folder, const QByteArray& fdNumber)
{
    release();
    folderPath = QDir(folder).absolutePath();
    filePath = QDir(folder).absoluteFilePath(fileName(fdNumber));
    encodedPath = QFile::encodeName(filePath);
    encodedJournal = QFile::encodeName(journalPath());
    const QByteArray name = encodedPath;
    // The lock is on the file as opened: one removed or replaced meanwhile is taken again.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0)
            return Unavailable;
        if (!holdFile(fd)) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Busy : Unavailable;
        }
        struct stat held;
        const bool regular = ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode);
        if (regular && stillNamed(fd, name)) {
            handle = fd;
            recordsIdentity = Identity{true, held.st_dev, held.st_ino};
            // Only to know where it stands: a folder that may not be read is held as well.
            folderHandle = ::open(QFile::encodeName(folderPath).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            return Locked;
        }
        ::close(fd);
        if (!regular)
            return Unavailable;
    }
    return Busy;
}

bool NotificationTempFile::open(const QString& folder, const QByteArray& fdNumber)
{
    if (lock(folder, fdNumber) != Locked)
        return false;
    if (size() == 0)
        return true;
    release();
    return false;
}

bool NotificationTempFile::readRecords(QByteArray* records) const
{
    const qint64 total = size();
    if (total < 0 || total > std::numeric_limits<int>::max())
        return false;
    QByteArray bytes(int(total), '\0');
    if (!whole(total,
               [&](qint64 done) { return ::pread(handle, bytes.data() + done, size_t(total - done), off_t(done)); }))
        return false;
    *records = bytes;
    return true;
}

qint64 NotificationTempFile::size() const
{
    struct stat st;
    return handle >= 0 && ::fstat(handle, &st) == 0 ? qint64(st.st_size) : -1;
}

bool NotificationTempFile::writeJournal(const Journal& journal)
{
    const QByteArray fd = journal.fdNumber.left(255);
    const QByteArray reg = journal.regNumber.toUtf8().left(0xFFFF);
    QByteArray bytes = JournalMagic;
    bytes += char(journal.kktFfdVersion);
    bytes += char(fd.size());
    bytes += fd;
    le::append16(bytes, quint16(reg.size()));
    bytes += reg;
    le::append16(bytes, crcOf(bytes));
    bytes.reserve(bytes.size() + EntrySize * journal.numbers.size());
    for (int i = 0; i < journal.numbers.size(); ++i)
        bytes += entry(NotificationEntry, journal.numbers.at(i), journal.crcs.value(i));
    if (journal.withdrawnFrom >= 0)
        bytes += entry(WithdrawalEntry, quint32(journal.withdrawnFrom), 0);
    // Written durably, its folder synced: the journal's name and the records file's outlast
    // a power cut before anything is confirmed.
    QString error;
    if (!writeWholeFile(journalPath(), bytes, &error)) {
        VLOG_ERROR(QStringLiteral("%1: %2").arg(journalPath(), error));
        return false;
    }
    journalBytes += quint64(bytes.size());
    // Held from here on: its marks go into this very file, and whether it is still in its
    // place is known. Nobody else writes a journal here while the records file is held.
    if (journalHandle >= 0)
        ::close(journalHandle);
    journalIdentity = Identity();
    journalHandle = ::open(encodedJournal.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    struct stat st;
    if (journalHandle < 0 || ::fstat(journalHandle, &st) != 0 || st.st_size != bytes.size()) {
        VLOG_ERROR(QStringLiteral("%1 could not be held after it was written").arg(journalPath()));
        return false;
    }
    journalIdentity = Identity{true, st.st_dev, st.st_ino};
    return true;
}

bool NotificationTempFile::readJournal(const QString& path, Journal* journal)
{
    QFile f(path);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > MaxJournalSize || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    if (!bytes.startsWith(JournalMagic))
        return readJsonJournal(bytes, journal);
    if (bytes.size() < 10)
        return false;
    Journal read;
    read.kktFfdVersion = qint8(le::u8(bytes, 4));
    const int fdSize = le::u8(bytes, 5);
    int at = 6 + fdSize;
    if (bytes.size() < at + 2)
        return false;
    read.fdNumber = bytes.mid(6, fdSize);
    const int regSize = le::u16(bytes, at);
    at += 2;
    if (bytes.size() < at + regSize + 2)
        return false;
    read.regNumber = QString::fromUtf8(bytes.mid(at, regSize));
    at += regSize;
    if (le::u16(bytes, at) != crcOf(bytes.left(at)))
        return false;
    at += 2;
    for (; bytes.size() - at >= EntrySize; at += EntrySize) {
        const QByteArray e = bytes.mid(at, EntrySize);
        if (le::u16(e, 7) != crcOf(e.left(7)))
            break;
        const quint32 value = le::u32(e, 1);
        if (e.at(0) == NotificationEntry) {
            read.numbers.append(value);
            read.crcs.append(le::u16(e, 5));
        } else if (e.at(0) == WithdrawalEntry) {
            const int position = int(qMin<quint32>(value, quint32(std::numeric_limits<int>::max())));
            read.withdrawnFrom = read.withdrawnFrom < 0 ? position : qMin(read.withdrawnFrom, position);
        } else {
            break;
        }
    }
    *journal = read;
    return true;
}

bool NotificationTempFile::withdraw(int position) const
{
    const int fd = journalHandle >= 0
                       ? journalHandle
                       : ::open(encodedJournal.constData(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const QByteArray mark = entry(WithdrawalEntry, quint32(qMax(position, 0)), 0);
    const bool written = writeAll(fd, mark) && ::fdatasync(fd) == 0;
    if (fd != journalHandle)
        ::close(fd);
    if (written)
        journalBytes += quint64(mark.size());
    return written;
}

bool NotificationTempFile::inPlace() const
{
    // What a held file is never changes: only the names are looked at.
    const auto names = [](const QByteArray& name, const Identity& held) {
        struct stat st;
        return held.known && ::lstat(name.constData(), &st) == 0 && st.st_dev == held.device && st.st_ino == held.inode;
    };
    return handle >= 0 && journalHandle >= 0 && names(encodedPath, recordsIdentity)
           && names(encodedJournal, journalIdentity);
}

NotificationTempFile::Whereabouts NotificationTempFile::folderWhereabouts() const
{
    return whereabouts(folderHandle, QFile::encodeName(folderPath), true);
}

NotificationTempFile::Whereabouts NotificationTempFile::recordsWhereabouts() const
{
    return whereabouts(handle, encodedPath);
}

NotificationTempFile::Whereabouts NotificationTempFile::journalWhereabouts() const
{
    if (journalHandle >= 0)
        return whereabouts(journalHandle, encodedJournal);
    Whereabouts out;
    if (handle >= 0 && occupied(journalPath())) {
        out.state = Whereabouts::InPlace;
        out.path = journalPath();
    }
    return out;
}

bool NotificationTempFile::append(const QByteArray& record)
{
    return handle >= 0 && writeAll(handle, record) && ::fdatasync(handle) == 0;
}

bool NotificationTempFile::truncate(qint64 size)
{
    return handle >= 0 && ::ftruncate(handle, off_t(size)) == 0 && ::fdatasync(handle) == 0;
}

bool NotificationTempFile::remove()
{
    if (handle < 0)
        return false;
    // Emptied first: should the program go away before both names are gone, what is left
    // holds nothing to archive, and the next look removes it.
    if (::ftruncate(handle, 0) != 0 || ::fdatasync(handle) != 0)
        VLOG_WARNING(QStringLiteral("%1 could not be emptied before its removal").arg(filePath));
    // The journal goes while the records file still stands under its name, held here: nobody
    // else begins a phase in the folder meanwhile, whose journal would take the name.
    const auto removeDurably = [](const Whereabouts& where) {
        if (where.state == Whereabouts::Gone)
            return true;
        const bool unlinked = ::unlink(QFile::encodeName(where.path).constData()) == 0 || errno == ENOENT;
        return syncFolder(folderOf(where.path)) && unlinked;
    };
    bool removed = removeDurably(journalWhereabouts());
    removed = removeDurably(recordsWhereabouts()) && removed;
    release();
    return removed;
}

QString NotificationTempFile::setAside()
{
    const QString aside = freeAsidePath(filePath);
    QString error;
    if (handle < 0 || aside.isEmpty()) {
        VLOG_ERROR(QStringLiteral("%1 could not be set aside: no free name").arg(filePath));
        return QString();
    }
    // The journal first, while the records file still holds its name: nobody else begins a
    // phase here meanwhile, whose journal would be taken along.
    const QString journal = journalPath();
    const bool journalAside = occupied(journal) && renameWithoutReplacing(journal, journalPathOf(aside), &error);
    if (occupied(journal) && !journalAside)
        VLOG_WARNING(QStringLiteral("%1 could not be set aside: %2").arg(journal, error));
    if (!renameWithoutReplacing(filePath, aside, &error)) {
        VLOG_ERROR(QStringLiteral("%1 could not be set aside: %2").arg(filePath, error));
        // The two stay together.
        if (journalAside)
            renameWithoutReplacing(journalPathOf(aside), journal);
        return QString();
    }
    syncFolder(folderPath);
    release();
    VLOG_WARNING(QStringLiteral("%1 set aside as %2").arg(filePath, aside));
    return aside;
}

void NotificationTempFile::release()
{
    for (int* fd : {&handle, &folderHandle, &journalHandle}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    recordsIdentity = Identity();
    journalIdentity = Identity();
}

quint64 NotificationTempFile::journalBytesWritten()
{
    return journalBytes;
}
