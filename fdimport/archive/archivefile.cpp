/*
 * Writes archive files without overwriting anything and derives the drive-serial part of their
 * names. createArchiveFile makes the file through WholeFile in create-new mode and records the
 * outcome in an ArchiveResult. placeArchiveFile calls it first. When that fails, it accepts an
 * existing regular file whose bytes equal the new ones, once its folder is synced.
 */
#include "archivefile.h"

#include "core/folderfiles.h"
#include "core/logging.h"
#include "core/wholefile.h"

#include <QFile>
#include <QFileInfo>

QString archiveNamePart(const QByteArray& fdNumber)
{
    // Example: the serial "0012/34" followed by zero bytes keeps "0012/34" and becomes "0012_34".
    const int zero = fdNumber.indexOf('\0');
    QString part = QString::fromLatin1(zero < 0 ? fdNumber : fdNumber.left(zero));
    for (QChar& c : part) {
        const ushort u = c.unicode();
        const bool plain = (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '-';
        if (!plain)
            c = QLatin1Char('_');
    }
    return part;
}

void createArchiveFile(const QByteArray& bytes, ArchiveResult& result)
{
    WholeFile file(result.path, WholeFile::CreateNew);
    if (!file.open() || file.write(bytes) < 0 || !file.commit()) {
        VLOG_ERROR(QStringLiteral("%1: %2").arg(result.path, file.errorString()));
        result.status = ArchiveResult::Failed;
        result.message = QStringLiteral("Ошибка создания файла %1").arg(result.path);
        // exists() follows links, so the isSymLink test is what reports a dangling link under that
        // name.
        if (QFileInfo::exists(result.path) || QFileInfo(result.path).isSymLink())
            result.message += QStringLiteral(": файл с таким именем уже существует");
        return;
    }
    result.status = ArchiveResult::Written;
    result.message.clear();
}

void placeArchiveFile(const QByteArray& bytes, ArchiveResult& result)
{
    createArchiveFile(bytes, result);
    if (result.status == ArchiveResult::Written)
        return;
    QFile existing(result.path);
    const QFileInfo info(result.path);
    // A mismatch in type, size or content, or a read that fails, keeps the Failed result from
    // createArchiveFile.
    if (!info.isFile() || info.isSymLink() || info.size() != bytes.size() || !existing.open(QIODevice::ReadOnly)
        || existing.readAll() != bytes)
        return;
    // Its writer may have gone away before the name was durable.
    if (!syncFolder(info.absolutePath())) {
        result.status = ArchiveResult::Failed;
        result.message = QStringLiteral("Ошибка записи файла %1").arg(result.path);
        return;
    }
    result.status = ArchiveResult::Written;
    result.message.clear();
}
