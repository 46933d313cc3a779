#pragma once

#include "lastsqlerror.h"

#include <QMetaObject>
#include <QObject>
#include <QSqlError>
#include <QString>
#include <QVariant>

// A stored record: a QObject whose QVariant Qt properties hold the values of one table row.
// Which property maps to which column is registered with BomManager under the class name
// of the record's meta-object; the statements are built from those registrations.
class PerObject : public QObject
{
    Q_OBJECT
public:
    enum State {
        New = 0,     // not stored and not marked for storing
        Insert = 1,  // save() inserts a row
        Update = 2,  // save() updates its row
        Delete = 3,  // save() deletes its row
        Deleted = 4, // its row was deleted
        Synced = 5,  // equal to its row
    };
    Q_ENUM(State)

    explicit PerObject(const QString& connection, QObject* parent = nullptr);

    int state = New;
    // The record a collection's item belongs to; not owned, not read by the store itself.
    QObject* owner = nullptr;
    // The Qt SQL connection the record reads and writes.
    const QString connection;

    // Back to New with every stored value null.
    virtual void clear();
    // Reads the row whose key columns equal the key properties. False, with values and state
    // unchanged, when no row matches or a statement fails.
    virtual bool select();
    // Insert, Update or Delete by the state. True after a success: the state is then Synced
    // (Deleted after a delete). An insert writes every value; an update writes the values
    // set since the record last matched its row and then holds the row's other values as
    // stored now. An update or delete that finds no row fails. In New, Deleted and Synced
    // nothing is written and the result is false. Callers judge the outcome by the state.
    virtual bool save();
    // Gives a new record its key before its first insert; records numbered by the database
    // keep this one, which does nothing.
    virtual void newOID();

    // For a record of a row another window may store while this one is open (a device's
    // profile): looks for the row once more when the record has not met it yet. A New record
    // (its select found none) takes the row as stored and becomes Synced. An Insert record
    // (not saved yet, or its insert failed) keeps the values set on it, takes the row's
    // others and becomes Update, so that its next save writes them into that row instead of
    // trying a second one. Other states are left alone. True when the record now holds its
    // row (Synced or Update).
    bool findStoredRow();

    // false: the record is declared equal to its row (Synced). true: New becomes Insert
    // after newOID(), Synced becomes Update, other states stay.
    void setModified(bool modified);

    // Whether the stored value behind the property at propertyIndex (an index of the
    // record's meta-object) was set since the record last matched its row: read by select(),
    // written by save(), or emptied by clear(). An update writes these values only; the
    // row's other columns keep what they hold, whoever stored it.
    bool isChanged(int propertyIndex) const
    {
        return m_everyValueChanged
               || (propertyIndex >= 0 && propertyIndex < 64 && (m_changed >> propertyIndex & 1) != 0);
    }
    // The record matches its row again: no value awaits writing.
    void clearChanged()
    {
        m_changed = 0;
        m_everyValueChanged = false;
    }
    // Marks the row for deletion by the next save().
    void remove()
    {
        if (state != Delete && state != Deleted)
            state = Delete;
    }

    // The database error of the last statement run for this record. NoError after a
    // success, and after a select, update or delete that found no row.
    QSqlError lastError() const { return m_lastError.get(); }
    void setLastError(const QSqlError& error) { m_lastError.set(error); }
    void clearLastError() { m_lastError.clear(); }

protected:
    // A null key becomes the next key of table's sequence; a set one stays. When no key can
    // be had the key stays null, the database numbers the row on insert, and the error is
    // kept in lastError().
    void takeSequenceKey(QVariant& key, const char* table);

    // Property writes assign only a value that differs, in type or in value.
    static void assignValue(QVariant& member, const QVariant& value)
    {
        if (member.userType() != value.userType() || member != value)
            member = value;
    }

    // Notes a value set through its setter, whether or not it differs from the one held: a
    // value the caller sets is the caller's to store.
    void markChanged(int propertyIndex)
    {
        if (propertyIndex >= 0 && propertyIndex < 64)
            m_changed |= quint64(1) << propertyIndex;
        else
            m_everyValueChanged = true; // beyond the mask: every value is written, as is safe
    }
    // The index in meta of the property a stored value's getter reads: the getter's name
    // with its first letter in upper case (getter devId, property DevId).
    static int storedPropertyIndex(const QMetaObject& meta, const char* getter);

private:
    LastSqlError m_lastError;
    quint64 m_changed = 0;
    bool m_everyValueChanged = false;
};

// Declares one stored value: the QVariant member behind a Qt property and its accessors.
// The class also names the property with Q_PROPERTY(QVariant Name READ getter WRITE setter),
// Name being the getter's name with its first letter in upper case. The setter notes the
// value as changed, so that the next update writes it.
#define VELMORA_STORED_VALUE(getter, setter)                                                                           \
public:                                                                                                                \
    QVariant getter() const                                                                                            \
    {                                                                                                                  \
        return m_##getter;                                                                                             \
    }                                                                                                                  \
    void setter(const QVariant& value)                                                                                 \
    {                                                                                                                  \
        static const int index = storedPropertyIndex(staticMetaObject, #getter);                                       \
        assignValue(m_##getter, value);                                                                                \
        markChanged(index);                                                                                            \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    QVariant m_##getter;
