// Register emulation exports (velmora3_fremu_*): each runs its command through the
// common export path; the registration runs its own sequence of commands.

#include "exportsupport.h"
#include "fremu/commandadditem.h"
#include "fremu/commandclosedoc.h"
#include "fremu/commandfremureset.h"
#include "fremu/commandgetmoney.h"
#include "fremu/commandkeepalive.h"
#include "fremu/commandopendoc.h"
#include "fremu/commandprint.h"
#include "fremu/commandprintdoc.h"
#include "fremu/commandquery.h"
#include "fremu/commandquerymarking.h"
#include "fremu/commandsetagent.h"
#include "fremu/commandsetclientinfo.h"
#include "fremu/commandsetindprops.h"
#include "fremu/fremusimplecommand.h"
#include "fremu/registrationsequence.h"
#include "velmora3.h"

using namespace velmora::lib;
using namespace velmora::lib::exportsupport;

extern "C" {

VELMORA3_API int velmora3_fremu_enter(int handle, uint16_t timeout, const char** reply)
{
    // Entering emulation takes neither request nor task: withoutRequest leaves the task mode at
    // None, so the command runs as task 0 and no task number is handed back.
    return runExport<FremuSimpleCommand>(withoutRequest(handle, timeout, reply, ReplyRule::OnSuccess), fremu::Enter);
}

VELMORA3_API int velmora3_fremu_exit(int handle, uint16_t timeout, const char** reply)
{
    // The same command with fremu::Exit; the reply is handed out only with result 0.
    return runExport<FremuSimpleCommand>(withoutRequest(handle, timeout, reply, ReplyRule::OnSuccess), fremu::Exit);
}

VELMORA3_API int velmora3_fremu_open_shift(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                           const char** reply)
{
    // withNewTask makes execExport draw the connection's next task number just before the command
    // runs. *task receives it only when a frame went out, otherwise 0. Kept hands out any reply
    // text, so a rejection list reaches the caller even with a failing result.
    return runExport<FremuSimpleCommand>(withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::Kept), task),
                                         fremu::OpenShift);
}

VELMORA3_API int velmora3_fremu_close_shift(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                            const char** reply)
{
    // Same path as opening the shift, with fremu::CloseShift as the command's extra constructor
    // argument.
    return runExport<FremuSimpleCommand>(withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::Kept), task),
                                         fremu::CloseShift);
}

VELMORA3_API int velmora3_fremu_open_doc(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                         const char** reply)
{
    // Document commands with their own class take no extra constructor argument; runExport builds
    // them from the connection's host, port and serial alone.
    return runExport<CommandOpenDoc>(withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::Kept), task));
}

VELMORA3_API int velmora3_fremu_add_item(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                         const char** reply)
{
    return runExport<CommandAddItem>(withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::Kept), task));
}

VELMORA3_API int velmora3_fremu_cancel_doc(int handle, uint16_t timeout, uint32_t* task, const char** reply)
{
    // Cancelling sends no request text but still runs under a fresh task number, handed back
    // through *task.
    return runExport<FremuSimpleCommand>(
        withNewTask(withoutRequest(handle, timeout, reply, ReplyRule::OnSuccess), task), fremu::CancelDoc);
}

VELMORA3_API int velmora3_fremu_report_x(int handle, uint16_t timeout, uint32_t* task, const char** reply)
{
    // The X report without request text; report_xe below sends the same fremu::ReportX command
    // with the caller's text.
    return runExport<FremuSimpleCommand>(
        withNewTask(withoutRequest(handle, timeout, reply, ReplyRule::OnSuccess), task), fremu::ReportX);
}

VELMORA3_API int velmora3_fremu_report_xe(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                          const char** reply)
{
    // Only the request text differs from report_x, and a null json pointer here reads as the JSON
    // literal null rather than as no request.
    return runExport<FremuSimpleCommand>(
        withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::OnSuccess), task), fremu::ReportX);
}

VELMORA3_API int velmora3_fremu_close_doc(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                          const char** reply)
{
    // OnSuccess: for any result other than 0 the caller's reply pointer is set to null, even when
    // the command produced text.
    return runExport<CommandCloseDoc>(
        withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::OnSuccess), task));
}

VELMORA3_API int velmora3_fremu_get_money(int handle, uint16_t timeout, const char** reply)
{
    // No task number and no request text; only the reply of a successful call is handed out.
    return runExport<CommandGetMoney>(withoutRequest(handle, timeout, reply, ReplyRule::OnSuccess));
}

VELMORA3_API int velmora3_fremu_print(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                      const char** reply)
{
    return runExport<CommandPrint>(withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::Kept), task));
}

VELMORA3_API int velmora3_fremu_query(int handle, uint16_t timeout, uint32_t task, const char** reply)
{
    // Built by hand because the task number comes from the caller instead of the connection.
    // TaskMode::Given sends it unchanged, and with taskOut left null nothing is written back.
    ExportCall call;
    call.handle = handle;
    call.timeout = timeout;
    call.reply = reply;
    call.rule = ReplyRule::OnSuccess;
    call.taskMode = TaskMode::Given;
    call.givenTask = task;
    return runExport<CommandQuery>(call);
}

VELMORA3_API int velmora3_fremu_set_agent(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                          const char** reply)
{
    return runExport<CommandSetAgent>(withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::Kept), task));
}

VELMORA3_API int velmora3_fremu_report_state(int handle, uint16_t timeout, uint32_t* task, const char** reply)
{
    return runExport<FremuSimpleCommand>(
        withNewTask(withoutRequest(handle, timeout, reply, ReplyRule::OnSuccess), task), fremu::ReportState);
}

VELMORA3_API int velmora3_fremu_registration(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                             const char** reply)
{
    // This does not go through runExport: the registration sequence runs its own commands on the
    // connection and produces its own task number and reply. The call record is only for guarded,
    // which reads just reply and taskOut, so timeout is left out of it.
    ExportCall call;
    call.handle = handle;
    call.reply = reply;
    call.taskOut = task;
    return guarded(call, [&]() -> int {
        // Held as a shared pointer for the whole sequence, so a velmora3_close on another thread
        // cannot free the connection underneath it.
        const ConnectionPtr connection = findConnection(handle);
        if (!connection)
            return libresult::NotOpen;
        // The sequence leaves the caller's values alone on the paths where it hands
        // nothing back.
        quint32 taskNumber = task ? *task : 0;
        // With a null reply pointer the sequence starts from null; with a null task pointer it
        // starts from task 0.
        const char* replyText = reply ? *reply : nullptr;
        const int result = registration(connection.get(), connection->port, timeout, taskNumber, json, replyText);
        // Closed under the call: like every other export, nothing is handed back.
        if (result == libresult::NotOpen)
            return result;
        // Each out-parameter is written only when the caller passed one.
        if (task)
            *task = taskNumber;
        if (reply)
            *reply = replyText;
        return result;
    });
}

VELMORA3_API int velmora3_fremu_add_text(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                         const char** reply)
{
    // Free text for the open document; Kept, so a refusal list still comes back.
    return runExport<FremuSimpleCommand>(withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::Kept), task),
                                         fremu::AddText);
}

VELMORA3_API int velmora3_fremu_close_archive(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                              const char** reply)
{
    // Closing the archive takes request text and a fresh task number, and hands out a reply only
    // on result 0.
    return runExport<FremuSimpleCommand>(
        withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::OnSuccess), task), fremu::CloseArchive);
}

VELMORA3_API int velmora3_fremu_print_doc(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                          const char** reply)
{
    return runExport<CommandPrintDoc>(
        withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::OnSuccess), task));
}

VELMORA3_API int velmora3_fremu_reset(int handle, uint16_t timeout)
{
    // No reply and no task out-parameter. The rule stays OnSuccess with a null out, which handOut
    // ignores, and the command runs as task 0, so only the result reaches the caller.
    ExportCall call;
    call.handle = handle;
    call.timeout = timeout;
    return runExport<CommandFremuReset>(call);
}

VELMORA3_API int velmora3_fremu_keep_alive(int handle, uint16_t timeout, const char* json, const char** reply)
{
    // Takes request text but draws no task number from the connection, so it runs as task 0.
    return runExport<CommandKeepAlive>(withRequest(handle, timeout, json, reply, ReplyRule::OnSuccess));
}

VELMORA3_API int velmora3_fremu_add_footer(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                           const char** reply)
{
    return runExport<FremuSimpleCommand>(withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::Kept), task),
                                         fremu::AddFooter);
}

VELMORA3_API int velmora3_fremu_set_industry_props(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                                   const char** reply)
{
    return runExport<CommandSetIndProps>(withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::Kept), task));
}

VELMORA3_API int velmora3_fremu_set_client_info(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                                const char** reply)
{
    return runExport<CommandSetClientInfo>(
        withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::Kept), task));
}

VELMORA3_API int velmora3_fremu_query_marking(int handle, uint16_t timeout, uint32_t* task, const char* json,
                                              const char** reply)
{
    // Like close_doc and print_doc, the marking query hands out a reply only on result 0.
    return runExport<CommandQueryMarking>(
        withNewTask(withRequest(handle, timeout, json, reply, ReplyRule::OnSuccess), task));
}

} // extern "C"
