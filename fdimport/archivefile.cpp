/*
 * Derives the drive-serial part of archive file names and creates archive files through WholeFile
 * in create-new mode, recording the outcome in an ArchiveResult.
 */
#include "archivefile.h"

#include "core/logging.h"
#include "core/wholefile.h"

#include <QFileInfo>

QString archiveNamePart(const QByteArray& fdNumber)
{
    // Bytes after the first zero are dropped, so a serial padded with zeros gives the same name
    // part as one without.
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
        // exists() follows links, so it is the isSymLink test that reports a dangling link under
        // that name.
        if (QFileInfo::exists(result.path) || QFileInfo(result.path).isSymLink())
            result.message += QStringLiteral(": файл с таким именем уже существует");
        return;
    }
    result.status = ArchiveResult::Written;
    result.message.clear();
}
