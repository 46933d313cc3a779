#pragma once

#include <QByteArray>
#include <QDateTime>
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
    QDateTime createdTs;    // invalid when absent or not a server timestamp
    QDateTime modifiedTs;
};

// Display title of the task's type; an unknown type is shown as it is.
QString cloudTaskTypeTitle(const CloudTask& task);
// Display text of a task state; an unknown state is shown as it is.
QString cloudTaskStateTitle(const QString& state);
// "completed", "failed" and "cancelled": the task will not change any more.
bool cloudTaskStateIsFinal(const QString& state);
