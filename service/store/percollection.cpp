/*
 * Collection operations: select() and save() hand the whole list to BomManager on the collection's
 * connection.
 */
#include "percollection.h"

#include "bommanager.h"

PerCollection::PerCollection(const QString& connection, QObject* parent) : QObject(parent), connection(connection) {}

void PerCollection::clear()
{
    items.clear();
    // state reads false until the next select() or save() sets it.
    state = false;
}

bool PerCollection::select()
{
    return BomManager::instance()->select(this, connection);
}

bool PerCollection::save()
{
    return BomManager::instance()->save(this, connection);
}
