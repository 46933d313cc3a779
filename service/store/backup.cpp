#include "backup.h"

#include "core/appidentity.h"
#include "core/clock.h"
#include "core/folderfiles.h"
#include "core/logging.h"
#include "core/wholefile.h"
#include "database.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryFile>

#include <unistd.h>

namespace velmora::db {

int backup(const QString& path)
{
    VLOG_FUNC();
    const QFileInfo target(path);
    makePrivatePath(target.absolutePath());
    // The copy is written under a temporary name beside its own and takes its name only when
    // whole: a copy cut short (a full disk, a killed program) never stands under a backup
    // name, where it would count as done. A failed copy removes its temporary file.
    QTemporaryFile part(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!part.open()) {
        VLOG_DEBUG(QStringLiteral("%1: %2").arg(path, part.errorString()));
        return int(QSqlError::ConnectionError);
    }
    // Locked for as long as it is written, so that the rotation of another instance leaves it
    // alone; the lock goes with the process, so the file of a killed copy is free to remove.
    // The file stays open meanwhile: SQLite writes it through a descriptor of its own.
    if (!holdFile(part.handle()) || !stillNamed(part.handle(), QFile::encodeName(part.fileName()))) {
        VLOG_DEBUG(QStringLiteral("%1: the temporary copy cannot be locked").arg(path));
        return int(QSqlError::ConnectionError);
    }
    QSqlDatabase db = localDatabase();
    QSqlQuery query(db);
    bool ok = query.prepare(QStringLiteral("VACUUM into :f"));
    if (ok) {
        query.bindValue(QStringLiteral(":f"), part.fileName());
        ok = query.exec();
    }
    if (!ok) {
        VLOG_DEBUG(query.lastError().text());
        return failureType(query.lastError(), db);
    }
    // SQLite leaves the copy it wrote unsynced: it reaches the disk before it takes its name.
    // A name already taken is never replaced: a second critical copy within the same second
    // fails, as the copy into an existing file always did.
    QString error = QStringLiteral("the copy cannot be synced");
    if (::fsync(part.handle()) != 0 || !renameWithoutReplacing(part.fileName(), target.absoluteFilePath(), &error)) {
        VLOG_DEBUG(QStringLiteral("%1: %2").arg(path, error));
        return int(QSqlError::ConnectionError);
    }
    part.setAutoRemove(false);
    if (!syncFolder(target.absolutePath())) {
        // The copy is whole under its name, but the name may not outlive a power cut.
        VLOG_DEBUG(QStringLiteral("%1: the folder cannot be synced").arg(path));
        return int(QSqlError::ConnectionError);
    }
    return 0;
}

void removeAbandonedCopies(const QString& folder)
{
    // The temporary names of backup(): a hidden copy of a backup name with six more letters,
    // and beside it the journal SQLite keeps while it writes the copy.
    static const QRegularExpression copies(
        QStringLiteral("^\\.(velmora_backup_\\d{8}|critical_backup_\\d{8}T\\d{6})\\.bak\\.[A-Za-z0-9]{6}$"));
    static const QString journal = QStringLiteral("-journal");
    const QDir dir(folder);
    // A copy still being written is held by its writer; the journal goes with its copy.
    for (const QString& copy : removeUnheldFiles(folder, copies))
        QFile::remove(dir.absoluteFilePath(copy + journal));
    // A journal whose copy is gone is left from a crash.
    const QStringList journals =
        dir.entryList({QStringLiteral(".*") + journal}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : journals) {
        const QString copy = name.chopped(journal.size());
        if (copies.match(copy).hasMatch() && !QFileInfo::exists(dir.absoluteFilePath(copy))
            && QFile::remove(dir.absoluteFilePath(name)))
            VLOG_DEBUG(QStringLiteral("removed the abandoned journal %1").arg(name));
    }
}

} // namespace velmora::db

namespace {

// ISO date (and time) text with every "-" and ":" of the whole name taken out.
QString compact(const QString& name)
{
    static const QRegularExpression separators(QStringLiteral("[-:]"));
    return QString(name).remove(separators);
}

QString folderOf(const QString& appName, const QString& subfolder)
{
    const QString dir = backupDir(appName);
    return subfolder.isEmpty() ? dir : dir + QLatin1Char('/') + subfolder;
}

// One kind of dated copy: made once a day; after a new copy the one of removeDate goes.
int datedBackup(const QString& appName, const QString& subfolder, const QDate& removeDate)
{
    const QString folder = folderOf(appName, subfolder);
    if (!subfolder.isEmpty())
        velmora::db::makePrivatePath(folder);
    const QString path = folder + QLatin1Char('/') + backupFileName(Clock::today());
    if (QFileInfo::exists(path))
        return 0;
    const int result = velmora::db::backup(path);
    if (result == 0 && removeDate.isValid())
        QFile::remove(folder + QLatin1Char('/') + backupFileName(removeDate));
    return result;
}

} // namespace

QString backupDir(const QString& appName)
{
    return AppIdentity::dataDir(appName) + QStringLiteral("/backup");
}

QString backupFileName(const QDate& date)
{
    return compact(QStringLiteral("velmora_backup_%1.bak").arg(date.toString(Qt::ISODate)));
}

int criticalBackup(const QString& appName, QString& path)
{
    const QString stamp = Clock::now().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    path = backupDir(appName) + QLatin1Char('/') + compact(QStringLiteral("critical_backup_%1.bak").arg(stamp));
    return velmora::db::backup(path);
}

int dailyBackup(const QString& appName)
{
    return datedBackup(appName, QString(), Clock::today().addDays(-7));
}

int weeklyBackup(const QString& appName)
{
    return datedBackup(appName, QStringLiteral("weekly"), Clock::today().addDays(-28));
}

int monthlyBackup(const QString& appName)
{
    return datedBackup(appName, QStringLiteral("monthly"), Clock::today().addMonths(-12));
}

int yearlyBackup(const QString& appName)
{
    return datedBackup(appName, QStringLiteral("yearly"), QDate());
}

int rotateBackups(const QString& appName)
{
    VLOG_FUNC();
    const QString dir = backupDir(appName);
    for (const QString& folder :
         {dir, dir + QStringLiteral("/weekly"), dir + QStringLiteral("/monthly"), dir + QStringLiteral("/yearly")})
        velmora::db::removeAbandonedCopies(folder);
    const QDate today = Clock::today();
    if (today.dayOfWeek() != Qt::Monday)
        dailyBackup(appName);
    else if (today.day() > 7)
        weeklyBackup(appName);
    else if (today.month() == 1)
        yearlyBackup(appName);
    else
        monthlyBackup(appName);
    // On Mondays this makes the daily copy; on other days it finds it, or tries again.
    const QString path = backupDir(appName) + QLatin1Char('/') + backupFileName(today);
    return QFileInfo::exists(path) ? 0 : velmora::db::backup(path);
}
