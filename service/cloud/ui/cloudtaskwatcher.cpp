#include "cloudtaskwatcher.h"

#include "cloud/cloudcontroller.h"
#include "cloudqueryobject.h"
#include "core/logging.h"

#include <QTimerEvent>

CloudTaskWatcher::CloudTaskWatcher(QObject* parent) : QObject(parent) {}

CloudTaskWatcher::~CloudTaskWatcher()
{
    stopWatch();
    polls.abandonAll();
}

void CloudTaskWatcher::startWatch(qint64 id, int interval)
{
    VLOG_DEBUG(QStringLiteral("enter"));
    stopWatch();
    // A new watch starts from nothing: its first answer is always reported.
    polls.abandonAll();
    task.reset();
    ++watch;
    polling = false;
    taskId = id;
    updateState(id);
    timer = startTimer(interval, Qt::CoarseTimer);
}

void CloudTaskWatcher::stopWatch()
{
    VLOG_DEBUG(QStringLiteral("enter. timer: %1").arg(timer));
    if (timer == 0)
        return;
    killTimer(timer);
    timer = 0;
    task.reset();
    ++watch;
    polling = false;
    polls.abandonAll();
}

void CloudTaskWatcher::updateState(qint64 id)
{
    VLOG_DEBUG(QStringLiteral("enter"));
    if (polling)
        return;
    polling = true;
    CloudQueryInterface* request = CloudController::instance()->getTask(id);
    CloudQueryObject* runner = polls.start(this, request);
    const quint64 current = watch;
    connect(runner, &CloudQueryObject::finished, runner,
            [this, current](int, const QByteArray& response) {
                pollEnded(current);
                onReply(current, response);
            },
            Qt::DirectConnection);
    // A failed poll reports nothing, but it is over.
    connect(runner, &CloudQueryObject::error, runner, [this, current]() { pollEnded(current); },
            Qt::DirectConnection);
    runner->run(request);
}

void CloudTaskWatcher::pollEnded(quint64 replyWatch)
{
    if (replyWatch == watch)
        polling = false;
}

void CloudTaskWatcher::onReply(quint64 replyWatch, const QByteArray& response)
{
    VLOG_DEBUG(QStringLiteral("finished"));
    if (replyWatch != watch)
        return;
    CloudTask reported;
    try {
        reported = CloudTask::fromReply(response);
    } catch (const nlohmann::json::exception&) {
        // Not a task: counts as a failed poll.
        return;
    }
    if (task && task->taskState == reported.taskState)
        return;
    task = QSharedPointer<CloudTask>::create(reported);
    emit changeState(task->taskState);
}

void CloudTaskWatcher::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer || timer == 0)
        return;
    updateState(task ? task->id : taskId);
}

DeviceCloudStatus::DeviceCloudStatus(QObject* parent)
    : QObject(parent), taskWatcher(new CloudTaskWatcher(this))
{
    connect(taskWatcher, &CloudTaskWatcher::changeState, this,
            &DeviceCloudStatus::changeTaskState);
}

DeviceCloudStatus::~DeviceCloudStatus() = default;

void DeviceCloudStatus::addTask(qlonglong id)
{
    queue.append(id);
    watchNext();
}

bool DeviceCloudStatus::watchNext()
{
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
    watchNext();
}
