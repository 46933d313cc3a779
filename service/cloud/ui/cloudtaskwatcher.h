#pragma once

#include "cloud/cloudtask.h"
#include "pendingcloudqueries.h"

#include <QObject>
#include <QSharedPointer>

// Polls one cloud task at a fixed interval and reports each change of its state.
//
// Only the answers of the current watch count: a poll still running when the watch stops
// or another one starts is aborted, and an answer that slips through anyway is ignored.
// A poll that fails, or whose answer cannot be read as a task, changes nothing; the next
// tick polls again. One poll at a time: a tick that comes while a poll is still running
// (a slow server; every request ends by the controller's time-out) polls nothing.
class CloudTaskWatcher : public QObject
{
    Q_OBJECT

public:
    explicit CloudTaskWatcher(QObject* parent = nullptr);
    ~CloudTaskWatcher() override;

    // Stops any watch, polls taskId at once and then every interval milliseconds.
    void startWatch(qint64 taskId, int interval);
    // Ends the watch and forgets the task; nothing when no watch runs.
    void stopWatch();
    // One poll of taskId; its answer counts for the watch running now. Nothing while a poll
    // of this watch is still running.
    void updateState(qint64 taskId);

    // 0 when no watch runs.
    int timerId() const { return timer; }
    // The task as last reported; null before the first answer of a watch and after a stop.
    QSharedPointer<const CloudTask> watchedTask() const { return task; }

signals:
    void changeState(const QString& newState);

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void onReply(quint64 watch, const QByteArray& response);
    // The poll of the current watch has reported.
    void pollEnded(quint64 watch);

    int timer = 0;
    QSharedPointer<CloudTask> task;
    // The id startWatch was given: polled until the first answer has arrived.
    qint64 taskId = 0;
    // Counts the watches, so that a late answer of an earlier one is known as such.
    quint64 watch = 0;
    // A poll of the current watch has not reported yet.
    bool polling = false;
    PendingCloudQueries polls;
};
