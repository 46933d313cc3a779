/*
 * Turns the temporary file of confirmed notification records into an archive file: a fixed-width
 * header, a CRC-32, then each record framed by an entry type and its length. write serves a
 * finished confirmation phase, and build and place are also used on their own. The temporary file
 * and its journal are removed only once the archive is in place.
 */
#include "notificationarchive.h"

#include "core/codepages.h"
#include "core/le.h"
#include "core/logging.h"
#include "core/packet.h"
#include "notificationrecord.h"
#include "notificationtempfile.h"
#include "programtitle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

namespace {

// Header text in code page 866; without that codec the text goes through Latin-1 instead.
QByteArray cp866(const QString& text)
{
    QTextCodec* codec = codepages::cp866();
    return codec ? codec->fromUnicode(text) : text.toLatin1();
}

} // namespace

// Pads with spaces or cuts to exactly width bytes: "abc" at width 5 becomes "abc  ", and "abcdef"
// becomes "abcde".
QByteArray NotificationArchive::fitToWidth(const QByteArray& bytes, int width)
{
    return bytes.size() >= width ? bytes.left(width) : bytes + QByteArray(width - bytes.size(), ' ');
}

// The fields follow each other without separators. The first and last confirmed numbers and their
// count are little-endian 32-bit values, and all three are zero for an empty list.
QByteArray NotificationArchive::header(const Info& info)
{
    const QList<uint>& numbers = info.confirmedNumbers;
    QByteArray out;
    out.reserve(HeaderSize);
    out += fitToWidth(cp866(QStringLiteral("Отчет о реализации маркированного товара")), 66);
    out += fitToWidth(cp866(importProgramTitle()), 256);
    out += fitToWidth(cp866(info.regNumber), 20);
    out += fitToWidth(info.fdNumber, 16);
    out += char(info.kktFfdVersion);
    le::append32(out, numbers.isEmpty() ? 0 : numbers.first());
    le::append32(out, numbers.isEmpty() ? 0 : numbers.last());
    le::append32(out, quint32(numbers.size()));
    return out;
}

bool NotificationArchive::build(const Info& info, const QByteArray& records, QByteArray* out)
{
    QList<NotificationRecord> split;
    // Fails unless the bytes split into records and there is exactly one confirmed number per
    // record.
    if (!NotificationRecord::split(records, &split) || split.size() != info.confirmedNumbers.size())
        return false;
    QByteArray body;
    body.reserve(records.size() + 4 * split.size());
    for (const NotificationRecord& record : split) {
        le::append16(body, quint16(EntryType));
        le::append16(body, quint16(record.length()));
        body += record.bytes();
    }
    // The CRC-32 is computed over the header followed by the body, then stored between the two.
    const QByteArray head = header(info);
    const QByteArray covered = head + body;
    QByteArray file = head;
    file.reserve(HeaderSize + CrcSize + body.size());
    le::append32(file, crc32(covered.constData(), covered.size()));
    file += body;
    if (out)
        *out = file;
    return true;
}

QString NotificationArchive::fileName(const QByteArray& fdNumber, uint first, uint last)
{
    return QStringLiteral("Umt_%1_%2_%3.crpt2").arg(archiveNamePart(fdNumber)).arg(first).arg(last);
}

void NotificationArchive::place(const QByteArray& bytes, ArchiveResult& result)
{
    createArchiveFile(bytes, result);
    if (result.status == ArchiveResult::Written)
        return;
    // When creating does not report Written, a file already at the path with the same size and the
    // same bytes counts as written, so archiving the same records again is not a failure.
    QFile existing(result.path);
    if (QFileInfo(result.path).isFile() && QFileInfo(result.path).size() == bytes.size()
        && existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) {
        result.status = ArchiveResult::Written;
        result.message.clear();
    }
}

ArchiveResult NotificationArchive::write(const Info& info, const QString& folder, NotificationTempFile& temp)
{
    ArchiveResult result;
    const QString tempPath = temp.path();
    temp.close();
    const QList<uint>& numbers = info.confirmedNumbers;
    // Nothing was confirmed: an empty temporary file and its journal are dropped, and the result
    // stays default-constructed.
    if (numbers.isEmpty()) {
        const QFileInfo leftover(tempPath);
        if (leftover.isFile() && leftover.size() == 0) {
            QFile::remove(tempPath);
            QFile::remove(NotificationTempFile::journalPathOf(tempPath));
        }
        return result;
    }
    // From here on, every early return reports Failed and names the temporary file as kept.
    result.status = ArchiveResult::Failed;
    result.keptPath = QFileInfo::exists(tempPath) ? tempPath : QString();
    QFile source(tempPath);
    QByteArray records;
    bool readWhole = source.open(QIODevice::ReadOnly);
    if (readWhole) {
        records = source.readAll();
        readWhole = source.error() == QFileDevice::NoError;
    }
    if (!readWhole) {
        result.message = QStringLiteral("Ошибка открытия файла %1").arg(tempPath);
        return result;
    }
    QByteArray bytes;
    if (!build(info, records, &bytes)) {
        result.message = QStringLiteral("Ошибка формата файла %1").arg(tempPath);
        return result;
    }
    result.path = QDir(folder).absoluteFilePath(fileName(info.fdNumber, numbers.first(), numbers.last()));
    // The notifications are confirmed, so the device will not hand them out again: on a
    // failure the temporary file keeps them.
    place(bytes, result);
    if (result.status != ArchiveResult::Written)
        return result;
    // A removal that fails here is only logged; the archive already holds the records.
    for (const QString& done : {tempPath, NotificationTempFile::journalPathOf(tempPath)})
        if (QFileInfo::exists(done) && !QFile::remove(done))
            VLOG_WARNING(QStringLiteral("%1 could not be removed").arg(done));
    result.keptPath.clear();
    return result;
}
