#include "database.h"

#include "core/logging.h"
#include "perobjects.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariant>

namespace velmora::db {

namespace {

const QString& localName()
{
    static const QString name = QStringLiteral("local");
    return name;
}

const QString& cloudName()
{
    static const QString name = QStringLiteral("cloud");
    return name;
}

struct Current {
    QString name;
    QSqlDatabase db;
};

Current& current()
{
    static Current c;
    return c;
}

// Opens a connection added before; 0 or the error type.
int openConnection(QSqlDatabase& db)
{
    if (db.open())
        return 0;
    VLOG_DEBUG(QStringLiteral("%1: %2").arg(db.connectionName(), db.lastError().text()));
    return failureType(db.lastError(), db);
}

int createTables(QSqlDatabase& db, const char* const* statements, int count)
{
    for (int i = 0; i < count; ++i) {
        QSqlQuery query(db);
        if (!query.exec(QString::fromLatin1(statements[i]))) {
            VLOG_DEBUG(QStringLiteral("%1: %2").arg(db.connectionName(), query.lastError().text()));
            return failureType(query.lastError(), db);
        }
    }
    return 0;
}

QSqlDatabase opened(const QString& name)
{
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (db.isValid() && !db.isOpen())
        db.open();
    return db;
}

// Prepares text on the current connection, binds values by position and runs it.
int runOnCurrent(const QString& text, const QVariantList& values)
{
    QSqlDatabase db = database();
    QSqlQuery query(db);
    bool ok = query.prepare(text);
    if (ok) {
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values.at(i));
        ok = query.exec();
    }
    if (ok)
        return 0;
    VLOG_DEBUG(QStringLiteral("%1: %2").arg(text, query.lastError().text()));
    return failureType(query.lastError(), db);
}

} // namespace

QString localConnectionName()
{
    return localName();
}

QString cloudConnectionName()
{
    return cloudName();
}

int failureType(const QSqlError& error, const QSqlDatabase& db)
{
    if (error.type() != QSqlError::NoError)
        return int(error.type());
    return db.isOpen() ? int(QSqlError::UnknownError) : int(QSqlError::ConnectionError);
}

namespace {

// The primary result code of SQLite behind a failed statement, -1 when there is none: the
// driver gives SQLite's code as its native one, and extended codes keep the primary code in
// the low byte.
int primaryResult(const QSqlError& error)
{
    if (error.type() == QSqlError::NoError)
        return -1;
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? code & 0xff : -1;
}

} // namespace

bool lockedOut(const QSqlError& error)
{
    // 5 busy: another connection holds a lock; 6 locked: a table is in use.
    const int code = primaryResult(error);
    return code == 5 || code == 6;
}

bool constraintFailed(const QSqlError& error)
{
    return primaryResult(error) == 19;
}

int holdLocalAlone(QSqlError* error)
{
    VLOG_FUNC();
    QSqlDatabase db = localDatabase();
    // In exclusive locking mode the connection keeps every lock it takes until it leaves
    // that mode; an exclusive transaction takes the strongest lock at once, and ending it
    // keeps the lock. Another connection then gets "database is locked" for everything,
    // reading included, and holds nothing itself that a conversion could tread on.
    bool begun = false;
    for (const char* text : {"PRAGMA locking_mode = EXCLUSIVE", "BEGIN EXCLUSIVE", "COMMIT"}) {
        QSqlQuery query(db);
        if (query.exec(QLatin1String(text))) {
            begun = begun || qstrcmp(text, "BEGIN EXCLUSIVE") == 0;
            continue;
        }
        const QSqlError failed = query.lastError();
        VLOG_DEBUG(QStringLiteral("%1: %2").arg(QLatin1String(text), failed.text()));
        if (error)
            *error = failed;
        query.finish();
        if (begun)
            QSqlQuery(db).exec(QStringLiteral("ROLLBACK"));
        // A lock taken on the way (the shared one of a refused exclusive transaction) would
        // otherwise stay and keep the other program from finishing its own transaction.
        releaseLocal();
        return failureType(failed, db);
    }
    return 0;
}

void releaseLocal()
{
    VLOG_FUNC();
    QSqlDatabase db = localDatabase();
    {
        QSqlQuery normal(db);
        if (!normal.exec(QStringLiteral("PRAGMA locking_mode = NORMAL")))
            VLOG_DEBUG(normal.lastError().text());
    }
    // Back in normal mode the connection lets its locks go at its next access to the file.
    QSqlQuery touch(db);
    if (!touch.exec(QStringLiteral("select count(*) from sqlite_master")))
        VLOG_DEBUG(touch.lastError().text());
}

bool makePrivatePath(const QString& dir)
{
    const QString path = QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
    // Create from the deepest existing folder down; every folder made here is private.
    QStringList missing;
    QString cursor = path;
    while (!QFileInfo::exists(cursor)) {
        missing.prepend(cursor);
        const QString parent = QFileInfo(cursor).path();
        if (parent == cursor)
            break;
        cursor = parent;
    }
    const QFileDevice::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    for (const QString& folder : qAsConst(missing)) {
        if (!QDir().mkdir(folder) && !QFileInfo(folder).isDir())
            return false;
        QFile::setPermissions(folder, owner);
    }
    if (!QFileInfo(path).isDir())
        return false;
    // The folder itself may have been made by someone else first (the log opens before the
    // store): it holds the store and its copies, so it is narrowed too.
    const QFileDevice::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    if (QFile::permissions(path) & others)
        QFile::setPermissions(path, owner);
    return true;
}

int init(const QString& path)
{
    VLOG_FUNC();
    makePrivatePath(QFileInfo(path).absolutePath());

    QSqlDatabase local = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), localName());
    local.setDatabaseName(path);
    if (const int rc = openConnection(local))
        return rc;
    // Without foreign keys the cascades would silently not happen: the rest is still
    // created, and the failure is reported unless a later one is.
    int pragmaResult = 0;
    {
        QSqlQuery pragma(local);
        if (!pragma.exec(QStringLiteral("PRAGMA foreign_keys = ON"))) {
            VLOG_DEBUG(pragma.lastError().text());
            pragmaResult = failureType(pragma.lastError(), local);
        }
    }
    if (const int rc = createTables(local, schema::LocalTables, int(std::size(schema::LocalTables))))
        return rc;

    QSqlDatabase cloud = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), cloudName());
    cloud.setDatabaseName(QStringLiteral(":memory:"));
    if (const int rc = openConnection(cloud))
        return rc;
    if (const int rc = createTables(cloud, schema::CloudTables, int(std::size(schema::CloudTables))))
        return rc;
    return pragmaResult;
}

void close()
{
    VLOG_FUNC();
    // The current handle would keep a removed connection's driver alive; it is dropped and
    // reads as invalid until useLocal() or useCloud() is called after a new init().
    current().db = QSqlDatabase();
    for (const QString& name : {localName(), cloudName()}) {
        perobjects::releaseStatements(name);
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

void useLocal()
{
    current().name = localName();
    current().db = opened(localName());
}

void useCloud()
{
    current().name = cloudName();
    current().db = opened(cloudName());
}

QSqlDatabase database()
{
    return current().db;
}

QSqlDatabase localDatabase()
{
    return opened(localName());
}

QString connectionName()
{
    return current().name;
}

int deleteGoodsByDevice(qint64 devId)
{
    VLOG_FUNC();
    return runOnCurrent(QStringLiteral("delete from goods where dev_id=:dev_id"), {devId});
}

int countGoodsByBarcodeAndDevice(const QString& barcode, qint64 devId)
{
    QSqlQuery query(database());
    if (!query.prepare(QStringLiteral("select count(*) from goods where barcode=:barcode and dev_id=:dev_id")))
        return 0;
    query.bindValue(QStringLiteral(":barcode"), barcode);
    query.bindValue(QStringLiteral(":dev_id"), devId);
    if (!query.exec() || !query.next()) {
        VLOG_DEBUG(query.lastError().text());
        return 0;
    }
    return query.value(0).toInt();
}

int deleteAgents()
{
    VLOG_FUNC();
    return runOnCurrent(QStringLiteral("delete from agents"), {});
}

int deleteClients()
{
    VLOG_FUNC();
    return runOnCurrent(QStringLiteral("delete from clients"), {});
}

int deleteAgent(qint64 id)
{
    VLOG_FUNC();
    return runOnCurrent(QStringLiteral("delete from agents where id=:id"), {id});
}

int deleteClient(qint64 id)
{
    VLOG_FUNC();
    return runOnCurrent(QStringLiteral("delete from clients where id=:id"), {id});
}

} // namespace velmora::db
