/*
 * Keeps the registry of stored records and runs their statements. Registration finds or creates
 * MappedClass and MappedTable entries by name, and pairs a new property with a new column in each
 * Mapping. addForeign then links a registered foreign column to an owner property, and every
 * lookup scans these lists linearly. The select, save, execute and selectFrom calls hand the
 * object to a perobjects query helper built on the connection name. generateOID and emptyTable run
 * their own SQL and reclassify driver errors through failureType.
 */
#include "bommanager.h"

#include "core/logging.h"
#include "database.h"
#include "percollection.h"
#include "perobject.h"
#include "perobjects.h"
#include "perstoredprocedure.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

namespace {

// Searches linearly by name and appends a new entry on a miss; the raw pointer returned stays
// valid while the list holds the entry's shared pointer.
template <typename Entry>
Entry* findOrAdd(QList<QSharedPointer<Entry>>& list, const QByteArray& name)
{
    for (const QSharedPointer<Entry>& entry : qAsConst(list)) {
        if (entry->name == name)
            return entry.data();
    }
    QSharedPointer<Entry> entry(new Entry);
    entry->name = name;
    list.append(entry);
    return entry.data();
}

} // namespace

// A function-local static, built on the first call: one instance per process.
BomManager* BomManager::instance()
{
    static BomManager manager;
    return &manager;
}

// Each call adds one property and one column, even when the same pair was registered before; order
// is stored on the column and not read here.
void BomManager::addMapping(const char* className, const char* table, const char* property, const char* column,
                            int flags, int order)
{
    MappedClass* cls = findOrAdd(classes, QByteArray(className));
    MappedTable* tab = findOrAdd(tables, QByteArray(table));

    QSharedPointer<MappedProperty> prop(new MappedProperty);
    prop->cls = cls;
    prop->name = property;
    cls->properties.append(prop);

    QSharedPointer<MappedColumn> col(new MappedColumn);
    col->table = tab;
    col->name = column;
    col->flags = flags;
    col->order = order;
    tab->columns.append(col);

    mappings.append(Mapping{col, prop});
    ++m_generation;
}

void BomManager::addCollection(const char* collectionClass, const char* itemClass)
{
    // insert replaces an item class registered earlier for the same collection name.
    collections.insert(QByteArray(collectionClass), QByteArray(itemClass));
    ++m_generation;
}

void BomManager::addForeign(const char* table, const char* column, const char* ownerClass, const char* ownerProperty)
{
    QSharedPointer<MappedProperty> prop;
    // Takes the first owner mapping found, so when a pair is registered twice the earliest one
    // wins.
    for (const Mapping& m : qAsConst(mappings)) {
        if (m.property->cls->name == ownerClass && m.property->name == ownerProperty) {
            prop = m.property;
            break;
        }
    }
    QSharedPointer<MappedColumn> col;
    // The column must carry ForeignFlag; for example, device.org_id is registered with F, so the
    // device-to-org link finds it.
    for (const Mapping& m : qAsConst(mappings)) {
        if (m.column->table->name == table && m.column->name == column && (m.column->flags & ForeignFlag)) {
            col = m.column;
            break;
        }
    }
    // A link with a missing end would bind nothing or the wrong value: it is not made.
    if (!prop || !col) {
        VLOG_DEBUG(QStringLiteral("no mapping for the link %1.%2 -> %3.%4")
                       .arg(QLatin1String(table), QLatin1String(column), QLatin1String(ownerClass),
                            QLatin1String(ownerProperty)));
        return;
    }
    foreigns.append(Mapping{col, prop});
    ++m_generation;
}

// Compares QByteArray names with the C string, so the name must equal moc's class name exactly.
MappingList BomManager::mappingsForClass(const char* className) const
{
    MappingList out;
    for (const Mapping& m : mappings) {
        if (m.property->cls->name == className)
            out.append(m);
    }
    return out;
}

QByteArray BomManager::itemClass(const char* collectionClass) const
{
    return collections.value(QByteArray(collectionClass));
}

// Logs every link it scans; the links it returns keep their registration order.
MappingList BomManager::foreignsForTable(const QString& table, const QString& ownerClass) const
{
    VLOG_DEBUG(QStringLiteral("search: %1 %2").arg(table, ownerClass));
    MappingList out;
    for (const Mapping& link : foreigns) {
        VLOG_DEBUG(QStringLiteral("link: %1.%2 -> %3.%4")
                       .arg(QLatin1String(link.column->table->name), QLatin1String(link.column->name),
                            QLatin1String(link.property->cls->name), QLatin1String(link.property->name)));
        if (QLatin1String(link.property->cls->name) == ownerClass && QLatin1String(link.column->table->name) == table)
            out.append(link);
    }
    return out;
}

// Only addMapping fills the table list, so a name counts here only if some class maps a column to
// it.
bool BomManager::isRegisteredTable(const QString& table) const
{
    for (const QSharedPointer<MappedTable>& t : tables) {
        if (QLatin1String(t->name) == table)
            return true;
    }
    return false;
}

bool BomManager::select(PerObject* object, const QString& connection)
{
    return perobjects::QueryObject(connection).selectRow(object);
}

// The object's state picks the statement; any other state runs nothing and returns false.
bool BomManager::save(PerObject* object, const QString& connection)
{
    perobjects::QueryObject query(connection);
    switch (object->state) {
    case PerObject::Insert:
        return query.insertRow(object);
    case PerObject::Update:
        return query.updateRow(object);
    case PerObject::Delete:
        return query.deleteRow(object);
    default:
        return false;
    }
}

bool BomManager::select(PerCollection* collection, const QString& connection)
{
    return perobjects::QueryCollection(connection).select(collection);
}

bool BomManager::save(PerCollection* collection, const QString& connection)
{
    return perobjects::QueryCollection(connection).save(collection);
}

bool BomManager::execute(PerStoredProcedure* procedure, const QString& connection)
{
    return perobjects::QueryProcedure(connection).execute(procedure);
}

bool BomManager::selectFrom(PerStoredProcedure* procedure, const QString& connection)
{
    return perobjects::QueryProcedure(connection).selectFrom(procedure);
}

namespace {

// Keeps the driver text, database text and native code, but replaces the type with failureType's
// classification of the error on this database.
QSqlError failed(const QSqlQuery& query, const QSqlDatabase& db)
{
    const QSqlError error = query.lastError();
    VLOG_DEBUG(error.text());
    return QSqlError(error.driverText(), error.databaseText(),
                     QSqlError::ErrorType(velmora::db::failureType(error, db)), error.nativeErrorCode());
}

} // namespace

// For example, a "device" sequence row with seq 41 gives next 42, which is written back before 42
// is returned. With no sequence row, next() is false with no error set, so the result is 0 and the
// error is invalid.
int BomManager::generateOID(const char* table, const QString& connection, QSqlError* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection, true);
    QSqlQuery query(db);
    QSqlError result;
    int oid = 0;
    if (!query.prepare(QStringLiteral("select seq from sqlite_sequence where name=:name"))) {
        result = failed(query, db);
    } else {
        query.bindValue(QStringLiteral(":name"), QString::fromLatin1(table));
        if (!query.exec()) {
            result = failed(query, db);
        } else if (query.next()) {
            const int next = query.value(0).toInt() + 1;
            // finish releases the select's result before the same query object is prepared again.
            query.finish();
            // Written back at once, so that the key stays reserved even if its row never comes.
            if (query.prepare(QStringLiteral("update sqlite_sequence set seq=:seq where name=:name"))) {
                query.bindValue(QStringLiteral(":seq"), next);
                query.bindValue(QStringLiteral(":name"), QString::fromLatin1(table));
                if (query.exec())
                    oid = next;
            }
            // A failed prepare or exec of the update leaves oid at 0 and reports that query's
            // error.
            if (!oid)
                result = failed(query, db);
        } else if (query.lastError().isValid()) {
            result = failed(query, db);
        }
    }
    if (error)
        *error = result;
    return oid;
}

bool BomManager::emptyTable(const QString& table, const QString& connection, QSqlError* error)
{
    QSqlDatabase db = QSqlDatabase::database(connection, true);
    // A table name cannot be bound: only the names of the registry reach the text.
    if (!isRegisteredTable(table)) {
        VLOG_DEBUG(QStringLiteral("not a stored table: %1").arg(table));
        if (error)
            *error = QSqlError(QString(), QStringLiteral("not a stored table"), QSqlError::StatementError);
        return false;
    }
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("delete from %1").arg(table))) {
        if (error)
            *error = QSqlError();
        return true;
    }
    // A failed delete is reported through failed, so the caller gets the classified error type.
    const QSqlError result = failed(query, db);
    if (error)
        *error = result;
    return false;
}
