// The device data exports against the fake register: the request bytes each one sends,
// the requests the library refuses itself, and the reply JSON it makes of device answers.

#include "librarytest.h"
#include "testenv.h"

#include <QtTest>

#include <core/json.h>
#include <ctime>

using namespace librarytest;

// Registered so that FakeReply can be a column of the replies table.
Q_DECLARE_METATYPE(FakeReply)

namespace {

// Stands in a table column for a null pointer, which a QByteArray column cannot hold; textOrNull
// turns it back into nullptr.
const QByteArray NullText = "<null>";

const char* textOrNull(const QByteArray& text)
{
    return text == NullText ? nullptr : text.constData();
}

QByteArray hex(const char* digits)
{
    // Spaces are dropped first, so tables can group bytes as "1400 0400 01000000".
    return QByteArray::fromHex(QByteArray(digits).replace(' ', ""));
}

// A goods record as the device reads it back.
QByteArray goodsItem(quint16 id, const QByteArray& extra = {})
{
    return faketlv::item(130, faketlv::u16(129, id) + extra);
}

// The requests of a call, without the information request of the open.
QList<FakeRequest> callRequests(const FakeRegister& fake)
{
    // Drops every command 1 request, which is what openFake's open sends; fake.requests() holds
    // everything since the last clear.
    QList<FakeRequest> out;
    for (const FakeRequest& request : fake.requests())
        if (request.command != 1)
            out.append(request);
    return out;
}

// Five date-time bytes, then number and fiscal sign: the head of every document record.
QByteArray recordHead(const char* dateTime = "180c1f173b")
{
    // After the date-time come the document number 07000000 and the sign 04030201. Read
    // little-endian, they give fd_number 7 and fd_sign 16909060 (0x01020304) in every expected
    // reply below.
    return hex(dateTime) + hex("07000000") + hex("04030201");
}

} // namespace

class TestLibraryData : public QObject
{
    Q_OBJECT

private:
    FakeRegister fake;

private slots:
    void initTestCase() { QVERIFY(fake.start() != 0); }
    void cleanupTestCase() { fake.stop(); }

    // Rows: the export name, the request JSON, the command the single sent request must carry, and
    // its body. 1400 0400 01000000 is tag 20, four bytes, value 1.
    void requestBytes_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("body"); // empty: the frame carries no body

        QTest::newRow("get_fd") << QByteArray("get_fd") << QByteArray(j("{'fd_doc_id':1}")) << 102
                                << hex("1400 0400 01000000");
        // A boolean true goes out as the number 1.
        QTest::newRow("get_fd boolean") << QByteArray("get_fd") << QByteArray(j("{'fd_doc_id':true}")) << 102
                                        << hex("1400 0400 01000000");
        // fd_tag 1008 is 0x03f0, so it is written as f003 under tag 0x57.
        QTest::newRow("get_fdtag") << QByteArray("get_fdtag") << QByteArray(j("{'fd_tag':1008,'fd_doc_id':5}")) << 105
                                   << hex("1400 0400 05000000 5700 0200 f003");
        // Exports that take no request send a frame with no body.
        QTest::newRow("get_fdstate") << QByteArray("get_fdstate") << QByteArray() << 104 << QByteArray();
        QTest::newRow("get_state") << QByteArray("get_state") << QByteArray() << 6 << QByteArray();
        QTest::newRow("reset") << QByteArray("reset") << QByteArray() << 15 << QByteArray();

        QTest::newRow("set_datetime") << QByteArray("set_datetime") << QByteArray(j("{'date_time':258}")) << 18
                                      << hex("8b00 0400 02010000");
        // date_time keeps the low 32 bits: -1 becomes ffffffff, 4294967296 (2^32) becomes 0, and
        // 258.9 is cut to 258, that is 02010000.
        QTest::newRow("set_datetime -1") << QByteArray("set_datetime") << QByteArray(j("{'date_time':-1}")) << 18
                                         << hex("8b00 0400 ffffffff");
        QTest::newRow("set_datetime low 32 bits")
            << QByteArray("set_datetime") << QByteArray(j("{'date_time':4294967296}")) << 18
            << hex("8b00 0400 00000000");
        QTest::newRow("set_datetime fraction")
            << QByteArray("set_datetime") << QByteArray(j("{'date_time':258.9}")) << 18 << hex("8b00 0400 02010000");
        // A date given as text, or a request that is not JSON, is not refused: the command still
        // goes out without a body, and the call returns 0.
        QTest::newRow("set_datetime as text")
            << QByteArray("set_datetime") << QByteArray(j("{'date_time':'2024-01-01'}")) << 18 << QByteArray();
        QTest::newRow("set_datetime not JSON")
            << QByteArray("set_datetime") << QByteArray("{oops") << 18 << QByteArray();

        // A list becomes tag 132 holding one tag 129 number per element, in array order; 0c00 is
        // 12 bytes, two 6-byte TLVs.
        QTest::newRow("read list, array order")
            << QByteArray("read_goods") << QByteArray(j("{'list':[{'goods_id':3},{'goods_id':1}]}")) << 401
            << hex("8400 0c00 8100 0200 0300 8100 0200 0100");
        // A range becomes tag 131 with the first number, plus a tag 5 count when goods_count is a
        // number. A count that is not a number is left out rather than refused.
        QTest::newRow("read range") << QByteArray("read_goods") << QByteArray(j("{'range':{'goods_id':1}}")) << 401
                                    << hex("8300 0600 8100 0200 0100");
        QTest::newRow("read range with count")
            << QByteArray("read_goods") << QByteArray(j("{'range':{'goods_count':10,'goods_id':1}}")) << 401
            << hex("8300 0c00 8100 0200 0100 0500 0200 0a00");
        QTest::newRow("read range, unusable count")
            << QByteArray("read_goods") << QByteArray(j("{'range':{'goods_id':1,'goods_count':'ten'}}")) << 401
            << hex("8300 0600 8100 0200 0100");
        // An empty list still sends the command, with no body.
        QTest::newRow("read empty list") << QByteArray("read_goods") << QByteArray(j("{'list':[]}")) << 401
                                         << QByteArray();
        // When list is present it is used, and a broken range beside it is ignored.
        QTest::newRow("read list wins over broken range")
            << QByteArray("read_goods") << QByteArray(j("{'list':[{'goods_id':2}],'range':{}}")) << 401
            << hex("8400 0600 8100 0200 0200");
        // Goods numbers keep their low 16 bits: 70000 is 0x11170 and goes out as 7011, and -1 goes
        // out as ffff.
        QTest::newRow("read numbers cut to 16 bits")
            << QByteArray("read_goods") << QByteArray(j("{'list':[{'goods_id':70000},{'goods_id':-1}]}")) << 401
            << hex("8400 0c00 8100 0200 7011 8100 0200 ffff");

        QTest::newRow("delete range") << QByteArray("delete_goods")
                                      << QByteArray(j("{'range':{'goods_id':1,'goods_count':100}}")) << 403
                                      << hex("8300 0c00 8100 0200 0100 0500 0200 6400");
        QTest::newRow("delete list") << QByteArray("delete_goods") << QByteArray(j("{'list':[{'goods_id':7}]}")) << 403
                                     << hex("8400 0600 8100 0200 0700");
        QTest::newRow("delete empty list")
            << QByteArray("delete_goods") << QByteArray(j("{'list':[]}")) << 403 << QByteArray();

        // delete_before becomes the one-byte tag 136, ahead of any records. With an empty list
        // that byte is the whole body; without delete_before, an empty list sends no body.
        QTest::newRow("write delete_before only")
            << QByteArray("write_goods") << QByteArray(j("{'delete_before':1,'list':[]}")) << 402
            << hex("8800 0100 01");
        QTest::newRow("write empty list")
            << QByteArray("write_goods") << QByteArray(j("{'list':[]}")) << 402 << QByteArray();
        // Sorted by number; names and units in Windows-1251, the internal code as UTF-8;
        // empty optional texts and a price given as text are left out, an empty name is not.
        const QByteArray bread = faketlv::u16(129, 5) + faketlv::item(41, hex("d5ebe5e1"))
                                 + faketlv::item(40, "\xd0\xa5"
                                                     "1")
                                 + faketlv::item(134, hex("f8f2")) + faketlv::u8(118, 1) + faketlv::u64(37, 123400)
                                 + faketlv::u8(36, 2);
        // This record, listed second in the request, comes first in the expected body; the unknown
        // key other produces nothing.
        const QByteArray other = faketlv::u16(129, 2) + faketlv::item(41, QByteArray()) + faketlv::item(40, "a")
                                 + faketlv::item(133, "460") + faketlv::u8(118, 0) + faketlv::u8(36, 1);
        // Both records sit inside one tag 132, each as its own tag 130, after the delete_before
        // byte.
        QTest::newRow("write sorted records")
            << QByteArray("write_goods")
            << QByteArray(j(
                   "{'delete_before':true,'list':["
                   "{'goods_id':5,'name':'Хлеб','intcode':'Х1','barcode':'','unit':'шт','item_attr':1,'price':123400,'dept_id':2},"
                   "{'goods_id':2,'name':'','intcode':'a','barcode':'460','item_attr':0,'price':'12','dept_id':1,'other':7}]}"))
            << 402 << faketlv::u8(136, 1) + faketlv::item(132, faketlv::item(130, other) + faketlv::item(130, bread));

        QTest::newRow("import") << QByteArray("import_doc") << QByteArray(j("{'fd_doc_id':5}")) << 404
                                << hex("1400 0400 05000000");
        // fd_doc_id keeps the low 32 bits: 9223372036854775809 is 2^63+1, so it goes out as 1.
        QTest::newRow("import, number beyond 63 bits")
            << QByteArray("import_doc") << QByteArray(j("{'fd_doc_id':9223372036854775809}")) << 404
            << hex("1400 0400 01000000");
        // Unlike get_fd, import sends 0 for a number given as text or for an empty request,
        // instead of refusing.
        QTest::newRow("import, number as text")
            << QByteArray("import_doc") << QByteArray(j("{'fd_doc_id':'5'}")) << 404 << hex("1400 0400 00000000");
        QTest::newRow("import empty request")
            << QByteArray("import_doc2") << QByteArray() << 404 << hex("1400 0400 00000000");
    }

    void requestBytes()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, request);
        QFETCH(int, command);
        QFETCH(QByteArray, body);
        const int handle = openFake(fake);
        // A successful open returns a positive handle.
        QVERIFY(handle > 0);
        // Command 404 is answered with status 5, yet the import rows still expect 0, so a device
        // status does not make the call fail.
        fake.setHandler(404, [](const FakeRequest&) { return FakeReply::withStatus(5); });
        const char* reply = nullptr;
        QCOMPARE(call(name, handle, 2000, request.constData(), &reply), 0);
        const QList<FakeRequest> requests = callRequests(fake);
        // Exactly one request per call, besides the open's.
        QCOMPARE(requests.size(), 1);
        const FakeRequest& sent = requests.first();
        QVERIFY(sent.frameOk);
        QCOMPARE(int(sent.command), command);
        QCOMPARE(sent.serial, QByteArray("0001234567"));
        // Serial, client version (u32), command (u16) and the body last, nothing else.
        QList<quint16> tags;
        for (const auto& item : sent.envelope)
            tags.append(item.first);
        // Envelope order: serial (6), client version (65), command (7), and then the body (9) only
        // when there is one.
        QList<quint16> expectedTags{6, 65, 7};
        if (!body.isEmpty())
            expectedTags.append(9);
        QCOMPARE(tags, expectedTags);
        // The client version 0x0309003a in little-endian order; it is the same 3<<24|9<<16|58 the
        // C test checks.
        QCOMPARE(sent.envelope.at(1).second.toHex(), QByteArray("3a000903"));
        // The command number takes two bytes.
        QCOMPARE(sent.envelope.at(2).second.size(), 2);
        QCOMPARE(sent.hasBody, !body.isEmpty());
        QCOMPARE(sent.body.toHex(), body.toHex());
        QCOMPARE(velmora3_close(handle), 0);
    }

    // Rows: the export, the request (NullText for a null pointer), the expected result, and the
    // reply text. NullText means the reply pointer must be set to null.
    void refused_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("reply");

        // For get_fd, a null pointer or JSON null gives -9. Any other unusable request gives -8,
        // with a reply naming the fields it lacks.
        QTest::newRow("get_fd null pointer") << QByteArray("get_fd") << NullText << -9 << NullText;
        QTest::newRow("get_fd null") << QByteArray("get_fd") << QByteArray("null") << -9 << NullText;
        QTest::newRow("get_fd number as text")
            << QByteArray("get_fd") << QByteArray(j("{'fd_doc_id':'1'}")) << -8 << QByteArray(j("['fd_doc_id']"));
        QTest::newRow("get_fd not JSON") << QByteArray("get_fd") << QByteArray("{") << -8
                                         << QByteArray(j("['fd_doc_id']"));
        QTest::newRow("get_fd array") << QByteArray("get_fd") << QByteArray("[1]") << -8
                                      << QByteArray(j("['fd_doc_id']"));
        // 100000 levels of nesting are refused with -8, like any other request without the field.
        QTest::newRow("get_fd nested beyond reason")
            << QByteArray("get_fd") << QByteArray(100000, '[') + QByteArray(100000, ']') << -8
            << QByteArray(j("['fd_doc_id']"));
        QTest::newRow("get_fdtag without document")
            << QByteArray("get_fdtag") << QByteArray(j("{'fd_tag':1008}")) << -8 << QByteArray(j("['fd_doc_id']"));
        // Both missing fields are listed, in sorted order.
        QTest::newRow("get_fdtag empty") << QByteArray("get_fdtag") << QByteArray("{}") << -8
                                         << QByteArray(j("['fd_doc_id','fd_tag']"));
        QTest::newRow("set_datetime null pointer") << QByteArray("set_datetime") << NullText << -9 << NullText;

        // Each faulty list element is reported as an object keyed by the field it lacks, holding
        // the element itself.
        QTest::newRow("read one bad element")
            << QByteArray("read_goods") << QByteArray(j("{'list':[{'goods_id':1},{'name':'x'}]}")) << -8
            << QByteArray(j("[{'goods_id':{'name':'x'}}]"));
        // A list that is not an array is reported as list, followed by the value given.
        QTest::newRow("read list as object") << QByteArray("read_goods") << QByteArray(j("{'list':{'goods_id':5}}"))
                                             << -8 << QByteArray(j("['list',{'goods_id':5}]"));
        QTest::newRow("read range without number")
            << QByteArray("read_goods") << QByteArray(j("{'range':{}}")) << -8 << QByteArray(j("['goods_id']"));
        // With neither list nor range, or with a request that is not an object, the result is -8
        // and no reply text is handed out.
        QTest::newRow("read without selector") << QByteArray("read_goods") << QByteArray("{}") << -8 << NullText;
        QTest::newRow("read array") << QByteArray("read_goods") << QByteArray("[1,2]") << -8 << NullText;
        QTest::newRow("read null") << QByteArray("read_goods") << QByteArray("null") << -9 << NullText;
        // 11000 elements of six bytes each make 66000 bytes, more than a 16-bit length field holds
        // (65535), so the list is refused before anything is sent.
        QByteArray many = j("{'list':[");
        for (int i = 0; i < 11000; ++i)
            many += (i ? "," : "") + QByteArray(j("{'goods_id':1}"));
        many += "]}";
        QTest::newRow("read list too long for its length field")
            << QByteArray("read_goods") << many << -8 << QByteArray(j("['list']"));
        QTest::newRow("delete range without number")
            << QByteArray("delete_goods") << QByteArray(j("{'range':{'goods_count':5}}")) << -8
            << QByteArray(j("['goods_id']"));

        // When no usable list is found, its name is reported twice.
        QTest::newRow("write empty object")
            << QByteArray("write_goods") << QByteArray("{}") << -8 << QByteArray(j("['list','list']"));
        QTest::newRow("write list as empty object")
            << QByteArray("write_goods") << QByteArray(j("{'list':{}}")) << -8 << QByteArray(j("['list']"));
        // A lone number counts as one record, so goods_id, name, intcode, item_attr and dept_id
        // are each reported as faults holding that number.
        QTest::newRow("write list as number")
            << QByteArray("write_goods") << QByteArray(j("{'list':5}")) << -8
            << QByteArray(j("['list',{'goods_id':5},{'name':5},{'intcode':5},{'item_attr':5},{'dept_id':5}]"));
        QTest::newRow("write not an object")
            << QByteArray("write_goods") << QByteArray("[1]") << -8 << QByteArray(j("['list','list']"));
        QTest::newRow("write not JSON") << QByteArray("write_goods") << QByteArray("") << -8
                                        << QByteArray(j("['list','list']"));
        // A goods number given as text is a fault of goods_id, and the element is echoed back with
        // its keys sorted.
        QTest::newRow("write number as text")
            << QByteArray("write_goods")
            << QByteArray(j("{'list':[{'goods_id':'1','name':'a','intcode':'b','item_attr':1,'dept_id':1}]}")) << -8
            << QByteArray(j("[{'goods_id':{'dept_id':1,'goods_id':'1','intcode':'b','item_attr':1,'name':'a'}}]"));
        // Every record and every field is named, records in sorted order (those without a
        // number last), fields in record order; a lone number among records is a record too.
        QTest::newRow("write several faults")
            << QByteArray("write_goods")
            << QByteArray(j(
                   "{'list':[7,{'goods_id':9,'name':'a','intcode':'b'},{'goods_id':3,'name':'a','intcode':'b','item_attr':1,'dept_id':1,'barcode':null}]}"))
            << -8
            << QByteArray(j(
                   "[{'barcode':{'barcode':null,'dept_id':1,'goods_id':3,'intcode':'b','item_attr':1,'name':'a'}},"
                   "{'item_attr':{'goods_id':9,'intcode':'b','name':'a'}},{'dept_id':{'goods_id':9,'intcode':'b','name':'a'}},"
                   "{'goods_id':7},{'name':7},{'intcode':7},{'item_attr':7},{'dept_id':7}]"));
        // A unit, when present, must be text.
        QTest::newRow("write unit not a text")
            << QByteArray("write_goods")
            << QByteArray(j("{'list':[{'goods_id':1,'name':'a','intcode':'b','item_attr':1,'dept_id':1,'unit':5}]}"))
            << -8
            << QByteArray(j("[{'unit':{'dept_id':1,'goods_id':1,'intcode':'b','item_attr':1,'name':'a','unit':5}}]"));
        QTest::newRow("write null") << QByteArray("write_goods") << QByteArray("null") << -9 << NullText;

        // import refuses a null pointer or JSON null with -8, where get_fd, set_datetime,
        // read_goods and write_goods give -9.
        QTest::newRow("import null pointer") << QByteArray("import_doc") << NullText << -8 << NullText;
        QTest::newRow("import null") << QByteArray("import_doc2") << QByteArray("null") << -8 << NullText;
        QTest::newRow("import not JSON") << QByteArray("import_doc") << QByteArray("{\"fd_doc_id\":") << -8 << NullText;
    }

    void refused()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, request);
        QFETCH(int, result);
        QFETCH(QByteArray, reply);
        const int handle = openFake(fake);
        QVERIFY(handle > 0);
        // The pointer starts as "untouched", so both a reply set to null and a reply set to text
        // show that it was written.
        const char* out = "untouched";
        QCOMPARE(call(name, handle, 2000, textOrNull(request), &out), result);
        if (reply == NullText)
            QVERIFY(!out);
        else
            QCOMPARE(QByteArray(out), reply);
        // A refused call sends nothing after the open.
        QCOMPARE(callRequests(fake).size(), 0);
        QCOMPARE(velmora3_close(handle), 0);
    }

    void overlongTextRefused()
    {
        const int handle = openFake(fake);
        // 70000 bytes is more than a 16-bit TLV length can hold, so the record is refused with one
        // fault naming name.
        const QByteArray name(70000, 'x');
        const QByteArray request =
            j("{'list':[{'goods_id':1,'name':'") + name + j("','intcode':'b','item_attr':1,'dept_id':1}]}");
        const char* reply = nullptr;
        QCOMPARE(velmora3_write_goods(handle, 2000, request.constData(), &reply), -8);
        const Json list = velmora::parseJson(reply);
        QVERIFY(list.is_array() && list.size() == 1 && list[0].contains("name"));
        QCOMPARE(callRequests(fake).size(), 0);
        QCOMPARE(velmora3_close(handle), 0);
    }

    // Rows: the export, the request, the single queued device answer, and the expected reply JSON.
    // Keys come out sorted, and response and extended come from the device status.
    void replies_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<FakeReply>("answer");
        QTest::addColumn<QByteArray>("reply");

        QTest::newRow("state, drive and registration numbers")
            << QByteArray("get_state") << QByteArray()
            << FakeReply::ok(faketlv::text(24, "9999") + faketlv::text(28, "0001"))
            << QByteArray(j("{'data':{'fd_serial':'9999','regnum':'0001'},'extended':0,'response':0}"));
        // Texts such as company_name are converted from the device code page, while company_inn is
        // passed through as it is.
        QTest::newRow("state texts in the device code page")
            << QByteArray("get_state") << QByteArray()
            << FakeReply::ok(faketlv::item(91, hex("cecece20d0eeece0f8eae0")) + faketlv::text(92, "7701")
                             + faketlv::u16(23, 3) + faketlv::u32(139, 1700000000))
            << QByteArray(j(
                   "{'data':{'company_inn':'7701','company_name':'ООО Ромашка','date_time':1700000000,'dev_context':3},'extended':0,'response':0}"));
        // Addresses, operator and site names and the e-mail field in the device code page;
        // taxpayer IDs and the automaton number as they are.
        QTest::newRow("state, every text field")
            << QByteArray("get_state") << QByteArray()
            << FakeReply::ok(faketlv::item(93, hex("cceef1eae2e0")) + faketlv::item(94, hex("e7e0eb2031"))
                             + faketlv::item(95, hex("d2e0eaf1eaeeec")) + faketlv::text(96, "7704211201")
                             + faketlv::text(97, "nalog.ru") + faketlv::item(98, hex("eae0f1f1e8f0406d2e7275"))
                             + faketlv::text(99, "A-17") + faketlv::u8(26, 1) + faketlv::u8(49, 2) + faketlv::u8(27, 4)
                             + faketlv::u8(25, 8))
            << QByteArray(j("{'data':{'agents':8,'automat_number':'A-17','fd_ext_mode':2,'fd_mode':1,"
                            "'fns_site':'nalog.ru','ofd_inn':'7704211201','ofd_name':'Такском',"
                            "'sale_address':'Москва','sale_location':'зал 1','sender_email':'кассир@m.ru',"
                            "'taxcode':4},'extended':0,'response':0}"));
        // A body with no known tag gives data null, not an empty object.
        QTest::newRow("state without known tags")
            << QByteArray("get_state") << QByteArray() << FakeReply::ok(faketlv::u8(999, 1))
            << QByteArray(j("{'data':null,'extended':0,'response':0}"));
        // A nonzero status leaves data out altogether and reports only the status and the extended
        // code.
        FakeReply refusedState = FakeReply::withStatus(3);
        refusedState.extended = 12;
        QTest::newRow("state refused by the device")
            << QByteArray("get_state") << QByteArray() << refusedState << QByteArray(j("{'extended':12,'response':3}"));

        QTest::newRow("drive state")
            << QByteArray("get_fdstate") << QByteArray()
            << FakeReply::ok(faketlv::u8(79, 3) + faketlv::text(24, "123") + faketlv::item(83, hex("05")))
            << QByteArray(j("{'data':{'fd_phase':3,'fd_serial':'123','fd_waiting':5},'extended':0,'response':0}"));
        QTest::newRow("drive state, every field")
            << QByteArray("get_fdstate") << QByteArray()
            << FakeReply::ok(faketlv::text(24, "9960440300000001") + faketlv::u32(18, 1700000000)
                             + faketlv::u32(16, 321) + faketlv::u8(78, 9) + faketlv::u8(79, 3) + faketlv::u16(43, 12)
                             + faketlv::u16(86, 4) + faketlv::u8(82, 1) + faketlv::u16(83, 2) + faketlv::u32(84, 300)
                             + faketlv::u32(85, 1700000100) + faketlv::u32(80, 1800000000) + faketlv::u8(81, 29)
                             + faketlv::u8(88, 1) + faketlv::u32(89, 1) + faketlv::u32(90, 1690000000)
                             + faketlv::u8(124, 4) + faketlv::u8(125, 3))
            << QByteArray(j("{'data':{'fd_expired':1800000000,'fd_flags':9,'fd_last_date':1700000000,"
                            "'fd_last_doc':321,'fd_phase':3,'fd_reg_count':1,'fd_reg_date':1690000000,"
                            "'fd_reg_document':1,'fd_reg_left':29,'fd_serial':'9960440300000001',"
                            "'fd_shift_state':1,'fd_waiting':2,'fd_waiting_date':1700000100,"
                            "'fd_waiting_document':300,'ffd_version':4,'kkt_ffd_version':3,"
                            "'shift_doc_number':4,'shift_id':12},'extended':0,'response':0}"));
        // A document tag is returned as base64 of its raw bytes: 01 02 ff becomes "AQL/".
        QTest::newRow("document tag") << QByteArray("get_fdtag") << QByteArray(j("{'fd_doc_id':1,'fd_tag':2}"))
                                      << FakeReply::ok(faketlv::item(21, hex("0102ff")))
                                      << QByteArray(j("{'data':{'base64':'AQL/'},'extended':0,'response':0}"));
        // Without tag 21 in the answer, data is null.
        QTest::newRow("document tag missing")
            << QByteArray("get_fdtag") << QByteArray(j("{'fd_doc_id':1,'fd_tag':2}"))
            << FakeReply::ok(faketlv::u8(19, 1)) << QByteArray(j("{'data':null,'extended':0,'response':0}"));

        // Tag 8 in a goods record becomes that record's response; b has no tag 8, so its reply
        // entry has no response key.
        const QByteArray a =
            goodsItem(1, faketlv::item(41, hex("cff0eeeaeb")) + faketlv::u64(37, 123400) + faketlv::u16(8, 0));
        const QByteArray b = goodsItem(2, faketlv::text(133, "460") + faketlv::u8(36, 4));
        const QByteArray c = goodsItem(3, faketlv::item(134, hex("eae3")) + faketlv::u16(8, 7));
        // The device returns records 1, 2 and 3, and the reply lists them as 3, 2, 1.
        QTest::newRow("goods last record first")
            << QByteArray("read_goods") << QByteArray(j("{'range':{'goods_id':1,'goods_count':3}}"))
            << FakeReply::ok(a + b + c)
            << QByteArray(
                   j("{'data':[{'goods_id':3,'response':7,'unit':'кг'},{'barcode':'460','dept_id':4,'goods_id':2},"
                     "{'goods_id':1,'name':'Прокл','price':123400,'response':0}],'extended':0,'response':0}"));
        // The internal code is read back through the device code page too.
        QTest::newRow("goods, every field")
            << QByteArray("read_goods") << QByteArray(j("{'list':[{'goods_id':6}]}"))
            << FakeReply::ok(goodsItem(6, faketlv::item(40, hex("d5eb31")) + faketlv::u64(137, 5000)
                                              + faketlv::u8(118, 1) + faketlv::u8(119, 2)))
            << QByteArray(j("{'data':[{'excise':5000,'goods_id':6,'intcode':'Хл1','item_attr':1,'item_attr_ext':2}],"
                            "'extended':0,'response':0}"));
        // An answer that holds no goods records gives data null.
        QTest::newRow("goods none") << QByteArray("read_goods") << QByteArray(j("{'list':[{'goods_id':1}]}"))
                                    << FakeReply::ok(faketlv::u8(5, 0))
                                    << QByteArray(j("{'data':null,'extended':0,'response':0}"));
        QTest::newRow("write outcome last record first")
            << QByteArray("write_goods") << QByteArray(j("{'list':[]}"))
            << FakeReply::ok(goodsItem(4, faketlv::u16(8, 0) + faketlv::text(41, "x"))
                             + goodsItem(9, faketlv::u16(8, 2)))
            << QByteArray(
                   j("{'data':[{'goods_id':9,'response':2},{'goods_id':4,'response':0}],'extended':0,'response':0}"));
        // delete_goods reports no data even when the device answers with a body.
        QTest::newRow("delete with a body")
            << QByteArray("delete_goods") << QByteArray(j("{'list':[]}")) << FakeReply::ok(faketlv::u8(5, 1))
            << QByteArray(j("{'data':null,'extended':0,'response':0}"));
        // An empty success answer gives a reply without a data key.
        QTest::newRow("clock set") << QByteArray("set_datetime") << QByteArray(j("{'date_time':1}")) << FakeReply::ok()
                                   << QByteArray(j("{'extended':0,'response':0}"));
    }

    void replies()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, request);
        QFETCH(FakeReply, answer);
        QFETCH(QByteArray, reply);
        const int handle = openFake(fake);
        // Queued after the open, so it answers the export's own request rather than the
        // information request.
        fake.enqueue(answer);
        const char* out = nullptr;
        QCOMPARE(call(name, handle, 2000, request.constData(), &out), 0);
        QVERIFY(out);
        QCOMPARE(QByteArray(out), reply);
        QCOMPARE(velmora3_close(handle), 0);
    }

    // Rows: the get_fd answer body (document type in tag 19, record in tag 21) and the expected
    // data object; head holds the fd_date that the default record head yields.
    void fiscalDocuments_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("data");

        const QByteArray head = j("'fd_date':1735689540,");
        // After the head come an operation byte and a five-byte sum, multiplied by 100 in the
        // reply: 10 27 00 00 00 is 10000, giving summa 1000000.
        QTest::newRow("receipt")
            << faketlv::u8(19, 3) + faketlv::item(21, recordHead() + hex("01 1027000000"))
            << QByteArray(j("{") + head
                          + j("'fd_doc_type':3,'fd_number':7,'fd_sign':16909060,'operation':1,'summa':1000000}"));
        // The sum takes five bytes: ff ff ff ff ff is 1099511627775, and times 100 that is
        // 109951162777500.
        QTest::newRow("correction receipt, widest sum")
            << faketlv::u8(19, 31) + faketlv::item(21, recordHead() + hex("02 ffffffffff"))
            << QByteArray(
                   j("{") + head
                   + j("'fd_doc_type':31,'fd_number':7,'fd_sign':16909060,'operation':2,'summa':109951162777500}"));
        // Two bytes after the head give the shift number; 0a00 is 10.
        QTest::newRow("shift closing")
            << faketlv::u8(19, 5) + faketlv::item(21, recordHead() + hex("0a00"))
            << QByteArray(j("{") + head + j("'fd_doc_type':5,'fd_number':7,'fd_sign':16909060,'shift_number':10}"));
        // inn is a 12-byte field whose trailing zero bytes are dropped. Then come a 20-character
        // registration number, a taxcode byte and a mode byte.
        QTest::newRow("registration")
            << faketlv::u8(19, 1)
                   + faketlv::item(21,
                                   recordHead() + "7701234567" + hex("0000") + "00000000012345678901" + hex("01 02"))
            << QByteArray(
                   j("{") + head
                   + j("'fd_doc_type':1,'fd_number':7,'fd_sign':16909060,'inn':'7701234567','kkt_regnum':'00000000012345678901','mode':2,'taxcode':1}"));
        // In a registration change, trailing zero bytes of the number field are dropped too, and a
        // third byte gives reason.
        QTest::newRow("registration change")
            << faketlv::u8(19, 11)
                   + faketlv::item(21, recordHead() + "770123456789" + "0000000001" + QByteArray(10, '\0')
                                           + hex("01 02 05"))
            << QByteArray(
                   j("{") + head
                   + j("'fd_doc_type':11,'fd_number':7,'fd_sign':16909060,'inn':'770123456789','kkt_regnum':'0000000001','mode':2,'reason':5,'taxcode':1}"));
        QTest::newRow("drive closing")
            << faketlv::u8(19, 6) + faketlv::item(21, recordHead() + "770123456789" + "00000000012345678901")
            << QByteArray(
                   j("{") + head
                   + j("'fd_doc_type':6,'fd_number':7,'fd_sign':16909060,'inn':'770123456789','kkt_regnum':'00000000012345678901'}"));
        // Four bytes of count (3), then a five-byte date-time read the same way as the head's.
        QTest::newRow("settlement state")
            << faketlv::u8(19, 21) + faketlv::item(21, recordHead() + hex("03000000 18050607 08"))
            << QByteArray(
                   j("{") + head
                   + j("'fd_doc_type':21,'fd_number':7,'fd_sign':16909060,'first_waiting_date':1714979280,'wait_count':3}"));
        // An unknown type yields only fd_doc_type; with no tag 19 at all, data is null.
        QTest::newRow("unknown type") << faketlv::u8(19, 7) + faketlv::item(21, recordHead())
                                      << QByteArray(j("{'fd_doc_type':7}"));
        QTest::newRow("no type") << faketlv::item(21, recordHead()) << QByteArray("null");

        // Short records: only the fields they hold in full.
        QTest::newRow("receipt without its sum")
            << faketlv::u8(19, 3) + faketlv::item(21, recordHead() + hex("01 1027"))
            << QByteArray(j("{") + head + j("'fd_doc_type':3,'fd_number':7,'fd_sign':16909060,'operation':1}"));
        // A field cut short is left out of the reply.
        QTest::newRow("registration cut in its number")
            << faketlv::u8(19, 1) + faketlv::item(21, recordHead() + "770123456789" + "00000")
            << QByteArray(j("{") + head + j("'fd_doc_type':1,'fd_number':7,'fd_sign':16909060,'inn':'770123456789'}"));
        // Fewer than the five date bytes give no fd_date at all.
        QTest::newRow("three bytes") << faketlv::u8(19, 3) + faketlv::item(21, hex("180c1f"))
                                     << QByteArray(j("{'fd_doc_type':3}"));
        QTest::newRow("no record") << faketlv::u8(19, 2) << QByteArray(j("{'fd_doc_type':2}"));

        // Month 13 is carried into the following year; this record comes out as 1735689600, 60
        // seconds after the default head's 1735689540.
        QTest::newRow("month 13 rolls into the next year")
            << faketlv::u8(19, 2) + faketlv::item(21, recordHead("180d010000") + hex("0100"))
            << QByteArray(
                   j("{'fd_date':1735689600,'fd_doc_type':2,'fd_number':7,'fd_sign':16909060,'shift_number':1}"));
        // A date beyond the range of a 32-bit clock is clamped to 4294967295.
        QTest::newRow("past the 32-bit clock")
            << faketlv::u8(19, 2) + faketlv::item(21, recordHead("3201010000") + hex("0100"))
            << QByteArray(
                   j("{'fd_date':4294967295,'fd_doc_type':2,'fd_number':7,'fd_sign':16909060,'shift_number':1}"));
    }

    void fiscalDocuments()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, data);
        const int handle = openFake(fake);
        fake.enqueue(FakeReply::ok(body));
        const char* reply = nullptr;
        // Each row answers one get_fd for document 7 and expects data wrapped with a zero status
        // and extended code.
        QCOMPARE(velmora3_get_fd(handle, 2000, j("{'fd_doc_id':7}").constData(), &reply), 0);
        QVERIFY(reply);
        QCOMPARE(QByteArray(reply), j("{'data':") + data + j(",'extended':0,'response':0}"));
        QCOMPARE(velmora3_close(handle), 0);
    }

    void documentDateInLocalTime()
    {
        // The same record read on a computer three hours east of UTC.
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "<+03>-3");
        tzset();
        const int handle = openFake(fake);
        fake.enqueue(FakeReply::ok(faketlv::u8(19, 2) + faketlv::item(21, recordHead() + hex("0100"))));
        const char* reply = nullptr;
        const int result = velmora3_get_fd(handle, 2000, j("{'fd_doc_id':7}").constData(), &reply);
        // TZ is restored before any check, so a failing check cannot leave the zone changed. The
        // expected 1735678740 is 1735689540 minus 10800 seconds: the same wall-clock time read
        // three hours east.
        qputenv("TZ", zone);
        tzset();
        QCOMPARE(result, 0);
        QVERIFY(QByteArray(reply).contains(j("'fd_date':1735678740")));
        QCOMPARE(velmora3_close(handle), 0);
    }

    void handleNotOpen()
    {
        // Every export in the table, including those that take no request, returns -1 for a handle
        // never opened and leaves the reply pointer as it was.
        for (const auto& entry : exports()) {
            const char* reply = "untouched";
            QCOMPARE(entry.second(424242, 100, "{}", &reply), -1);
            QCOMPARE(QByteArray(reply), QByteArray("untouched"));
        }
    }

    void resetResultOnly()
    {
        const int handle = openFake(fake);
        fake.enqueue(FakeReply::withStatus(3));
        // reset reports only whether the exchange happened: a device status of 3 still gives 0,
        // while no answer within 200 ms gives -4.
        QCOMPARE(velmora3_reset(handle, 2000), 0);
        fake.enqueue(FakeReply::make(FakeReply::Silent));
        QCOMPARE(velmora3_reset(handle, 200), -4);
        QCOMPARE(velmora3_close(handle), 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLibraryData)
#include "tst_librarydata.moc"
