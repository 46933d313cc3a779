/*
 * Reduces a parsed task list to the tasks still to run plus the newest configuration and state
 * tasks, feeding each task through a CloudTaskPick. setTasks commits its three results only after
 * the whole parse succeeded, and seeds the pick with the previous state task so that an older
 * state reply cannot displace it.
 */
#include "cloudtasklist.h"

namespace {

// Invalid (missing) times are earlier than every valid one.
bool earlier(const QDateTime& a, const QDateTime& b)
{
    if (!a.isValid())
        return b.isValid();
    if (!b.isValid())
        return false;
    return a < b;
}

bool is(const QString& text, const char* name)
{
    return text == QLatin1String(name);
}

bool isPending(const QString& state)
{
    // Any other state, including one not known here, does not count as still to run.
    return is(state, "created") || is(state, "ready") || is(state, "started");
}

} // namespace

void CloudTaskPick::offer(const CloudTaskPtr& task)
{
    const QString& type = task->taskType;
    const QString& taskState = task->taskState;
    if ((is(type, "raw_config_read") || is(type, "raw_config_write")) && is(taskState, "completed")) {
        if (!config || earlier(config->modifiedTs, task->modifiedTs))
            config = task;
    } else if (is(type, "raw_config_write") && is(taskState, "ready")) {
        // A waiting write displaces only a completed task: once config holds a ready write, every
        // later ready write is ignored whatever its time.
        if (!config || (earlier(config->modifiedTs, task->modifiedTs) && is(config->taskState, "completed")))
            config = task;
    } else if (is(type, "raw_get_state") && is(taskState, "completed")) {
        if (!state || earlier(state->modifiedTs, task->modifiedTs))
            state = task;
    }
}

CloudTaskList::CloudTaskList(QObject* parent) : QObject(parent) {}

bool CloudTaskList::setTasks(const QByteArray& json)
{
    QList<CloudTaskPtr> tasks;
    try {
        readCloudTasks(json, tasks);
    } catch (const nlohmann::json::exception&) {
        return false;
    }
    CloudTaskPick pick;
    pick.state = state;
    QList<CloudTaskPtr> waiting;
    for (const CloudTaskPtr& task : qAsConst(tasks)) {
        if (isPending(task->taskState))
            waiting.append(task);
        pick.offer(task);
    }
    pending = waiting;
    config = pick.config;
    state = pick.state;
    return true;
}
