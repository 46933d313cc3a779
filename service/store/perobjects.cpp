#include "perobjects.h"

#include "core/logging.h"
#include "database.h"
#include "percollection.h"
#include "perobject.h"
#include "perstoredprocedure.h"

#include <QHash>
#include <QMetaProperty>
#include <QPointer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlRecord>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace perobjects {

QString tableName(const MappingList& list)
{
    for (const Mapping& m : list) {
        if (m.column && m.column->table && !m.column->table->name.isEmpty())
            return QString::fromLatin1(m.column->table->name);
    }
    return QString();
}

MappingList filterByFlags(const MappingList& list, int mask)
{
    MappingList out;
    for (const Mapping& m : list) {
        if (m.column->flags & mask)
            out.append(m);
    }
    return out;
}

namespace {

QStringList columnNames(const MappingList& list, const QString& prefix = QString())
{
    QStringList names;
    names.reserve(list.size());
    for (const Mapping& m : list)
        names.append(prefix + QString::fromLatin1(m.column->name));
    return names;
}

QStringList assignments(const MappingList& list)
{
    QStringList parts;
    for (const Mapping& m : list)
        parts.append(QStringLiteral("%1 = :%1").arg(QString::fromLatin1(m.column->name)));
    return parts;
}

} // namespace

QString columnList(const MappingList& list)
{
    return columnNames(list).join(QLatin1Char(','));
}

QString placeholderList(const MappingList& list)
{
    return columnNames(list, QStringLiteral(":")).join(QStringLiteral(", "));
}

QString insertClause(const MappingList& list)
{
    const QStringList names = columnNames(list);
    return QStringLiteral("(%1) values (:%2)").arg(names.join(QLatin1Char(',')), names.join(QStringLiteral(", :")));
}

QString setClause(const MappingList& list)
{
    MappingList plain;
    for (const Mapping& m : list) {
        if (!(m.column->flags & BomManager::KeyFlag))
            plain.append(m);
    }
    return assignments(plain).join(QStringLiteral(", "));
}

QString whereClause(const MappingList& list)
{
    if (list.isEmpty())
        return QString();
    return QStringLiteral("where ") + assignments(list).join(QStringLiteral(" and "));
}

QString selectText(const MappingList& all)
{
    return QStringLiteral("select * from %1 %2")
        .arg(tableName(all), whereClause(filterByFlags(all, BomManager::KeyFlag)));
}

QString insertText(const MappingList& all)
{
    return QStringLiteral("insert into %1 %2").arg(tableName(all), insertClause(all));
}

QString updateText(const MappingList& all)
{
    return QStringLiteral("update %1 set %2 %3")
        .arg(tableName(all), setClause(all), whereClause(filterByFlags(all, BomManager::KeyFlag)));
}

QString deleteText(const MappingList& all)
{
    return QStringLiteral("delete from %1 %2")
        .arg(tableName(all), whereClause(filterByFlags(all, BomManager::KeyFlag)));
}

QString primaryKeysText(const MappingList& itemMappings, const MappingList& links)
{
    return QStringLiteral("select %1 from %2 %3")
        .arg(columnList(filterByFlags(itemMappings, BomManager::KeyFlag)), tableName(itemMappings), whereClause(links));
}

namespace {

MappingList inputsOf(const MappingList& all)
{
    MappingList inputs = filterByFlags(all, BomManager::InParamFlag);
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const Mapping& a, const Mapping& b) { return a.column->order < b.column->order; });
    return inputs;
}

} // namespace

QString executeText(const MappingList& all)
{
    return QStringLiteral("execute procedure %1(%2)").arg(tableName(all), placeholderList(inputsOf(all)));
}

QString selectFromText(const MappingList& all)
{
    return QStringLiteral("select * from %1(%2) %3")
        .arg(tableName(all), placeholderList(inputsOf(all)), whereClause(filterByFlags(all, BomManager::KeyFlag)));
}

void markSynced(PerObject* object)
{
    object->state = object->state == PerObject::Delete ? PerObject::Deleted : PerObject::Synced;
}

void markExecuted(PerStoredProcedure* procedure)
{
    procedure->executed = true;
}

// One mapping resolved against a record class: the placeholder it binds and the property
// it reads and writes.
struct Field {
    QString placeholder;
    QString column;
    QMetaProperty property; // invalid when the class has no such property
};

namespace {

// What the statements of one record class need, derived once from the registry.
struct ClassPlan {
    MappingList all;
    QVector<Field> allFields;
    QVector<Field> keyFields;
    StatementText selectText;
    StatementText insertText;
    StatementText deleteText;
};

QVector<Field> fieldsOf(const MappingList& list, const QMetaObject* meta)
{
    QVector<Field> fields;
    fields.reserve(list.size());
    for (const Mapping& m : list) {
        Field f;
        f.column = QString::fromLatin1(m.column->name);
        f.placeholder = QLatin1Char(':') + f.column;
        const int index = meta->indexOfProperty(m.property->name.constData());
        if (index >= 0)
            f.property = meta->property(index);
        fields.append(f);
    }
    return fields;
}

// Plans are kept per meta-object (the class name is what the registry knows; the
// meta-object resolves the properties) and dropped when the registry grows.
const ClassPlan& planFor(const QObject* object)
{
    static QHash<const QMetaObject*, ClassPlan> plans;
    static quint64 generation = ~quint64(0);
    BomManager* manager = BomManager::instance();
    if (generation != manager->generation()) {
        plans.clear();
        generation = manager->generation();
    }
    const QMetaObject* meta = object->metaObject();
    auto it = plans.find(meta);
    if (it == plans.end()) {
        ClassPlan plan;
        plan.all = manager->mappingsForClass(meta->className());
        plan.allFields = fieldsOf(plan.all, meta);
        plan.keyFields = fieldsOf(filterByFlags(plan.all, BomManager::KeyFlag), meta);
        plan.selectText = StatementText(perobjects::selectText(plan.all));
        plan.insertText = StatementText(perobjects::insertText(plan.all));
        plan.deleteText = StatementText(perobjects::deleteText(plan.all));
        it = plans.insert(meta, plan);
    }
    return *it;
}

// By name: Qt's positional binding formats a name for every value it binds.
void bindFields(QSqlQuery& query, const QObject* object, const QVector<Field>& fields)
{
    for (const Field& f : fields)
        query.bindValue(f.placeholder, f.property.isValid() ? f.property.read(object) : QVariant(), QSql::In);
}

void readFields(QSqlQuery& query, QObject* object, const QVector<Field>& fields)
{
    const QSqlRecord record = query.record();
    for (const Field& f : fields) {
        const int index = record.indexOf(f.column);
        if (f.property.isValid())
            f.property.write(object, index >= 0 ? query.value(index) : QVariant());
    }
}

} // namespace

} // namespace perobjects

// A prepared statement kept for reuse, with the driver it was prepared on: a connection
// removed and added again under the same name gets statements of its own.
struct KeptStatement {
    QSqlQuery query;
    QPointer<QSqlDriver> driver;
    bool busy = false;
    bool released = false; // dropped from the store while in use
};

namespace {

struct StatementStore {
    QHash<QString, QHash<StatementText, KeptStatement*>> byConnection;
};

// Never destroyed: statements kept at exit belong to connections that close with the
// process, in whatever order the statics go.
StatementStore& statements()
{
    static StatementStore* store = new StatementStore;
    return *store;
}

} // namespace

void perobjects::releaseStatements(const QString& connection)
{
    auto it = statements().byConnection.find(connection);
    if (it == statements().byConnection.end())
        return;
    for (KeptStatement* kept : qAsConst(*it)) {
        if (kept->busy)
            kept->released = true; // its query object frees it
        else
            delete kept;
    }
    statements().byConnection.erase(it);
}

BomQuery::BomQuery(const QString& connection) : m_connection(connection) {}

const QString& BomQuery::connection() const
{
    return m_connection;
}

BomQuery::~BomQuery()
{
    release();
}

void BomQuery::release()
{
    if (!m_query)
        return;
    // A statement that ran to its end holds nothing; one that returned rows is reset, so
    // that no read stays open on the connection.
    if (m_query->isSelect())
        m_query->finish();
    if (m_kept) {
        m_kept->busy = false;
        if (m_kept->released)
            delete m_kept;
    } else {
        delete m_query;
    }
    m_query = nullptr;
    m_kept = nullptr;
}

bool BomQuery::prepare(const StatementText& statement)
{
    release();
    const QString& text = statement.text;
    QSqlDatabase db = QSqlDatabase::database(m_connection, true);
    KeptStatement*& slot = statements().byConnection[m_connection][statement];
    if (slot && !slot->busy && slot->driver && slot->driver == db.driver() && db.isOpen()) {
        slot->busy = true;
        m_kept = slot;
        m_query = &slot->query;
        return true;
    }
    auto fresh = std::make_unique<KeptStatement>();
    fresh->query = QSqlQuery(db);
    fresh->query.setForwardOnly(true);
    fresh->driver = db.driver();
    if (!fresh->query.prepare(text)) {
        const QSqlError error = fresh->query.lastError();
        m_prepareError.set(QSqlError(error.driverText(), error.databaseText(),
                                     QSqlError::ErrorType(velmora::db::failureType(error, db)),
                                     error.nativeErrorCode()));
        if (!slot)
            statements().byConnection[m_connection].remove(statement);
        return false;
    }
    fresh->busy = true;
    if (slot && slot->busy) {
        // The same text is running further up; this one is used once.
        m_query = new QSqlQuery(fresh->query);
        return true;
    }
    delete slot;
    slot = fresh.release();
    m_kept = slot;
    m_query = &slot->query;
    return true;
}

bool BomQuery::exec()
{
    return m_query && m_query->exec();
}

QSqlError BomQuery::lastError() const
{
    if (!m_query)
        return m_prepareError.get();
    const QSqlError error = m_query->lastError();
    if (error.type() != QSqlError::NoError)
        return error;
    // A failed step that left no error text still is a failure.
    return QSqlError(QString(), QStringLiteral("statement failed"), QSqlError::UnknownError);
}

QSqlError BomQuery::fail()
{
    const QSqlError error = lastError();
    VLOG_DEBUG(error.text());
    if (m_query)
        m_query->finish();
    return error;
}

void BomQuery::bindValues(const QObject* object, const MappingList& list)
{
    for (const Mapping& m : list) {
        m_query->bindValue(QLatin1Char(':') + QLatin1String(m.column->name),
                           object->property(m.property->name.constData()), QSql::In);
    }
}

void BomQuery::readValues(QObject* object, const MappingList& list)
{
    const QSqlRecord record = m_query->record();
    for (const Mapping& m : list) {
        const int index = record.indexOf(QLatin1String(m.column->name));
        object->setProperty(m.property->name.constData(), index >= 0 ? m_query->value(index) : QVariant());
    }
}

namespace {

// A savepoint on a connection: a transaction of its own, or a part of the one the caller
// holds. Rolled back unless released.
class Savepoint
{
public:
    explicit Savepoint(const QString& connection) : db(QSqlDatabase::database(connection, true))
    {
        open = run("savepoint perobject_update");
    }
    ~Savepoint()
    {
        if (open)
            rollback();
    }
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;

    bool isOpen() const { return open; }
    QSqlError error() const { return failure; }

    // Keeps what was written since; false (the savepoint still open) when that fails.
    bool release()
    {
        if (!run("release savepoint perobject_update"))
            return false;
        open = false;
        return true;
    }

private:
    void rollback()
    {
        run("rollback to savepoint perobject_update");
        run("release savepoint perobject_update");
        open = false;
    }

    bool run(const char* text)
    {
        QSqlQuery query(db);
        if (query.exec(QLatin1String(text)))
            return true;
        const QSqlError error = query.lastError();
        failure = QSqlError(error.driverText(), error.databaseText(),
                            QSqlError::ErrorType(velmora::db::failureType(error, db)), error.nativeErrorCode());
        return false;
    }

    QSqlDatabase db;
    bool open = false;
    QSqlError failure;
};

} // namespace

namespace perobjects {

bool QueryObject::run(PerObject* object, const StatementText& statement, const QVector<Field>& bound)
{
    if (!prepare(statement)) {
        object->setLastError(fail());
        return false;
    }
    bindFields(query(), object, bound);
    if (!exec()) {
        object->setLastError(fail());
        return false;
    }
    return true;
}

// Reads the record's row (by its keys) as the current row of the query; false when there
// is none or a step failed, lastError telling which.
bool QueryObject::findRow(PerObject* object, const StatementText& selectText, const QVector<Field>& keyFields)
{
    if (!run(object, selectText, keyFields))
        return false;
    if (!query().next()) {
        // No row is no error; a step that failed is.
        const QSqlError error = query().lastError();
        if (error.isValid())
            VLOG_DEBUG(error.text());
        object->setLastError(error);
        return false;
    }
    return true;
}

bool QueryObject::selectRow(PerObject* object)
{
    const ClassPlan& plan = planFor(object);
    if (!findRow(object, plan.selectText, plan.keyFields))
        return false;
    readFields(query(), object, plan.allFields);
    object->clearChanged();
    markSynced(object);
    object->clearLastError();
    return true;
}

bool QueryObject::insertRow(PerObject* object)
{
    const ClassPlan& plan = planFor(object);
    VLOG_DEBUG(plan.insertText.text);
    if (!run(object, plan.insertText, plan.allFields))
        return false;
    // A null key was numbered by the database: the record learns its row.
    if (plan.keyFields.size() == 1) {
        const QMetaProperty& key = plan.keyFields.first().property;
        if (key.isValid() && key.read(object).isNull()) {
            const QVariant id = query().lastInsertId();
            if (id.isValid())
                key.write(object, id);
        }
    }
    object->clearChanged();
    markSynced(object);
    object->clearLastError();
    return true;
}

// An update or delete that found no row to change has not stored the record. sync moves
// the record's state on success.
bool QueryObject::changeRow(PerObject* object, const StatementText& statement, const QVector<Field>& bound, bool sync)
{
    if (!run(object, statement, bound))
        return false;
    object->clearLastError();
    if (query().numRowsAffected() <= 0)
        return false;
    if (sync)
        markSynced(object);
    return true;
}

// An update writes the values set since the record last matched its row, and nothing
// else: a record kept across user actions (a window's profile or device row) holds stale
// copies of the columns other windows store meanwhile, and writing those back would undo
// their saves. Inside one savepoint the row is read again and the set values written; the
// record then takes the row's other values, so that it matches the row once more.
bool QueryObject::updateRow(PerObject* object)
{
    const ClassPlan& plan = planFor(object);
    Savepoint savepoint(connection());
    if (!savepoint.isOpen()) {
        VLOG_DEBUG(savepoint.error().text());
        object->setLastError(savepoint.error());
        return false;
    }
    if (!findRow(object, plan.selectText, plan.keyFields))
        return false;
    QVector<QVariant> stored(plan.allFields.size());
    const QSqlRecord row = query().record();
    MappingList written;
    QVector<Field> bound;
    for (int i = 0; i < plan.allFields.size(); ++i) {
        const Field& f = plan.allFields.at(i);
        const int index = row.indexOf(f.column);
        stored[i] = index >= 0 ? query().value(index) : QVariant();
        const bool key = plan.all.at(i).column->flags & BomManager::KeyFlag;
        if (key || (f.property.isValid() && object->isChanged(f.property.propertyIndex()))) {
            written.append(plan.all.at(i));
            bound.append(f);
        }
    }
    query().finish();
    if (written.size() > plan.keyFields.size() && !changeRow(object, StatementText(updateText(written)), bound, false))
        return false;
    if (!savepoint.release()) {
        VLOG_DEBUG(savepoint.error().text());
        object->setLastError(savepoint.error());
        return false;
    }
    for (int i = 0; i < plan.allFields.size(); ++i) {
        const Field& f = plan.allFields.at(i);
        if (f.property.isValid() && !(plan.all.at(i).column->flags & BomManager::KeyFlag)
            && !object->isChanged(f.property.propertyIndex()))
            f.property.write(object, stored.at(i));
    }
    object->clearChanged();
    markSynced(object);
    object->clearLastError();
    return true;
}

bool QueryObject::deleteRow(PerObject* object)
{
    const ClassPlan& plan = planFor(object);
    return changeRow(object, plan.deleteText, plan.keyFields);
}

namespace {

// The item class's mappings and the links from its table to the owner's class; false when
// the collection has no registered item class.
bool itemMappings(const PerCollection* collection, MappingList& all, MappingList& links)
{
    BomManager* manager = BomManager::instance();
    const QByteArray itemClass = manager->itemClass(collection->metaObject()->className());
    if (itemClass.isEmpty())
        return false;
    all = manager->mappingsForClass(itemClass.constData());
    if (collection->owner) {
        links = manager->foreignsForTable(tableName(all),
                                          QString::fromLatin1(collection->owner->metaObject()->className()));
        VLOG_DEBUG(QStringLiteral("links: %1").arg(links.size()));
    }
    return true;
}

// Runs op on every item, also after one failed; true when every item ends Synced. The
// first database error of an item becomes the collection's.
bool eachItem(PerCollection* collection, bool (PerObject::*op)())
{
    bool result = true;
    const QList<QSharedPointer<PerObject>> items = collection->items;
    for (const QSharedPointer<PerObject>& item : items) {
        (item.data()->*op)();
        if (item->state != PerObject::Synced) {
            if (result && item->lastError().isValid())
                collection->setLastError(item->lastError());
            result = false;
        }
    }
    collection->state = result;
    return result;
}

} // namespace

bool QueryCollection::readPrimaryKeys(PerCollection* collection)
{
    MappingList all;
    MappingList links;
    if (!itemMappings(collection, all, links))
        return false;
    const MappingList keys = filterByFlags(all, BomManager::KeyFlag);
    const QString text = primaryKeysText(all, links);
    VLOG_DEBUG(text);
    if (!prepare(text)) {
        collection->setLastError(fail());
        return false;
    }
    for (const Mapping& link : qAsConst(links)) {
        query().bindValue(QLatin1Char(':') + QLatin1String(link.column->name),
                          collection->owner->property(link.property->name.constData()), QSql::In);
    }
    if (!exec()) {
        collection->setLastError(fail());
        return false;
    }
    const int before = collection->items.size();
    while (query().next()) {
        const QSharedPointer<PerObject> item = collection->newItem();
        if (item)
            readValues(item.data(), keys);
    }
    if (query().lastError().isValid()) {
        // The rows stopped on an error: the keys read so far are not the table's.
        collection->items.erase(collection->items.begin() + before, collection->items.end());
        collection->setLastError(fail());
        return false;
    }
    return true;
}

bool QueryCollection::select(PerCollection* collection)
{
    collection->clearLastError();
    if (!readPrimaryKeys(collection))
        return false;
    return eachItem(collection, &PerObject::select);
}

bool QueryCollection::setForeignKeys(PerCollection* collection)
{
    MappingList all;
    MappingList links;
    if (!itemMappings(collection, all, links))
        return false;
    if (links.isEmpty())
        return true;
    const MappingList foreignColumns = filterByFlags(all, BomManager::ForeignFlag);
    for (const QSharedPointer<PerObject>& item : qAsConst(collection->items)) {
        if (!item || item->state != PerObject::Insert)
            continue;
        for (const Mapping& link : links) {
            for (const Mapping& column : foreignColumns) {
                // The same registry entry, not merely the same name.
                if (column.column == link.column) {
                    item->setProperty(column.property->name.constData(),
                                      collection->owner->property(link.property->name.constData()));
                }
            }
        }
    }
    return true;
}

bool QueryCollection::save(PerCollection* collection)
{
    if (!setForeignKeys(collection))
        return false;
    collection->clearLastError();
    return eachItem(collection, &PerObject::save);
}

bool QueryProcedure::execute(PerStoredProcedure* procedure)
{
    const MappingList all = BomManager::instance()->mappingsForClass(procedure->metaObject()->className());
    const MappingList outputs = filterByFlags(all, BomManager::OutParamFlag);
    if (!prepare(executeText(all))) {
        procedure->setLastError(fail());
        return false;
    }
    bindValues(procedure, inputsOf(all));
    if (!exec()) {
        procedure->setLastError(fail());
        return false;
    }
    if (!outputs.isEmpty() && query().next())
        readValues(procedure, outputs);
    markExecuted(procedure);
    procedure->clearLastError();
    return true;
}

bool QueryProcedure::selectFrom(PerStoredProcedure* procedure)
{
    const MappingList all = BomManager::instance()->mappingsForClass(procedure->metaObject()->className());
    if (!prepare(selectFromText(all))) {
        procedure->setLastError(fail());
        return false;
    }
    bindValues(procedure, inputsOf(all));
    bindValues(procedure, filterByFlags(all, BomManager::KeyFlag));
    if (!exec()) {
        procedure->setLastError(fail());
        return false;
    }
    if (!query().next()) {
        procedure->setLastError(query().lastError());
        return false;
    }
    readValues(procedure, filterByFlags(all, BomManager::ColumnFlag));
    markExecuted(procedure);
    procedure->clearLastError();
    return true;
}

} // namespace perobjects
