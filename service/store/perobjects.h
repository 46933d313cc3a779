#pragma once

#include "bommanager.h"
#include "percollection.h"
#include "perobject.h"
#include "perstoredprocedure.h"

#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QVector>

class QObject;
struct KeptStatement;

// Statement texts built from a class's mappings, and the query objects that run the
// statements of one record, collection or procedure. Values are always bound; only the
// registered table and column names enter the texts.
namespace perobjects {

// The table name of the first mapping that has one; null for an empty list.
QString tableName(const MappingList& list);
// The mappings whose column flags share a bit with mask, in their order.
MappingList filterByFlags(const MappingList& list, int mask);
// "a,b,c"
QString columnList(const MappingList& list);
// ":a, :b, :c"
QString placeholderList(const MappingList& list);
// "(a,b,c) values (:a, :b, :c)"
QString insertClause(const MappingList& list);
// "a = :a, b = :b" over the mappings that are not keys
QString setClause(const MappingList& list);
// "where a = :a and b = :b"; empty text for an empty list
QString whereClause(const MappingList& list);

QString selectText(const MappingList& all);
QString insertText(const MappingList& all);
QString updateText(const MappingList& all);
QString deleteText(const MappingList& all);
QString primaryKeysText(const MappingList& itemMappings, const MappingList& links);
QString executeText(const MappingList& all);
QString selectFromText(const MappingList& all);

// Delete becomes Deleted, every other state Synced.
void markSynced(PerObject* object);
void markExecuted(PerStoredProcedure* procedure);

// Drops the prepared statements kept for a connection; called before it is closed.
void releaseStatements(const QString& connection);

} // namespace perobjects

// A statement text with its hash, worked out once for the texts that run over and over.
struct StatementText {
    QString text;
    uint hash = 0;

    StatementText() = default;
    explicit StatementText(const QString& statement) : text(statement), hash(qHash(statement)) {}
    bool operator==(const StatementText& other) const { return hash == other.hash && text == other.text; }
};

inline uint qHash(const StatementText& statement, uint = 0)
{
    return statement.hash;
}

// Runs one statement on a named connection (opened when needed). Prepared statements are
// kept per connection and text and reused: a record class runs the same few texts over and
// over, and preparing costs more than running.
class BomQuery
{
public:
    explicit BomQuery(const QString& connection);
    virtual ~BomQuery();
    BomQuery(const BomQuery&) = delete;
    BomQuery& operator=(const BomQuery&) = delete;

protected:
    // Prepares text (or takes the kept statement); false with lastError set on failure.
    bool prepare(const StatementText& statement);
    bool prepare(const QString& text) { return prepare(StatementText(text)); }
    bool exec();
    QSqlQuery& query() { return *m_query; }
    const QString& connection() const;
    QSqlError lastError() const;
    // Logs the error at debug severity and returns it.
    QSqlError fail();

    // Binds ":column" of every mapping to the object's property of the mapping.
    void bindValues(const QObject* object, const MappingList& list);
    // Sets the object's property of every mapping from the current row's column (found by a
    // name comparison that ignores letter case).
    void readValues(QObject* object, const MappingList& list);

private:
    // Hands the statement back (finished) to the store, or frees one used once.
    void release();

    const QString m_connection;
    QSqlQuery* m_query = nullptr;
    KeptStatement* m_kept = nullptr; // null for a statement used once
    LastSqlError m_prepareError;
};

namespace perobjects {

struct Field;

class QueryObject : public BomQuery
{
public:
    using BomQuery::BomQuery;
    bool selectRow(PerObject* object);
    bool insertRow(PerObject* object);
    bool updateRow(PerObject* object);
    bool deleteRow(PerObject* object);

private:
    bool run(PerObject* object, const StatementText& statement, const QVector<Field>& bound);
    bool findRow(PerObject* object, const StatementText& selectText, const QVector<Field>& keyFields);
    bool changeRow(PerObject* object, const StatementText& statement, const QVector<Field>& bound, bool sync = true);
};

class QueryCollection : protected BomQuery
{
public:
    using BomQuery::BomQuery;
    bool readPrimaryKeys(PerCollection* collection);
    bool select(PerCollection* collection);
    bool setForeignKeys(PerCollection* collection);
    bool save(PerCollection* collection);
};

class QueryProcedure : public BomQuery
{
public:
    using BomQuery::BomQuery;
    bool execute(PerStoredProcedure* procedure);
    bool selectFrom(PerStoredProcedure* procedure);
};

} // namespace perobjects
