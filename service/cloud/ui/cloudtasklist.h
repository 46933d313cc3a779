#pragma once

#include "cloud/cloudtask.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

// Picks the newest configuration and state tasks out of task lists:
// - a completed configuration read or write replaces a configuration task that was modified
//   earlier;
// - a configuration write waiting in state "ready" replaces only a completed configuration
//   task that was modified earlier, never another waiting write;
// - a completed state query replaces a state task that was modified earlier.
// Ties keep the task offered first; a task without a modification time is earlier than any.
struct CloudTaskPick {
    CloudTaskPtr config;
    CloudTaskPtr state;

    void offer(const CloudTaskPtr& task);
};

// A digest of a device's task lists: the tasks still to run, the newest configuration task
// and the newest state task.
class CloudTaskList : public QObject
{
    Q_OBJECT

public:
    explicit CloudTaskList(QObject* parent = nullptr);

    // Rebuilds the pending tasks and the configuration task from the reply; the state task
    // is replaced only by a newer one. A reply that cannot be read whole leaves all three
    // as they were; false then.
    bool setTasks(const QByteArray& json);

    const QList<CloudTaskPtr>& pendingTasks() const { return pending; }
    CloudTaskPtr configTask() const { return config; }
    CloudTaskPtr stateTask() const { return state; }

private:
    QList<CloudTaskPtr> pending;
    CloudTaskPtr config;
    CloudTaskPtr state;
};
