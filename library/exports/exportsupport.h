#pragma once

#include "transport/command.h"
#include "transport/connectioninfo.h"

#include <QByteArray>

#include <memory>

namespace velmora::lib {

// What every velmora3_* export shares: the connection table, task numbers, the two ways of
// handing out reply texts, and the catch-all that keeps every C++ exception inside the
// library. The commands read the caller's request through transport/requestjson.h.
namespace exportsupport {

using ConnectionPtr = std::shared_ptr<ConnectionInfo>;

// The open connection of a handle, held for the whole call so that a velmora3_close beside
// it cannot free it underneath; null when the handle is not open.
ConnectionPtr findConnection(int handle);
// Enters a connection under a new handle (1, 2, ...; never reused) and returns the handle.
int addConnection(const ConnectionPtr& connection);
// Takes the handle out of the table; false when it was not open.
bool removeConnection(int handle);

// How an export hands out its command's reply text.
enum class ReplyRule {
    Kept,      // whenever there is a text, whatever the result: rejection lists reach the caller
    OnSuccess, // only with result 0; null otherwise
};

enum class TaskMode {
    None,  // the command runs as task 0
    New,   // a fresh number of the connection, handed back when a frame went out
    Given, // the caller's number (asking about a task)
};

struct ExportCall {
    int handle = 0;
    quint16 timeout = 0;
    // Forms that pass the caller's text set takesRequest; a null pointer then reads as the
    // JSON literal null.
    bool takesRequest = false;
    const char* json = nullptr;
    // Null for the exports without a reply out-parameter (and when the caller gave none).
    const char** reply = nullptr;
    ReplyRule rule = ReplyRule::OnSuccess;
    TaskMode taskMode = TaskMode::None;
    quint32* taskOut = nullptr;
    quint32 givenTask = 0;
};

// The usual shapes of an export's call: without the caller's text, with it, and run under a
// fresh task number of the connection.
ExportCall withoutRequest(int handle, quint16 timeout, const char** reply, ReplyRule rule);
ExportCall withRequest(int handle, quint16 timeout, const char* json, const char** reply, ReplyRule rule);
ExportCall withNewTask(ExportCall call, quint32* task);

// A kept copy of reply on the connection under the rule, written to *out. False when the
// connection was closed during the call and nothing could be kept.
bool handOut(ConnectionInfo& connection, ReplyRule rule, int result, const QByteArray& reply, const char** out);

// Runs an export's command on the connection (task number, request, reply rule, task
// out-parameter, log line) and returns the export's result.
int execExport(const ExportCall& call, ConnectionInfo& connection, Command& command);

// Runs body, turning any exception into -11 with a null reply and task 0.
template <typename Body>
int guarded(const ExportCall& call, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        if (call.reply)
            *call.reply = nullptr;
        if (call.taskOut)
            *call.taskOut = 0;
        return libresult::Internal;
    }
}

// The whole common path of a device-command export: look the handle up, build the command
// on the connection's address and serial (plus any extra constructor arguments) and run it.
template <typename Cmd, typename... Extra>
int runExport(const ExportCall& call, Extra... extra) noexcept
{
    return guarded(call, [&]() -> int {
        const ConnectionPtr connection = findConnection(call.handle);
        if (!connection)
            return libresult::NotOpen;
        Cmd command(connection->host, connection->port, connection->serial, extra...);
        return execExport(call, *connection, command);
    });
}

} // namespace exportsupport

} // namespace velmora::lib
