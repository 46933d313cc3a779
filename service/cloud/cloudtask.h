#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QSharedPointer>
#include <QString>

#include <nlohmann/json.hpp>

// One device task as the cloud service reports it: read or write the device's
// configuration, read its state, register it or change its registration data.
// Types and states other than the known ones are kept as text.
class CloudTask
{
public:
    // Fills the record from one task object. Raises the JSON library's errors: type error
    // 305 for a value that is not an object, out_of_range 403 without "id", type error 302
    // for an "id" that is not a number (out_of_range 406 beyond 64 bits) — all before any
    // field is set — and type error 302 for a text key of another type.
    void read(const nlohmann::json& object);

    // A task from the body of GET /api/task/<id>. Raises the JSON library's parse error for
    // a body that is not JSON, and the errors of read().
    static CloudTask fromReply(const QByteArray& reply);

    qint64 id = 0;
    QString taskType;
    QString taskState;
    QDateTime createdTs; // invalid when absent or not a server timestamp
    QDateTime modifiedTs;
};

// Display title of the task's type; an unknown type is shown as it is.
QString cloudTaskTypeTitle(const CloudTask& task);
// Display text of a task state; an unknown state is shown as it is.
QString cloudTaskStateTitle(const QString& state);
// "completed", "failed" and "cancelled": the task will not change any more.
bool cloudTaskStateIsFinal(const QString& state);

using CloudTaskPtr = QSharedPointer<CloudTask>;

// The text shown for an answer of the cloud service that cannot be read.
QString cloudBadReplyText();

// The tasks of a device's task list reply (a JSON array of task objects). The elements are
// visited as a JSON range loop does: an array's elements in order, an object's member values
// in key order, a single other value as one element, null as none. Raises the JSON library's
// errors for text that is not JSON and for an element that is not a task; `tasks` then
// holds those read before it.
void readCloudTasks(const QByteArray& json, QList<CloudTaskPtr>& tasks);
