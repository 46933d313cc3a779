// Device data exports: state, reset, fiscal documents and tags, fiscal-drive state, date and
// time, goods, document import.

#include "device/commanddeletegoods.h"
#include "device/commandgetfd.h"
#include "device/commandgetfdstate.h"
#include "device/commandgetfdtag.h"
#include "device/commandgetstate.h"
#include "device/commandimport.h"
#include "device/commandreadgoods.h"
#include "device/commandreset.h"
#include "device/commandsetdatetime.h"
#include "device/commandwritegoods.h"
#include "exportsupport.h"
#include "velmora3.h"

using namespace velmora::lib;
using namespace velmora::lib::exportsupport;

extern "C" {

VELMORA3_API int velmora3_get_state(int handle, uint16_t timeout, const char** reply)
{
    return runExport<CommandGetState>(withoutRequest(handle, timeout, reply, ReplyRule::OnSuccess));
}

// There is no reply out-parameter, and handOut returns at once for a null out, so only the result
// comes back.
VELMORA3_API int velmora3_reset(int handle, uint16_t timeout)
{
    return runExport<CommandReset>(withoutRequest(handle, timeout, nullptr, ReplyRule::OnSuccess));
}

VELMORA3_API int velmora3_get_fd(int handle, uint16_t timeout, const char* json, const char** reply)
{
    // Kept hands out whatever reply text the command leaves, such as a rejection list, whatever
    // the result.
    return runExport<CommandGetFd>(withRequest(handle, timeout, json, reply, ReplyRule::Kept));
}

VELMORA3_API int velmora3_get_fdstate(int handle, uint16_t timeout, const char** reply)
{
    return runExport<CommandGetFdState>(withoutRequest(handle, timeout, reply, ReplyRule::OnSuccess));
}

VELMORA3_API int velmora3_get_fdtag(int handle, uint16_t timeout, const char* json, const char** reply)
{
    // Like get_fd, the tag read hands out any reply text whatever the result.
    return runExport<CommandGetFdTag>(withRequest(handle, timeout, json, reply, ReplyRule::Kept));
}

VELMORA3_API int velmora3_set_datetime(int handle, uint16_t timeout, const char* json, const char** reply)
{
    // OnSuccess means a refused or failed date write leaves *reply null, so the result code alone
    // tells why.
    return runExport<CommandSetDateTime>(withRequest(handle, timeout, json, reply, ReplyRule::OnSuccess));
}

VELMORA3_API int velmora3_read_goods(int handle, uint16_t timeout, const char* json, const char** reply)
{
    return runExport<CommandReadGoods>(withRequest(handle, timeout, json, reply, ReplyRule::Kept));
}

VELMORA3_API int velmora3_write_goods(int handle, uint16_t timeout, const char* json, const char** reply)
{
    // Kept, so the list of refused fields built by CommandWriteGoods::prepare reaches the caller.
    return runExport<CommandWriteGoods>(withRequest(handle, timeout, json, reply, ReplyRule::Kept));
}

VELMORA3_API int velmora3_delete_goods(int handle, uint16_t timeout, const char* json, const char** reply)
{
    return runExport<CommandDeleteGoods>(withRequest(handle, timeout, json, reply, ReplyRule::Kept));
}

VELMORA3_API int velmora3_import_doc(int handle, uint16_t timeout, const char* json, const char** reply)
{
    // Both import forms build the same command. The trailing 0 or 1 is passed to CommandImport's
    // constructor after the serial, and it is the only difference between them.
    return runExport<CommandImport>(withRequest(handle, timeout, json, reply, ReplyRule::OnSuccess), quint8(0));
}

VELMORA3_API int velmora3_import_doc2(int handle, uint16_t timeout, const char* json, const char** reply)
{
    return runExport<CommandImport>(withRequest(handle, timeout, json, reply, ReplyRule::OnSuccess), quint8(1));
}

} // extern "C"
