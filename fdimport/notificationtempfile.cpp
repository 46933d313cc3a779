/*
 * Keeps the temporary file of records appended during a confirmation phase, with a JSON journal
 * holding the drive serial, the registration number, the format version and the confirmed numbers.
 * The two files share a stem, tmp_<serial>, with the suffixes ._crpt and ._info. A file set aside
 * takes a numbered stem, and its journal moves with it. open sets aside any non-empty leftover
 * before truncating, append makes each record durable with fsync, and truncate cuts a record back
 * off.
 */
#include "notificationtempfile.h"

#include "archivefile.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/wholefile.h"

#include <QDir>
#include <QFileInfo>

#include <limits>
#include <unistd.h>

namespace {

const QString RecordsSuffix = QStringLiteral("._crpt");
const QString JournalSuffix = QStringLiteral("._info");

// Journals are small: anything much larger is not one.
constexpr qint64 MaxJournalSize = 64 * 1024 * 1024;

// Strips the records suffix when it is present and uses any other path as it is, so "a._crpt" and
// "a" both give the journal "a._info".
QString stem(const QString& recordsPath)
{
    return recordsPath.endsWith(RecordsSuffix) ? recordsPath.left(recordsPath.size() - RecordsSuffix.size())
                                               : recordsPath;
}

// A dangling symbolic link counts as taken, though exists() is false for it.
bool occupied(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

} // namespace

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
    // Tries the stems <stem>.1 to <stem>.999 and takes the first whose records and journal names
    // are both free; the result is empty when all are taken.
    for (int n = 1; n < 1000; ++n) {
        const QString aside = QStringLiteral("%1.%2").arg(base).arg(n) + RecordsSuffix;
        if (!occupied(aside) && !occupied(journalPathOf(aside)))
            return aside;
    }
    return QString();
}

QString NotificationTempFile::setAside(const QString& recordsPath)
{
    const QString aside = freeAsidePath(recordsPath);
    if (aside.isEmpty() || !QFile::rename(recordsPath, aside))
        return QString();
    const QString journal = journalPathOf(recordsPath);
    // The records have already moved, so a journal that cannot follow only gives a warning, and
    // the aside path is still returned.
    if (occupied(journal) && !QFile::rename(journal, journalPathOf(aside)))
        VLOG_WARNING(QStringLiteral("%1 could not be set aside").arg(journal));
    VLOG_WARNING(QStringLiteral("%1 set aside as %2").arg(recordsPath, aside));
    return aside;
}

bool NotificationTempFile::open(const QString& folder, const QByteArray& fdNumber)
{
    close();
    setAside_.clear();
    filePath = QDir(folder).absoluteFilePath(fileName(fdNumber));
    const QFileInfo leftover(filePath);
    // An empty regular file is reused. Anything else there (a non-empty file, a directory or a
    // link) is set aside first, and open fails if that cannot be done.
    if ((leftover.exists() || leftover.isSymLink()) && (!leftover.isFile() || leftover.size() > 0)) {
        setAside_ = setAside(filePath);
        if (setAside_.isEmpty()) {
            VLOG_ERROR(QStringLiteral("leftover %1 could not be set aside").arg(filePath));
            return false;
        }
    }
    file.setFileName(filePath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

bool NotificationTempFile::writeJournal(const Journal& journal) const
{
    Json numbers = Json::array();
    for (uint n : journal.numbers)
        numbers.push_back(n);
    Json json = Json::object();
    // The drive serial's bytes, each as the character of its value.
    json["fdnumber"] = QString::fromLatin1(journal.fdNumber.constData(), journal.fdNumber.size()).toStdString();
    json["regnum"] = journal.regNumber.toStdString();
    json["kkt_ffd_version"] = int(journal.kktFfdVersion);
    json["numbers"] = numbers;
    QString error;
    if (!writeWholeFile(journalPath(), velmora::dumpJsonBytes(json), &error)) {
        VLOG_ERROR(QStringLiteral("%1: %2").arg(journalPath(), error));
        return false;
    }
    return true;
}

bool NotificationTempFile::readJournal(const QString& path, Journal* journal)
{
    QFile f(path);
    if (!QFileInfo(path).isFile() || QFileInfo(path).size() > MaxJournalSize || !f.open(QIODevice::ReadOnly))
        return false;
    const Json json = velmora::parseJson(f.readAll());
    if (!json.is_object())
        return false;
    const auto fd = json.find("fdnumber");
    const auto reg = json.find("regnum");
    const auto ffd = json.find("kkt_ffd_version");
    const auto numbers = json.find("numbers");
    if (fd == json.end() || !fd->is_string() || reg == json.end() || !reg->is_string() || ffd == json.end()
        || !ffd->is_number_integer() || numbers == json.end() || !numbers->is_array())
        return false;
    const qint64 version = ffd->get<qint64>();
    // The version must fit qint8 (-128 to 127), the type it is stored as.
    if (version < std::numeric_limits<qint8>::min() || version > std::numeric_limits<qint8>::max())
        return false;
    Journal read;
    const QString fdText = QString::fromStdString(fd->get<std::string>());
    // Each character must be at most 0xFF, so toLatin1 gives back the exact bytes that
    // writeJournal stored.
    for (QChar c : fdText)
        if (c.unicode() > 0xFF)
            return false;
    read.fdNumber = fdText.toLatin1();
    read.regNumber = QString::fromStdString(reg->get<std::string>());
    read.kktFfdVersion = qint8(version);
    for (const Json& n : *numbers) {
        // One bad entry rejects the whole journal; *journal is written only after every check has
        // passed.
        if (!n.is_number_unsigned() || n.get<quint64>() > std::numeric_limits<quint32>::max())
            return false;
        read.numbers.append(uint(n.get<quint64>()));
    }
    *journal = read;
    return true;
}

bool NotificationTempFile::append(const QByteArray& record)
{
    if (!file.isOpen())
        return false;
    // True only when every byte was written, flushed and synced. A short write can leave the file
    // longer, and truncate can undo that.
    return file.write(record) == record.size() && file.flush() && ::fsync(file.handle()) == 0;
}

qint64 NotificationTempFile::size() const
{
    return file.isOpen() ? file.size() : -1;
}

bool NotificationTempFile::truncate(qint64 size)
{
    // The seek puts the write position at the new end, so the next append follows on directly;
    // fsync makes the cut durable.
    return file.isOpen() && file.resize(size) && file.seek(size) && ::fsync(file.handle()) == 0;
}

void NotificationTempFile::close()
{
    if (file.isOpen())
        file.close();
}
