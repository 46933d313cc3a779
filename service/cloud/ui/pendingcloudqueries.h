#pragma once

#include <QList>
#include <QPointer>

class CloudQueryInterface;
class CloudQueryObject;
class QObject;

// The windowless cloud requests one object has running. When the object no longer wants
// their answers (it stops watching, or turns to another device) it abandons them: the
// replies are aborted on the wire and nothing of them is reported.
class PendingCloudQueries
{
public:
    // A new runner, a child of owner, for request; the caller connects its signals and then
    // calls CloudQueryObject::run(request).
    CloudQueryObject* start(QObject* owner, CloudQueryInterface* request);

    // Safe from within a handler of one of the requests: everything goes deferred.
    void abandonAll();
    // Requests not yet reported.
    int running() const;

private:
    struct Entry {
        QPointer<CloudQueryObject> runner;
        QPointer<CloudQueryInterface> request;
    };
    void prune();

    QList<Entry> entries;
};
