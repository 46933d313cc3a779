#pragma once

#include "lastsqlerror.h"
#include "perobject.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QSqlError>
#include <QString>

// A list of stored records of one item class, optionally limited to the rows that refer to
// one owner record through a registered foreign link.
class PerCollection : public QObject
{
    Q_OBJECT
public:
    explicit PerCollection(const QString& connection, QObject* parent = nullptr);

    // The result of the last select() or save() that got that far; false after clear().
    bool state = false;
    // Set by the caller before select() or save(); not owned.
    QObject* owner = nullptr;
    // Items have no Qt parent; the collection holds shared references to them.
    QList<QSharedPointer<PerObject>> items;
    const QString connection;

    // Creates one record of the item class on the collection's connection, appends it to
    // items and returns it.
    virtual QSharedPointer<PerObject> newItem() = 0;
    virtual void clear();
    // Reads the keys of the rows (of the owner, when there is a link to it), appends one item
    // per row, then selects every item. Items from an earlier select stay and are selected
    // again. True only when the key query succeeded and every item ends Synced.
    virtual bool select();
    // Gives every item to be inserted the owner's key, then saves every item. True only when
    // every item ends Synced.
    virtual bool save();

    QSharedPointer<PerObject>& item(int index) { return items[index]; }

    // The first database error of the last select() or save(); NoError when none failed.
    QSqlError lastError() const { return m_lastError.get(); }
    void setLastError(const QSqlError& error) { m_lastError.set(error); }
    void clearLastError() { m_lastError.clear(); }

private:
    LastSqlError m_lastError;
};
