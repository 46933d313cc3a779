/*
 * Polls one task through the cloud controller on a repeating timer and emits changeState when the
 * reported state differs from the one kept. A watch counter stamps each poll so that replies of a
 * stopped or replaced watch are dropped. The polling flag keeps one poll per watch in flight, and
 * polls holds the runners so that a stop or destruction can abandon them.
 */
#include "cloudtaskwatcher.h"

#include "cloud/cloudcontroller.h"
#include "cloudqueryobject.h"
#include "core/logging.h"

#include <QTimerEvent>

CloudTaskWatcher::CloudTaskWatcher(QObject* parent) : QObject(parent) {}

CloudTaskWatcher::~CloudTaskWatcher()
{
    stopWatch();
    // stopWatch returns early when no timer runs, so polls started without a watch are abandoned
    // here too.
    polls.abandonAll();
}

void CloudTaskWatcher::startWatch(qint64 id, int interval)
{
    VLOG_DEBUG(QStringLiteral("enter"));
    stopWatch();
    // A new watch starts from nothing: its first answer is always reported.
    polls.abandonAll();
    task.reset();
    // Bumping the counter makes every reply stamped with an earlier watch fail the checks in
    // onReply and pollEnded.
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
    connect(
        runner, &CloudQueryObject::finished, runner,
        [this, current](int, const QByteArray& response) {
            pollEnded(current);
            onReply(current, response);
        },
        Qt::DirectConnection);
    // A failed poll reports nothing, but it is over.
    connect(
        runner, &CloudQueryObject::error, runner, [this, current]() { pollEnded(current); }, Qt::DirectConnection);
    runner->run(request);
}

void CloudTaskWatcher::pollEnded(quint64 replyWatch)
{
    // A late end of an earlier watch's poll must not clear the current flag, or two polls could
    // overlap.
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
    // Same state as the one kept: no signal, and the stored record is not refreshed.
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
