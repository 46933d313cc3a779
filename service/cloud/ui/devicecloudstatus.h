#pragma once

#include <QObject>
#include <QString>
#include <QVector>

class CloudTaskWatcher;

// The cloud status of one device: a queue of its tasks and one watcher that follows them
// one at a time, turning each state change into a status message and reporting the end of
// each task.
class DeviceCloudStatus : public QObject
{
    Q_OBJECT

public:
    explicit DeviceCloudStatus(QObject* parent = nullptr);
    ~DeviceCloudStatus() override;

    // Milliseconds between two polls of the watched task.
    int pollInterval = 10000;

    // Starts watching the oldest queued task when no watch runs; false when a watch runs or
    // the queue is empty.
    bool watchNext();

    const QVector<qint64>& queuedTasks() const { return queue; }
    CloudTaskWatcher* watcher() const { return taskWatcher; }

signals:
    void showMessage(const QString& message, int timeout);
    void showMessage(const QString& message);
    void clearMessage();
    void updateLastSeen(const QString& lastSeenString);
    void errorMessage(const QString& message);
    void completedTask(const QString& name, const QString& type, qlonglong id);
    void cancelledTask(const QString& name);
    void failedTask(const QString& name);

public slots:
    // Queues the task; it is watched at once when no other one is.
    void addTask(qlonglong id);

private slots:
    void displayError(int code, const QString& message);
    void changeTaskState(const QString& newState);

private:
    QVector<qint64> queue;
    CloudTaskWatcher* taskWatcher;
};
