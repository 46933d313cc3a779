#include "perstoredprocedure.h"

#include "bommanager.h"
#include "database.h"

PerStoredProcedure::PerStoredProcedure(QObject* parent) : QObject(parent) {}

void PerStoredProcedure::clear()
{
    executed = false;
}

// The store has no stored procedures; a call runs on the current connection and fails there.
void PerStoredProcedure::select()
{
    BomManager::instance()->selectFrom(this, velmora::db::connectionName());
}

void PerStoredProcedure::execute()
{
    BomManager::instance()->execute(this, velmora::db::connectionName());
}
