/*
 * Keeps the process-wide table of open connections and runs the steps every export shares.
 * findConnection, addConnection and removeConnection touch the table only under its mutex.
 * execExport picks the task number, reads the caller's text into a request and runs the command.
 * It then passes the reply through handOut, which stores a copy on the connection. The with*
 * helpers only fill ExportCall records for runExport.
 */
#include "exportsupport.h"

#include "core/logging.h"
#include "transport/requestjson.h"

#include <QMap>

#include <atomic>
#include <mutex>

namespace velmora::lib {

namespace exportsupport {

namespace {

// The table is shared by every thread of the calling program; the lock is held only to
// look a handle up, enter or remove one, never across device traffic.
struct ConnectionTable {
    std::mutex mutex;
    QMap<int, ConnectionPtr> connections;
    std::atomic<int> nextHandle{1};
};

ConnectionTable& table()
{

    // Allocated once and never deleted, so no static destructor runs on the table when the library
    // unloads.
    static ConnectionTable* instance = new ConnectionTable;
    return *instance;
}

} // namespace

ConnectionPtr findConnection(int handle)
{
    ConnectionTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    // An unknown handle yields a null pointer.
    return t.connections.value(handle);
}

int addConnection(const ConnectionPtr& connection)
{
    ConnectionTable& t = table();
    std::lock_guard<std::mutex> lock(t.mutex);
    const int handle = t.nextHandle.fetch_add(1);
    t.connections.insert(handle, connection);
    return handle;
}

bool removeConnection(int handle)
{
    ConnectionPtr connection;
    {
        ConnectionTable& t = table();
        std::lock_guard<std::mutex> lock(t.mutex);
        // take() removes the entry under the lock; markClosed then runs after the lock is
        // released, so the table is held only for the removal.
        connection = t.connections.take(handle);
    }
    if (!connection)
        return false;
    connection->markClosed();
    // The last reference frees the kept replies: here, or in a call still running on it.
    return true;
}

bool handOut(ConnectionInfo& connection, ReplyRule rule, int result, const QByteArray& reply, const char** out)
{
    if (!out)
        return true;
    // Kept gives any non-empty text even with a failing result, while OnSuccess gives text only
    // for result 0. Example: result 5 with text is handed out under Kept, and *out becomes null
    // under OnSuccess.
    const bool give = rule == ReplyRule::Kept ? !reply.isEmpty() : result == libresult::Ok;
    if (!give) {
        *out = nullptr;
        return true;
    }
    // Null once the connection has been marked closed, and the export then reports NotOpen.
    const char* kept = connection.keepReply(reply);
    if (!kept)
        return false;
    *out = kept;
    return true;
}

int execExport(const ExportCall& call, ConnectionInfo& connection, Command& command)
{
    quint32 task = 0;
    if (call.taskMode == TaskMode::New)
        task = connection.takeTask();
    else if (call.taskMode == TaskMode::Given)
        task = call.givenTask;
    // Only forms that take a request read the caller's text; the others run with an empty request.
    const QByteArray request = call.takesRequest ? requestjson::requestText(call.json) : QByteArray();

    const int result = command.exec(call.timeout, task, request);
    const QByteArray& reply = command.replyText();

    if (!handOut(connection, call.rule, result, reply, call.reply))
        return libresult::NotOpen;
    if (call.taskOut)
        *call.taskOut = command.wasSent() ? task : 0;

    if (call.reply && *call.reply)
        VLOG_DEBUG(QStringLiteral("response: ") + QString::fromUtf8(*call.reply));
    else
        VLOG_DEBUG(QStringLiteral("result: %1").arg(result));
    return result;
}

ExportCall withoutRequest(int handle, quint16 timeout, const char** reply, ReplyRule rule)
{
    ExportCall call;
    call.handle = handle;
    call.timeout = timeout;
    call.reply = reply;
    call.rule = rule;
    return call;
}

ExportCall withRequest(int handle, quint16 timeout, const char* json, const char** reply, ReplyRule rule)
{
    ExportCall call = withoutRequest(handle, timeout, reply, rule);
    call.takesRequest = true;
    call.json = json;
    return call;
}

ExportCall withNewTask(ExportCall call, quint32* task)
{
    call.taskMode = TaskMode::New;
    call.taskOut = task;
    return call;
}

} // namespace exportsupport

} // namespace velmora::lib
