/*
 * Keeps a first-in, first-out queue of task ids and hands them one at a time to a
 * CloudTaskWatcher. Each state change becomes a status message, and a final state stops the watch
 * and starts the next queued task.
 */
#include "devicecloudstatus.h"

#include "cloud/cloudtask.h"
#include "cloudtaskwatcher.h"
#include "core/logging.h"

DeviceCloudStatus::DeviceCloudStatus(QObject* parent) : QObject(parent), taskWatcher(new CloudTaskWatcher(this))
{
    connect(taskWatcher, &CloudTaskWatcher::changeState, this, &DeviceCloudStatus::changeTaskState);
}

DeviceCloudStatus::~DeviceCloudStatus() = default;

void DeviceCloudStatus::addTask(qlonglong id)
{
    queue.append(id);
    watchNext();
}

bool DeviceCloudStatus::watchNext()
{
    // A running timer means a watch is active, and the new id then waits in the queue.
    if (taskWatcher->timerId() != 0 || queue.isEmpty())
        return false;
    const qint64 id = queue.takeFirst();
    taskWatcher->startWatch(id, pollInterval);
    return true;
}

void DeviceCloudStatus::displayError(int, const QString& message)
{
    emit errorMessage(message);
}

void DeviceCloudStatus::changeTaskState(const QString& newState)
{
    VLOG_DEBUG(QStringLiteral("enter, new state is %1").arg(newState));
    // A copy of the record: stopping the watcher below releases its own.
    const QSharedPointer<const CloudTask> held = taskWatcher->watchedTask();
    const CloudTask task = held ? *held : CloudTask();
    const QString title = cloudTaskTypeTitle(task);
    emit showMessage(title + QLatin1Char(' ') + cloudTaskStateTitle(newState), 0);

    // Only completed, cancelled and failed end a watch; any other state only updates the message.
    if (newState == QLatin1String("completed")) {
        taskWatcher->stopWatch();
        emit completedTask(title, task.taskType, task.id);
    } else if (newState == QLatin1String("cancelled")) {
        taskWatcher->stopWatch();
        emit cancelledTask(title);
    } else if (newState == QLatin1String("failed")) {
        taskWatcher->stopWatch();
        emit failedTask(title);
    } else {
        return;
    }
    // stopWatch has just set the timer id to 0, so the next queued task, if any, starts at once.
    watchNext();
}
