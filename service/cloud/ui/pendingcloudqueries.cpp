/*
 * Tracks pairs of runner and request through QPointer, so an entry whose objects have been
 * destroyed counts as finished. start prunes such entries before adding a new one, running counts
 * the pairs with both objects alive, and abandonAll disconnects and schedules deletion of
 * everything still held.
 */
#include "pendingcloudqueries.h"

#include "cloud/cloudqueryinterface.h"
#include "cloudqueryobject.h"

CloudQueryObject* PendingCloudQueries::start(QObject* owner, CloudQueryInterface* request)
{
    prune();
    auto* runner = new CloudQueryObject(owner);
    entries.append({runner, request});
    return runner;
}

void PendingCloudQueries::abandonAll()
{
    for (const Entry& entry : qAsConst(entries)) {
        if (entry.runner) {
            // No report reaches the owner any more, even one already on its way.
            QObject::disconnect(entry.runner, nullptr, nullptr, nullptr);
            entry.runner->deleteLater();
        }
        // Deleting a request aborts its reply.
        if (entry.request)
            entry.request->deleteLater();
    }
    entries.clear();
}

int PendingCloudQueries::running() const
{
    int count = 0;
    for (const Entry& entry : entries) {
        if (entry.runner && entry.request)
            ++count;
    }
    return count;
}

void PendingCloudQueries::prune()
{
    // Iterates backwards so that removeAt does not shift entries that have not been visited yet.
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (!entries[i].runner || !entries[i].request)
            entries.removeAt(i);
    }
}
