/*
 * Maps each register-emulation export of the library to its name, a command number and three
 * flags, and to an adapter that calls it through one common signature. The adapters drop the
 * arguments an export does not take, so tests can call any export by name with handle, timeout,
 * task pointer, JSON text and reply pointer. Lookups walk one static table built on first use. The
 * file also lists every export name the library is expected to have, encodes text as Windows-1251,
 * and builds a task-number TLV.
 */
#include "fremucalls.h"

#include "fakeregister.h"
#include "velmora3.h"

#include <QTextCodec>

#include <functional>
#include <map>

// A marker that callFremu compares by pointer, not by content. Passing this exact constant makes
// the export receive a null JSON pointer, while any other string, even one with the same text, is
// passed through.
const char* const NullPointer = "<null pointer>";

namespace {

using Caller = std::function<int(int, quint16, quint32*, const char*, const char**)>;

// One export: its description and the adapter that calls it.
struct Entry {
    FremuExport info;
    Caller call;
};

// The four adapter shapes. A passes handle, timeout and reply; B adds the JSON text; C adds the
// task pointer and JSON text; D passes the task pointer without JSON text.
#define FORM_A(fn) [](int h, quint16 t, quint32*, const char*, const char** r) { return fn(h, t, r); }
#define FORM_B(fn) [](int h, quint16 t, quint32*, const char* j, const char** r) { return fn(h, t, j, r); }
#define FORM_C(fn) [](int h, quint16 t, quint32* k, const char* j, const char** r) { return fn(h, t, k, j, r); }
#define FORM_D(fn) [](int h, quint16 t, quint32* k, const char*, const char** r) { return fn(h, t, k, r); }

const std::vector<Entry>& entries()
{
    // Built once on first call. report_x and report_xe share command 208.
    static const std::vector<Entry> table = {
        {{"enter", 201, false, false, true}, FORM_A(velmora3_fremu_enter)},
        {{"exit", 202, false, false, true}, FORM_A(velmora3_fremu_exit)},
        {{"open_shift", 203, true, true, true}, FORM_C(velmora3_fremu_open_shift)},
        {{"close_shift", 204, true, true, true}, FORM_C(velmora3_fremu_close_shift)},
        {{"open_doc", 205, true, true, true}, FORM_C(velmora3_fremu_open_doc)},
        {{"add_item", 206, true, true, true}, FORM_C(velmora3_fremu_add_item)},
        {{"cancel_doc", 207, false, true, true}, FORM_D(velmora3_fremu_cancel_doc)},
        {{"report_x", 208, false, true, true}, FORM_D(velmora3_fremu_report_x)},
        {{"report_xe", 208, true, true, true}, FORM_C(velmora3_fremu_report_xe)},
        {{"close_doc", 209, true, true, true}, FORM_C(velmora3_fremu_close_doc)},
        {{"get_money", 210, false, false, true}, FORM_A(velmora3_fremu_get_money)},
        {{"print", 211, true, true, true}, FORM_C(velmora3_fremu_print)},
        {{"query", 212, false, false, true},
         [](int h, quint16 t, quint32* k, const char*, const char** r) {
             // This export takes the task number by value, so a null task pointer is sent as 0.
             return velmora3_fremu_query(h, t, k ? *k : 0, r);
         }},
        {{"set_agent", 213, true, true, true}, FORM_C(velmora3_fremu_set_agent)},
        {{"report_state", 214, false, true, true}, FORM_D(velmora3_fremu_report_state)},
        {{"add_text", 218, true, true, true}, FORM_C(velmora3_fremu_add_text)},
        {{"close_archive", 219, true, true, true}, FORM_C(velmora3_fremu_close_archive)},
        {{"print_doc", 220, true, true, true}, FORM_C(velmora3_fremu_print_doc)},
        {{"reset", 223, false, false, false},
         [](int h, quint16 t, quint32*, const char*, const char**) { return velmora3_fremu_reset(h, t); }},
        {{"keep_alive", 224, true, false, true}, FORM_B(velmora3_fremu_keep_alive)},
        {{"add_footer", 225, true, true, true}, FORM_C(velmora3_fremu_add_footer)},
        {{"set_industry_props", 226, true, true, true}, FORM_C(velmora3_fremu_set_industry_props)},
        {{"set_client_info", 227, true, true, true}, FORM_C(velmora3_fremu_set_client_info)},
        {{"query_marking", 228, true, true, true}, FORM_C(velmora3_fremu_query_marking)},
    };
    return table;
}

} // namespace

// Returns the first entry with that name. The pointer refers into the static table, so it stays
// valid for the whole program. An unknown name gives nullptr.
const FremuExport* fremuExport(const QByteArray& name)
{
    for (const Entry& e : entries()) {
        if (name == e.info.name)
            return &e.info;
    }
    return nullptr;
}

// Copies every entry's description in table order.
QList<FremuExport> fremuExports()
{
    QList<FremuExport> list;
    for (const Entry& e : entries())
        list.append(e.info);
    return list;
}

// An unknown name ends the process through qFatal, so the final return is never reached.
int callFremu(const QByteArray& name, int handle, quint16 timeout, quint32* task, const char* json, const char** reply)
{
    for (const Entry& e : entries()) {
        if (name == e.info.name)
            return e.call(handle, timeout, task, json == NullPointer ? nullptr : json, reply);
    }
    qFatal("no export %s", name.constData());
    return 0;
}

// A fixed list of expected export names. It also holds names the table does not call, such as
// velmora3_open, velmora3_version and velmora3_fremu_registration.
QList<QByteArray> libraryExportNames()
{
    return {
        "velmora3_open",
        "velmora3_close",
        "velmora3_version",
        "velmora3_get_info",
        "velmora3_get_state",
        "velmora3_reset",
        "velmora3_set_datetime",
        "velmora3_get_fd",
        "velmora3_get_fdstate",
        "velmora3_get_fdtag",
        "velmora3_read_goods",
        "velmora3_write_goods",
        "velmora3_delete_goods",
        "velmora3_import_doc",
        "velmora3_import_doc2",
        "velmora3_fremu_enter",
        "velmora3_fremu_exit",
        "velmora3_fremu_open_shift",
        "velmora3_fremu_close_shift",
        "velmora3_fremu_open_doc",
        "velmora3_fremu_add_item",
        "velmora3_fremu_cancel_doc",
        "velmora3_fremu_report_x",
        "velmora3_fremu_report_xe",
        "velmora3_fremu_close_doc",
        "velmora3_fremu_get_money",
        "velmora3_fremu_print",
        "velmora3_fremu_query",
        "velmora3_fremu_set_agent",
        "velmora3_fremu_report_state",
        "velmora3_fremu_registration",
        "velmora3_fremu_add_text",
        "velmora3_fremu_close_archive",
        "velmora3_fremu_print_doc",
        "velmora3_fremu_reset",
        "velmora3_fremu_keep_alive",
        "velmora3_fremu_add_footer",
        "velmora3_fremu_set_industry_props",
        "velmora3_fremu_set_client_info",
        "velmora3_fremu_query_marking",
    };
}

// Encodes through the Qt codec registered as Windows-1251.
QByteArray cp1251(const QString& text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

// A single u32 TLV with tag 53 that carries the task number.
QByteArray taskItem(quint32 task)
{
    return faketlv::u32(53, task);
}
