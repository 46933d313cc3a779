#pragma once

#include "core/json.h"
#include "response.h"
#include "transport/connectioninfo.h"

#include <QElapsedTimer>

#include <string>

namespace velmora::lib {

// What the steps of one registration share.
struct CmdReg {
    ConnectionInfo* connection = nullptr;
    quint16 port = 0;
    // The item request of the current 216.
    std::string request;
    // The reply to hand to the caller when a step ends the sequence, or null.
    const char* reply = nullptr;
    // The step's task was reported done.
    bool done = false;
    // Started with the sequence; the polling of all steps together stops at the limit.
    QElapsedTimer clock;
};

// The fiscal registration: 215, polls of 212 until done, one 216 per non-empty text in a
// fixed order with its polls, then 217 under the caller's time-out. The first step that
// fails or that the device does not complete ends the call with that step's result or
// reply. The caller's task receives the 217 task number (0 when its frame did not go
// out) only when the sequence got that far. A velmora3_close beside the call ends it with
// -1 before its next request, handing nothing back.
int registration(ConnectionInfo* connection, quint16 port, quint16 timeout, quint32& task, const char* json,
                 const char*& reply);
// 215 and the wait for its task.
int beginRegistration(CmdReg& reg);
// One 216 with the item request in reg.request, and the wait for its task.
int addRegistrationItem(CmdReg& reg);

// How long the polling of one registration may go on in all, in milliseconds. A device
// that keeps reporting a task as running past it ends the call with -4 and no reply.
int registrationPollLimit();
void setRegistrationPollLimit(int ms);

} // namespace velmora::lib
