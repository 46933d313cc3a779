/*
 * Recovers a leftover temporary file of confirmed records in the output folder. It reads the whole
 * file, keeps the leading records whose CRC matches and pairs them with the journal's numbers. It
 * then builds and places an archive of them, writing a damaged tail aside first; a file with no
 * usable records is set aside whole. The temporary file and its journal are removed only after the
 * archive is placed, so a failure leaves them where they were.
 */
#include "notificationrecovery.h"

#include "archivefile.h"
#include "core/wholefile.h"
#include "notificationarchive.h"
#include "notificationrecord.h"
#include "notificationtempfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void removeQuietly(const QString& path)
{
    if (QFileInfo::exists(path))
        QFile::remove(path);
}

} // namespace

LeftoverRecovery LeftoverRecovery::run(const QString& folder, const QByteArray& fdNumber)
{
    LeftoverRecovery out;
    const QString path = QDir(folder).absoluteFilePath(NotificationTempFile::fileName(fdNumber));
    const QString journalPath = NotificationTempFile::journalPathOf(path);
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        // A journal alone: its record never reached the file, so it was never confirmed.
        removeQuietly(journalPath);
        return out;
    }
    QFile file(path);
    QByteArray records;
    // A path that exists but is not a regular file fails here and is not read.
    bool read = info.isFile() && file.open(QIODevice::ReadOnly);
    if (read) {
        records = file.readAll();
        read = file.error() == QFileDevice::NoError;
        file.close();
    }
    if (!read) {
        out.status = Failed;
        out.message = QStringLiteral("Ошибка открытия файла %1").arg(path);
        return out;
    }
    // An empty file holds nothing confirmed, so it and its journal are removed and the status
    // stays Nothing.
    if (records.isEmpty()) {
        removeQuietly(path);
        removeQuietly(journalPath);
        return out;
    }
    out.lines << QStringLiteral("Найден файл незавершенного импорта %1").arg(path);

    // The records while each is whole and its CRC matches.
    QList<NotificationRecord> sound;
    int offset = 0;
    // Scanning stops at the first record whose CRC fails; everything from there on becomes the
    // tail.
    while (offset < records.size()) {
        const NotificationRecord record = NotificationRecord::at(records, offset);
        if (!record.crcMatches())
            break;
        sound.append(record);
        offset += record.length();
    }
    NotificationTempFile::Journal journal;
    // The journal counts only when it reads back whole and names the same drive serial as this
    // import.
    const bool numbered = NotificationTempFile::readJournal(journalPath, &journal)
                          && archiveNamePart(journal.fdNumber) == archiveNamePart(fdNumber);
    // Records beyond the journal's numbers have no number and go to the tail, and numbers beyond
    // the sound records are dropped. With 5 sound records and 3 numbers, 3 records are archived;
    // with 2 records and 4 numbers, 2 are.
    const int usable = numbered ? qMin(sound.size(), journal.numbers.size()) : 0;

    if (usable == 0) {
        const QString aside = NotificationTempFile::setAside(path);
        if (aside.isEmpty()) {
            out.status = Failed;
            out.message = QStringLiteral("Ошибка записи файла %1").arg(path);
            return out;
        }
        out.status = KeptAside;
        out.lines << (numbered ? QStringLiteral("Файл %1 поврежден, архив не сформирован. Файл сохранен как %2")
                               : QStringLiteral("Номера уведомлений файла %1 неизвестны, архив не сформирован. "
                                                "Файл сохранен как %2"))
                         .arg(path, aside);
        return out;
    }

    const NotificationRecord& last = sound.at(usable - 1);
    // The byte offset just past the last archived record, where the archive part and the tail part
    // meet.
    const int used = last.offset() + last.length();
    NotificationArchive::Info archiveInfo;
    archiveInfo.regNumber = journal.regNumber;
    archiveInfo.fdNumber = journal.fdNumber;
    archiveInfo.kktFfdVersion = journal.kktFfdVersion;
    archiveInfo.confirmedNumbers = journal.numbers.mid(0, usable);
    QByteArray bytes;
    if (!NotificationArchive::build(archiveInfo, records.left(used), &bytes)) {
        out.status = Failed;
        out.message = QStringLiteral("Ошибка формата файла %1").arg(path);
        return out;
    }

    // The tail is kept aside before anything else changes.
    QString tailPath;
    // An empty aside path means every numbered name is taken; the error then names the temporary
    // file's own path.
    if (used < records.size()) {
        tailPath = NotificationTempFile::freeAsidePath(path);
        WholeFile tail(tailPath, WholeFile::CreateNew);
        if (tailPath.isEmpty() || !tail.open() || tail.write(records.mid(used)) < 0 || !tail.commit()) {
            out.status = Failed;
            out.message = QStringLiteral("Ошибка создания файла %1").arg(tailPath.isEmpty() ? path : tailPath);
            return out;
        }
    }

    const QList<uint>& numbers = archiveInfo.confirmedNumbers;
    ArchiveResult result;
    result.path = QDir(folder).absoluteFilePath(
        NotificationArchive::fileName(journal.fdNumber, numbers.first(), numbers.last()));
    NotificationArchive::place(bytes, result);
    // If placing fails, the tail copy is removed again, so the temporary file stays the only copy
    // and a later run can retry.
    if (result.status != ArchiveResult::Written) {
        if (!tailPath.isEmpty())
            QFile::remove(tailPath);
        out.status = Failed;
        out.message = result.message;
        return out;
    }
    removeQuietly(path);
    removeQuietly(journalPath);
    out.status = Archived;
    out.lines << QStringLiteral("Сформирован файл %1").arg(result.path);
    if (!tailPath.isEmpty())
        out.lines << QStringLiteral("Поврежденный остаток файла %1 (%2 байт) сохранен как %3")
                         .arg(path)
                         .arg(records.size() - used)
                         .arg(tailPath);
    return out;
}
