#pragma once

// Shared helpers of the library tests that talk to the fake register through the exports.

#include "fakeregister.h"
#include "velmora3.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <string>

namespace librarytest {

// An export with the caller's JSON (forms with a request) or without it; reply may be null.
using ExportFn = std::function<int(int handle, quint16 timeout, const char* json, const char** reply)>;

inline const std::map<std::string, ExportFn>& exports()
{
    static const std::map<std::string, ExportFn> table = {
        {"get_info", [](int h, quint16 t, const char*, const char** r) { return velmora3_get_info(h, t, r); }},
        {"get_state", [](int h, quint16 t, const char*, const char** r) { return velmora3_get_state(h, t, r); }},
        {"reset", [](int h, quint16 t, const char*, const char**) { return velmora3_reset(h, t); }},
        {"get_fd", velmora3_get_fd},
        {"get_fdstate", [](int h, quint16 t, const char*, const char** r) { return velmora3_get_fdstate(h, t, r); }},
        {"get_fdtag", velmora3_get_fdtag},
        {"set_datetime", velmora3_set_datetime},
        {"read_goods", velmora3_read_goods},
        {"write_goods", velmora3_write_goods},
        {"delete_goods", velmora3_delete_goods},
        {"import_doc", velmora3_import_doc},
        {"import_doc2", velmora3_import_doc2},
    };
    return table;
}

inline int call(const QByteArray& name, int handle, quint16 timeout, const char* json, const char** reply)
{
    return exports().at(name.toStdString())(handle, timeout, json, reply);
}

// JSON text written with single quotes, so that test tables stay readable: j("{'a':1}").
inline QByteArray j(const char* text)
{
    return QByteArray(text).replace('\'', '"');
}

// The information reply every fake connection opens with.
inline QByteArray infoBody()
{
    return faketlv::text(6, "0001234567") + faketlv::u16(1, 0x3040) + faketlv::u16(2, 120) + faketlv::u16(3, 2);
}

// Opens a connection to the fake, forgetting what it recorded before.
inline int openFake(FakeRegister& fake)
{
    fake.clear();
    fake.setHandler(1, [](const FakeRequest&) { return FakeReply::ok(infoBody()); });
    const char* reply = nullptr;
    return velmora3_open(fake.address().toUtf8().constData(), 2000, &reply);
}

} // namespace librarytest
