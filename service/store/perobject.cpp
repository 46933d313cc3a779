/*
 * Implements the record's own state handling, while rows are read and written by BomManager on the
 * record's connection. Stored values are found by walking the meta-object's properties above
 * PerObject's own and keeping writable QVariant ones. setModified() moves the state, calling
 * newOID() on a record's first change; takeSequenceKey() fetches a key for subclasses' newOID();
 * findStoredRow() selects again for a record that has not met its row, keeping the values the
 * caller set.
 */
#include "perobject.h"

#include "bommanager.h"
#include "database.h"

#include <QMetaProperty>
#include <QPair>
#include <QVector>

PerObject::PerObject(const QString& connection, QObject* parent) : QObject(parent), connection(connection) {}

void PerObject::clear()
{
    state = New;
    // Every stored value is a QVariant property declared below this class.
    const QMetaObject* meta = metaObject();
    // Starting at PerObject's property count skips inherited ones such as objectName.
    for (int i = PerObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.userType() == QMetaType::QVariant && property.isWritable())
            property.write(this, QVariant());
    }
    // The null writes went through the setters and marked each value; this removes those marks.
    clearChanged();
}

int PerObject::storedPropertyIndex(const QMetaObject& meta, const char* getter)
{
    QByteArray name(getter);
    // Only an ASCII lower-case first letter changes: getter devId gives DevId.
    if (!name.isEmpty() && name.at(0) >= 'a' && name.at(0) <= 'z')
        name[0] = char(name.at(0) - 'a' + 'A');
    const int index = meta.indexOfProperty(name.constData());
    Q_ASSERT_X(index >= 0, meta.className(), "a stored value without its Q_PROPERTY");
    return index;
}

bool PerObject::select()
{
    return BomManager::instance()->select(this, connection);
}

bool PerObject::save()
{
    return BomManager::instance()->save(this, connection);
}

void PerObject::newOID() {}

void PerObject::takeSequenceKey(QVariant& key, const char* table)
{
    // A key already set, by the caller or an earlier call, is kept without reading the sequence.
    if (!key.isNull())
        return;
    QSqlError error;
    const int oid = BomManager::instance()->generateOID(table, connection, &error);
    if (!error.isValid())
        assignValue(key, oid);
    // Success stores NoError, so an earlier failure no longer shows in lastError().
    setLastError(error);
}

bool PerObject::findStoredRow()
{
    // A New record just tries select(); if it finds nothing, it stays New and the result is false.
    if (state == New)
        return select();
    if (state == Insert) {
        // The values set since the record last matched a row: select() replaces them.
        QVector<QPair<int, QVariant>> set;
        const QMetaObject* meta = metaObject();
        for (int i = PerObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            // Only values marked by their setters are kept; when the mask overflowed, isChanged()
            // reports every value.
            if (property.userType() == QMetaType::QVariant && property.isWritable() && isChanged(i))
                set.append(qMakePair(i, property.read(this)));
        }
        // No row yet: state and values stay, and the record remains Insert.
        if (!select())
            return false;
        // Writing through the setters marks them again, so the next update writes them: a Name set
        // earlier survives while the row supplies Logo.
        for (const auto& value : qAsConst(set))
            meta->property(value.first).write(this, value.second);
        state = Update;
    }
    return state == Synced || state == Update;
}

void PerObject::setModified(bool modified)
{
    if (!modified) {
        // False makes the record Synced from any state, Delete included.
        state = Synced;
    } else if (state == New) {
        // The key comes before the state turns Insert, so a later modification never calls
        // newOID() again.
        newOID();
        state = Insert;
    } else if (state == Synced) {
        state = Update;
    }
}
