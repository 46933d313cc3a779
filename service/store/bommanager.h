#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSharedPointer>
#include <QSqlError>
#include <QString>

class PerObject;
class PerCollection;
class PerStoredProcedure;
struct MappedClass;
struct MappedTable;

// One registered column of a table (or parameter of a procedure). A new entry for every
// registered mapping, even when table and column repeat.
struct MappedColumn {
    MappedTable* table = nullptr; // not owned
    QByteArray name;
    int flags = 0;
    int order = 0;
};

// One registered property of a class; a new entry for every registered mapping.
struct MappedProperty {
    MappedClass* cls = nullptr; // not owned
    QByteArray name;
};

struct MappedClass {
    QByteArray name;
    QList<QSharedPointer<MappedProperty>> properties;
};

struct MappedTable {
    QByteArray name;
    QList<QSharedPointer<MappedColumn>> columns;
};

// A property of a class paired with a column of a table; copies share the entries.
struct Mapping {
    QSharedPointer<MappedColumn> column;
    QSharedPointer<MappedProperty> property;
};

using MappingList = QList<Mapping>;

// The process-wide registry of the stored records: classes to tables, properties to
// columns, collections to their item classes, and the foreign links from item tables to
// owner classes. It also runs the statements of records, collections and procedures.
// Filled once at start-up, read afterwards; main thread only.
class BomManager
{
public:
    // Bits of MappedColumn::flags.
    enum MappingFlag {
        ColumnFlag = 1,   // plain column
        KeyFlag = 2,      // selects the row for select, update and delete; never assigned by update
        ForeignFlag = 4,  // a collection copies its owner's key into it before an insert
        InParamFlag = 8,  // input parameter of a stored procedure
        OutParamFlag = 16 // output value of a stored procedure
    };

    static BomManager* instance();

    // Registers the stored record classes of the service utility; later calls do nothing.
    void registerClasses();

    void addMapping(const char* className, const char* table, const char* property, const char* column, int flags,
                    int order = 0);
    void addCollection(const char* collectionClass, const char* itemClass);
    // Links column (a ForeignFlag mapping of table) to ownerProperty of ownerClass. Both
    // mappings must be registered first; a link whose ends are not both found is not made.
    void addForeign(const char* table, const char* column, const char* ownerClass, const char* ownerProperty);

    MappingList mappingsForClass(const char* className) const;
    QByteArray itemClass(const char* collectionClass) const;
    MappingList foreignsForTable(const QString& table, const QString& ownerClass) const;
    // True when a class is stored in a table of this name.
    bool isRegisteredTable(const QString& table) const;

    const MappingList& allMappings() const { return mappings; }
    const MappingList& allForeigns() const { return foreigns; }
    // Grows with every registration; lets the statement builders keep what they derived.
    quint64 generation() const { return m_generation; }

    bool select(PerObject* object, const QString& connection);
    bool save(PerObject* object, const QString& connection);
    bool select(PerCollection* collection, const QString& connection);
    bool save(PerCollection* collection, const QString& connection);
    bool execute(PerStoredProcedure* procedure, const QString& connection);
    bool selectFrom(PerStoredProcedure* procedure, const QString& connection);

    // The next key of table from sqlite_sequence, reserved by writing it back. 0 for a table
    // that never held a row (no sequence row) and on failure; error tells the two apart.
    int generateOID(const char* table, const QString& connection, QSqlError* error = nullptr);
    // Deletes every row of a registered table; false for any other name or on failure.
    bool emptyTable(const QString& table, const QString& connection, QSqlError* error = nullptr);

private:
    BomManager() = default;

    MappingList mappings;
    MappingList foreigns;
    QMap<QByteArray, QByteArray> collections;
    QList<QSharedPointer<MappedClass>> classes;
    QList<QSharedPointer<MappedTable>> tables;
    quint64 m_generation = 0;
};
