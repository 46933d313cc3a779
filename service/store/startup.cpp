#include "startup.h"

#include "backup.h"
#include "bommanager.h"
#include "core/appidentity.h"
#include "core/clock.h"
#include "core/folderfiles.h"
#include "core/logging.h"
#include "core/wholefile.h"
#include "database.h"
#include "schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace velmora::db {

namespace {

const char* const VersionTitle = "Проверка версии БД";

int run(const QString& text)
{
    QSqlDatabase db = localDatabase();
    QSqlQuery query(db);
    bool ok = query.prepare(text);
    if (ok)
        ok = query.exec();
    if (ok)
        return 0;
    VLOG_DEBUG(QStringLiteral("%1: %2").arg(text, query.lastError().text()));
    return failureType(query.lastError(), db);
}

// Adds a column unless the table already has it; the test reads the result's columns, so
// it works on an empty table as well.
int addColumn(const char* table, const char* column, const char* type)
{
    QSqlQuery probe(localDatabase());
    if (probe.exec(QStringLiteral("select * from %1 limit 1").arg(QLatin1String(table)))
        && probe.record().contains(QLatin1String(column)))
        return 0;
    return run(QStringLiteral("alter table %1 add column %2 %3")
                   .arg(QLatin1String(table), QLatin1String(column), QLatin1String(type)));
}

} // namespace

int readVersion(unsigned int& version, QSqlError* error)
{
    version = 0;
    QSqlDatabase db = localDatabase();
    QSqlQuery query(db);
    if (!query.prepare(QStringLiteral("PRAGMA user_version")) || !query.exec() || !query.next()) {
        const QSqlError failed = query.lastError();
        if (failed.isValid())
            VLOG_DEBUG(failed.text());
        if (error)
            *error = failed;
        return failureType(failed, db);
    }
    version = static_cast<unsigned int>(quint32(query.value(0).toLongLong()));
    return 0;
}

unsigned int getVersion()
{
    unsigned int version = 0;
    readVersion(version);
    return version;
}

int setVersion(unsigned int version)
{
    // A pragma takes no bound value; the number is the program's own. SQLite keeps a signed
    // 32-bit number: written as such, every value reads back as it was given.
    return run(QStringLiteral("PRAGMA user_version = %1").arg(qint32(version)));
}

int addCommentColumn()
{
    return addColumn("device", "comment", "text");
}

int addOfdTable()
{
    return run(QString::fromLatin1(schema::Ofd));
}

int addUnitColumn()
{
    return addColumn("goods", "unit", "text");
}

int addAgentTable()
{
    return run(QString::fromLatin1(schema::Agents));
}

int addClientTable()
{
    return run(QString::fromLatin1(schema::Clients));
}

int addSuppInnColumn()
{
    return addColumn("agents", "inn_ship", "text");
}

int addLogoColumn()
{
    return addColumn("profile", "logo", "blob");
}

int addExciseColumn()
{
    return addColumn("goods", "excise", "double");
}

int addCountryColumn()
{
    return addColumn("goods", "country", "integer");
}

int addUnitIdColumn()
{
    return addColumn("goods", "unit_id", "integer");
}

int addOismTable()
{
    return run(QString::fromLatin1(schema::Oism));
}

int addOkpTable()
{
    return run(QString::fromLatin1(schema::Okp));
}

bool replaceFile(const QString& src, const QString& dst)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    WholeFile out(dst);
    if (!out.open())
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return false;
        if (out.write(chunk) != chunk.size())
            return false;
    }
    return out.commit();
}

} // namespace velmora::db

namespace {

struct Step {
    int (*run)();
    unsigned int from; // runs for files of version from..to
    unsigned int to;
    const char* what = nullptr; // what the user is told failed
};

// In the order they run. Agents tables of versions 5 and 6 lack the supplier's taxpayer id;
// older files get the table whole from the start-up's table statements.
const Step Steps[] = {
    {velmora::db::addCommentColumn, 1, 1, "добавление столбца comment в таблицу device"},
    {velmora::db::addOfdTable, 1, 2, "создание таблицы ofd"},
    {velmora::db::addUnitColumn, 1, 3, "добавление столбца unit в таблицу goods"},
    {velmora::db::addAgentTable, 1, 4, "создание таблицы agents"},
    {velmora::db::addClientTable, 1, 5, "создание таблицы clients"},
    {velmora::db::addSuppInnColumn, 5, 6, "добавление столбца inn_ship в таблицу agents"},
    {velmora::db::addLogoColumn, 1, 7, "добавление столбца logo в таблицу profile"},
    {velmora::db::addExciseColumn, 1, 8, "добавление столбца excise в таблицу goods"},
    {velmora::db::addCountryColumn, 1, 9, "добавление столбца country в таблицу goods"},
    {velmora::db::addUnitIdColumn, 1, 9, "добавление столбца unit_id в таблицу goods"},
    {velmora::db::addOismTable, 1, 10, "создание таблицы oism"},
    {velmora::db::addOkpTable, 1, 10, "создание таблицы okp"},
};

using velmora::db::StartupMessage;
using velmora::db::StartupPrompt;

QString title()
{
    return QString::fromUtf8(velmora::db::VersionTitle);
}

// A critical message under the version check's title.
StartupMessage critical(const QString& text)
{
    return {StartupMessage::Level::Critical, title(), text};
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// True when no table of "local" holds a row: a file made by this start, or left by a first
// start whose question was declined. Nothing in it is worth keeping.
bool holdsNothing()
{
    QSqlDatabase db = velmora::db::localDatabase();
    QSqlQuery tables(db);
    if (!tables.exec(QStringLiteral("select name from sqlite_master where type = 'table'")))
        return false;
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    if (tables.lastError().isValid())
        return false;
    for (const QString& name : qAsConst(names)) {
        QSqlQuery rows(db);
        // The names come from the file: quoted as identifiers.
        const QString quoted = QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\""));
        if (!rows.exec(QStringLiteral("select 1 from \"%1\" limit 1").arg(quoted)) || rows.next())
            return false;
    }
    return true;
}

// Frees the name for a new file, together with any journal of the old one (a journal left
// beside a new file would be played back into it). A file that holds something is moved into
// the backup folder under a name with the time, never deleted: it may still hold what the
// user cannot afford to lose. One that holds nothing is removed.
bool clearAway(const QString& appName, const QString& path, bool keep)
{
    QString target;
    if (keep) {
        const QString folder = backupDir(appName);
        if (!velmora::db::makePrivatePath(folder))
            return false;
        const QString stamp = Clock::now().toString(QStringLiteral("yyyyMMddTHHmmss"));
        target = folder + QStringLiteral("/damaged_%1.db").arg(stamp);
        for (int n = 2; QFileInfo::exists(target); ++n)
            target = folder + QStringLiteral("/damaged_%1_%2.db").arg(stamp).arg(n);
    }
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        const QString file = path + QLatin1String(suffix);
        if (!QFileInfo::exists(file))
            continue;
        if (!(keep ? QFile::rename(file, target + QLatin1String(suffix)) : QFile::remove(file)))
            return false;
    }
    return true;
}

int recreate(const QString& appName, const QString& path, StartupPrompt& prompt)
{
    if (!prompt.ask({StartupMessage::Level::Warning, title(),
                     QStringLiteral("БД отсутствует или повреждена. Пересоздать БД?")}))
        return -1;
    const bool keep = !holdsNothing();
    velmora::db::close();
    if (!clearAway(appName, path, keep)) {
        prompt.tell({StartupMessage::Level::Plain, appName, QStringLiteral("Не могу удалить файл БД")});
        return -1;
    }
    if (const int rc = velmora::db::init(path)) {
        prompt.tell({StartupMessage::Level::Plain, appName, QStringLiteral("Ошибка инициализации БД %1").arg(rc)});
        return -1;
    }
    if (const int rc = velmora::db::setVersion(velmora::db::SchemaVersion)) {
        prompt.tell(critical(QStringLiteral("Не удалось записать версию %1 в новую БД %2 (код %3).")
                                 .arg(QString::number(velmora::db::SchemaVersion), shown(path), QString::number(rc))));
        return rc;
    }
    velmora::db::useLocal();
    return 0;
}

const char* const HeldAdvice =
    "БД не изменена. Закройте другие программы, работающие с БД, и запустите программу снова.";

// Another program holds the file: nothing is done with it, and the user learns why.
int heldElsewhere(const QString& path, const QString& what, int rc, StartupPrompt& prompt)
{
    prompt.tell(critical(QStringLiteral("БД %1 занята другой программой: %2 (код %3).\n%4")
                             .arg(shown(path), what, QString::number(rc), QString::fromUtf8(HeldAdvice))));
    return rc;
}

// Every way a conversion can fail ends in one critical message that says what failed and
// where the critical copy is; the result stays the failure's error type. The file is held by
// this program alone (holdLocalAlone) when this begins, and given back on every way out.
int convert(const QString& appName, const QString& path, unsigned int version, StartupPrompt& prompt)
{
    if (!prompt.ask({StartupMessage::Level::Question, title(),
                     QStringLiteral("Версия БД (%1) устарела. Конвертировать до %2?")
                         .arg(version)
                         .arg(velmora::db::SchemaVersion)})) {
        velmora::db::releaseLocal();
        return -1;
    }
    const QString from = QString::number(version);
    const QString to = QString::number(velmora::db::SchemaVersion);
    QString backupPath;
    if (const int rc = criticalBackup(appName, backupPath)) {
        velmora::db::releaseLocal();
        prompt.tell(critical(
            QStringLiteral("Не удалось создать резервную копию БД в папке %1 перед конвертацией из версии %2 в %3 "
                           "(код %4).\nБД не изменена.")
                .arg(shown(backupDir(appName)), from, to, QString::number(rc))));
        return rc;
    }
    int rc = 0;
    QString failed;
    for (const Step& step : Steps) {
        if (version >= step.from && version <= step.to && (rc = step.run()) != 0) {
            failed = step.what ? QString::fromUtf8(step.what) : QStringLiteral("шаг %1").arg(int(&step - Steps) + 1);
            break;
        }
    }
    // The version write is part of the conversion: a file that keeps its old number after
    // its tables changed would be converted again at the next start.
    if (rc == 0 && (rc = velmora::db::setVersion(velmora::db::SchemaVersion)) != 0)
        failed = QStringLiteral("запись версии БД %1").arg(to);
    if (rc == 0) {
        velmora::db::releaseLocal();
        velmora::db::useLocal();
        return 0;
    }
    // The failed step was this program's own, on a file no one else could touch meanwhile:
    // the copy taken before it is the file as it was. Closing gives the file back.
    velmora::db::close();
    QString text = QStringLiteral("Не удалось конвертировать БД из версии %1 в %2: ошибка на шаге «%3» (код %4).\n")
                       .arg(from, to, failed, QString::number(rc));
    if (velmora::db::replaceFile(backupPath, path))
        text += QStringLiteral("БД восстановлена из резервной копии %1.").arg(shown(backupPath));
    else
        text += QStringLiteral(
                    "Восстановить БД из резервной копии не удалось: файл %1 оставлен как есть.\nРезервная копия: %2")
                    .arg(shown(path), shown(backupPath));
    prompt.tell(critical(text));
    return rc;
}

// The version check on the opened file: recreate, refuse, take or convert it.
int prepare(const QString& appName, const QString& path, StartupPrompt& prompt)
{
    unsigned int version = 0;
    QSqlError error;
    // A file that another program holds alone (another instance converting it) cannot be
    // read: it is neither damaged nor missing.
    if (const int rc = velmora::db::readVersion(version, &error); rc != 0 && velmora::db::lockedOut(error))
        return heldElsewhere(path, QStringLiteral("прочитать её версию нельзя"), rc, prompt);
    if (version >= 1 && version < velmora::db::SchemaVersion) {
        // Converted only while no one else reads or writes it: a copy restored after a failed
        // step must not take the place of work another program did meanwhile.
        if (const int rc = velmora::db::holdLocalAlone(&error)) {
            const QString to = QString::number(velmora::db::SchemaVersion);
            if (velmora::db::lockedOut(error)) {
                return heldElsewhere(
                    path,
                    QStringLiteral("конвертировать её из версии %1 в %2 нельзя").arg(QString::number(version), to), rc,
                    prompt);
            }
            prompt.tell(
                critical(QStringLiteral("Не удалось получить монопольный доступ к БД %1 для конвертации из версии %2 "
                                        "в %3 (код %4).\nБД не изменена.")
                             .arg(shown(path), QString::number(version), to, QString::number(rc))));
            return rc;
        }
        // Another instance may have converted it before this one got it.
        velmora::db::readVersion(version);
        if (version >= 1 && version < velmora::db::SchemaVersion)
            return convert(appName, path, version, prompt);
        velmora::db::releaseLocal();
    }
    if (version == 0)
        return recreate(appName, path, prompt);
    if (version > velmora::db::SchemaVersion) {
        prompt.tell(critical(QStringLiteral("Несовместимая версия БД (%1, требуется %2 или меньше)")
                                 .arg(version)
                                 .arg(velmora::db::SchemaVersion)));
        return -1;
    }
    // The current version: older ones were converted above.
    velmora::db::useLocal();
    return 0;
}

} // namespace

QString databaseFilePath(const QString& appName)
{
    return QDir(AppIdentity::dataDir(appName)).absoluteFilePath(QStringLiteral("velmoraservice.db"));
}

int openDatabase(const QString& appName, velmora::db::StartupPrompt& prompt)
{
    VLOG_FUNC();
    BomManager::instance()->registerClasses();
    const QString path = databaseFilePath(appName);
    // A restore of the critical copy killed on its way leaves a hidden copy of the whole
    // database beside it; one that nobody writes any more goes.
    const QFileInfo file(path);
    removeUnheldFiles(file.absolutePath(), WholeFile::temporaryNames(QRegularExpression::escape(file.fileName())));
    velmora::db::init(path);
    const int result = prepare(appName, path, prompt);
    // The day's copies are of the file as the program goes to work with it: new or converted,
    // at the current version. A file about to be recreated or converted, or one the program
    // cannot use, gets none (a conversion has its critical copy).
    if (result == 0)
        rotateBackups(appName);
    return result;
}
