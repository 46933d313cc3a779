#pragma once

#include "store/database.h"

#include <QDir>
#include <QDirIterator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest>

// A store on a fresh temporary file: both connections initialised, "local" current.
// Closed again when the object goes.
struct TempStore {
    QTemporaryDir dir;
    QString path;
    int initResult = -1;

    explicit TempStore(bool open = true) : path(dir.path() + QStringLiteral("/data/velmoraservice.db"))
    {
        if (open) {
            initResult = velmora::db::init(path);
            velmora::db::useLocal();
        }
    }
    ~TempStore() { velmora::db::close(); }
};

// Runs a statement on a connection; QtTest fails the calling test on an error.
inline bool execSql(const QSqlDatabase& db, const QString& text)
{
    QSqlQuery query(db);
    if (!query.exec(text)) {
        qWarning() << text << query.lastError().text();
        return false;
    }
    return true;
}

// Every row of a query, each as the list of its values.
inline QList<QVariantList> rowsOf(const QSqlDatabase& db, const QString& text)
{
    QList<QVariantList> rows;
    QSqlQuery query(db);
    if (!query.exec(text)) {
        qWarning() << text << query.lastError().text();
        return rows;
    }
    while (query.next()) {
        QVariantList row;
        for (int i = 0; i < query.record().count(); ++i)
            row.append(query.value(i));
        rows.append(row);
    }
    return rows;
}

inline QVariant scalar(const QSqlDatabase& db, const QString& text)
{
    const QList<QVariantList> rows = rowsOf(db, text);
    return rows.isEmpty() || rows.first().isEmpty() ? QVariant() : rows.first().first();
}

// Every file under a folder, hidden ones included, as sorted paths relative to it.
inline QStringList filesUnder(const QString& dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}
