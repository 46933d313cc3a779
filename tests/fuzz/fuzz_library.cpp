// The library's two outside inputs. Even first bytes: the rest is a caller's request text,
// sent through an export (chosen by the second byte) to the fake register on loopback,
// which answers every command. Odd first bytes: the rest is a device's reply body, given
// to the decoder of every command. Nothing may crash, leak, hang or read outside a buffer,
// and every reply handed out must be JSON text.
#include "device/commanddeletegoods.h"
#include "device/commandgetfd.h"
#include "device/commandgetfdstate.h"
#include "device/commandgetfdtag.h"
#include "device/commandgetinfo.h"
#include "device/commandgetstate.h"
#include "device/commandimport.h"
#include "device/commandreadgoods.h"
#include "device/commandwritegoods.h"
#include "fakeregister.h"
#include "velmora3.h"

#include <QByteArray>

#include <core/json.h>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace velmora::lib;

namespace {

// Builds a document body: two fixed leading bytes, the TLV area's size as a 16-bit little-endian
// number, then the TLV area. That area holds one plain TLV and a tag-1059 TLV that nests two
// further TLVs, so decoders also walk a nested item. If the area were 300 bytes, the two size
// bytes would be 0x2C then 0x01.
QByteArray receiptDocument()
{
    const QByteArray item = faketlv::item(1030, "\x95\xab") + faketlv::item(1023, QByteArray::fromHex("030f"));
    const QByteArray tlvs = faketlv::item(1048, "\x8e") + faketlv::item(1059, item);
    QByteArray doc = QByteArray::fromHex("0300");
    doc.append(char(tlvs.size() & 0xFF)).append(char(tlvs.size() >> 8));
    return doc + tlvs;
}

// One fake register and one library connection to it, shared by every fuzz input so the register
// is started only once per process.
struct Device {
    FakeRegister fake;
    QByteArray address;
    int handle = 0;
    int calls = 0;

    // The fake register answers command 1 with an info body and command 404 with status 5 and the
    // receipt document. It answers 405 with status 5 and no body, and every other command with
    // success and a single u8 TLV, so each export always gets a reply.
    Device()
    {
        fake.start();
        address = fake.address().toUtf8();
        const QByteArray info = faketlv::text(6, "0001234567") + faketlv::u16(1, 0x3040);
        fake.setHandler(1, [info](const FakeRequest&) { return FakeReply::ok(info); });
        const QByteArray doc = receiptDocument();
        fake.setHandler(404, [doc](const FakeRequest&) { return FakeReply::withStatus(5, doc); });
        fake.setHandler(405, [](const FakeRequest&) { return FakeReply::withStatus(5); });
        fake.setDefaultHandler([](const FakeRequest&) { return FakeReply::ok(faketlv::u8(19, 3)); });
        reopen();
    }

    // Closes the old connection only when a handle was ever opened, since handles start at 0. A
    // failed open aborts the run: every later export call needs a live handle.
    void reopen()
    {
        if (handle > 0)
            velmora3_close(handle);
        const char* reply = nullptr;
        handle = velmora3_open(address.constData(), 5000, &reply);
        if (handle <= 0)
            std::abort();
    }

    // Kept replies pile up on a connection: start a fresh one now and then.
    int next()
    {
        // The connection is reopened on calls 500, 1000, 1500 and so on.
        if (++calls % 500 == 0)
            reopen();
        return handle;
    }
};

// A function-local static, built on the first input and kept for all later ones.
Device& device()
{
    static Device d;
    return d;
}

// A null reply passes, because some exports set none (reset takes no reply pointer at all). Any
// other reply must be complete JSON text, which nlohmann::json::accept checks without building a
// value.
void checkReply(const char* reply)
{
    if (reply && !nlohmann::json::accept(reply))
        std::abort();
}

// which % 12 picks one of twelve exports, so every byte value maps to one. Cases 8 to 10 send no
// request text, and case 11 neither sends text nor gets a reply.
void fuzzRequest(quint8 which, const std::string& request)
{
    Device& d = device();
    const int handle = d.next();
    const char* json = request.c_str();
    const char* reply = nullptr;
    const quint16 timeout = 5000;
    switch (which % 12) {
    case 0:
        velmora3_get_fd(handle, timeout, json, &reply);
        break;
    case 1:
        velmora3_get_fdtag(handle, timeout, json, &reply);
        break;
    case 2:
        velmora3_set_datetime(handle, timeout, json, &reply);
        break;
    case 3:
        velmora3_read_goods(handle, timeout, json, &reply);
        break;
    case 4:
        velmora3_write_goods(handle, timeout, json, &reply);
        break;
    case 5:
        velmora3_delete_goods(handle, timeout, json, &reply);
        break;
    case 6:
        velmora3_import_doc(handle, timeout, json, &reply);
        break;
    case 7:
        velmora3_import_doc2(handle, timeout, json, &reply);
        break;
    case 8:
        velmora3_get_state(handle, timeout, &reply);
        break;
    case 9:
        velmora3_get_fdstate(handle, timeout, &reply);
        break;
    case 10:
        velmora3_get_info(handle, timeout, &reply);
        break;
    case 11:
        velmora3_reset(handle, timeout);
        break;
    }
    checkReply(reply);
}

// Every command decoder gets the same body, and each result goes to dumpJson, so whatever a
// decoder built is also serialised.
void fuzzBody(const QByteArray& body)
{
    const QString host = QStringLiteral("127.0.0.1");
    const QString serial = QStringLiteral("1");
    auto dump = [](const Json& json) { velmora::dumpJson(json); };
    dump(CommandGetInfo(host, 1, serial).parse(body));
    dump(CommandGetState(host, 1, serial).parse(body));
    dump(CommandGetFd(host, 1, serial).parse(body));
    dump(CommandGetFdTag(host, 1, serial).parse(body));
    dump(CommandGetFdState(host, 1, serial).parse(body));
    dump(CommandReadGoods(host, 1, serial).parse(body));
    dump(CommandWriteGoods(host, 1, serial).parse(body));
    dump(CommandDeleteGoods(host, 1, serial).parse(body));
    // The fiscal-document decoder runs once for each of seven document type numbers, each into a
    // fresh Json.
    for (quint32 type : {1u, 2u, 3u, 6u, 11u, 21u, 31u}) {
        Json data;
        decodeFiscalDocument(data, type, body);
        dump(data);
    }
    // The import path runs for modes 0 and 1. The body is handed over as if it had been collected
    // from the device, then composed, and the reply text must be JSON.
    for (quint8 mode : {quint8(0), quint8(1)}) {
        CommandImport import(host, 1, serial, mode);
        import.setCollected(body);
        import.composeDocument();
        checkReply(import.replyText().constData());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The first two bytes are control bytes, so shorter inputs are skipped.
    if (size < 2)
        return 0;
    const char* rest = reinterpret_cast<const char*>(data) + 2;
    const size_t length = size - 2;
    if (data[0] % 2 == 0)
        fuzzRequest(data[1], std::string(rest, length).c_str());
    else
        fuzzBody(QByteArray(rest, int(length)));
    return 0;
}
