#include "notificationtempfile.h"

#include "archivefile.h"
#include "logging.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

QString NotificationTempFile::fileName(const QByteArray& fdNumber)
{
    return QStringLiteral("tmp_%1._crpt").arg(archiveNamePart(fdNumber));
}

bool NotificationTempFile::open(const QString& folder, const QByteArray& fdNumber)
{
    close();
    setAside.clear();
    filePath = QDir(folder).absoluteFilePath(fileName(fdNumber));
    const QFileInfo leftover(filePath);
    if (leftover.exists() && (!leftover.isFile() || leftover.size() > 0)) {
        const QString base = filePath.left(filePath.size() - int(qstrlen("._crpt")));
        for (int n = 1; n < 1000 && setAside.isEmpty(); ++n) {
            const QString aside = QStringLiteral("%1.%2._crpt").arg(base).arg(n);
            if (!QFileInfo::exists(aside) && QFile::rename(filePath, aside))
                setAside = aside;
        }
        if (setAside.isEmpty()) {
            VLOG_ERROR(QStringLiteral("leftover %1 could not be set aside").arg(filePath));
            return false;
        }
        VLOG_WARNING(QStringLiteral("leftover %1 set aside as %2").arg(filePath, setAside));
    }
    file.setFileName(filePath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered);
}

bool NotificationTempFile::append(const QByteArray& record)
{
    if (!file.isOpen())
        return false;
    return file.write(record) == record.size() && file.flush() && ::fsync(file.handle()) == 0;
}

qint64 NotificationTempFile::size() const
{
    return file.isOpen() ? file.size() : -1;
}

bool NotificationTempFile::truncate(qint64 size)
{
    return file.isOpen() && file.resize(size) && file.seek(size) && ::fsync(file.handle()) == 0;
}

void NotificationTempFile::close()
{
    if (file.isOpen())
        file.close();
}
