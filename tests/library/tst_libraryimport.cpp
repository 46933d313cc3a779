// Document import: the 404/405 exchange, the composed document in both text modes, the
// value conversions, and the bounds that keep a misbehaving device from holding a call.

#include "librarytest.h"
#include "testenv.h"

#include <QtTest>

#include <core/json.h>

using namespace librarytest;

// Registering FakeReply as a metatype allows a QList<FakeReply> data column in
// deviceEndsTheTransfer.
Q_DECLARE_METATYPE(FakeReply)

namespace {

QByteArray tlv(quint16 tag, const QByteArray& value)
{
    return faketlv::item(tag, value);
}

// A document is a little-endian 16-bit type and a 16-bit length of the TLV bytes, followed by
// those bytes. For example, document(2, tlv(1038, hex("07"))) starts 02 00 05 00, because a
// one-byte item takes five bytes.
QByteArray document(quint16 type, const QByteArray& tlvs)
{
    QByteArray out;
    out.append(char(type & 0xFF)).append(char(type >> 8));
    out.append(char(tlvs.size() & 0xFF)).append(char(tlvs.size() >> 8));
    return out + tlvs;
}

QByteArray hex(const char* digits)
{
    return QByteArray::fromHex(digits);
}

// A receipt with three items, names in CP866.
QByteArray receipt()
{
    // Numbers are little-endian. Price 0x1388 = 5000 hundredths becomes 500000 ten-thousandths.
    // Quantity 03 dc05 means three decimal places and 1500, which is 1.5, giving 15000. Tax value
    // 0x03e8 = 1000 becomes 100000. Tag 1162's bytes come back base64-encoded as "AQL/".
    const QByteArray bread = tlv(1030, hex("95aba5a1")) // Хлеб
                             + tlv(1079, hex("8813"))   // 5000 hundredths
                             + tlv(1023, hex("03dc05")) // 1500 thousandths
                             + tlv(1199, hex("01")) + tlv(1200, hex("e803")) + tlv(1214, hex("04"))
                             + tlv(1212, hex("01")) + tlv(1162, hex("0102ff")) + tlv(1197, hex("e8e2")); // шт
    const QByteArray cheese = tlv(1030, hex("91ebe0"))                                                   // Сыр
                              + tlv(1079, hex("10270000")) + tlv(1023, hex("0002")) + tlv(1199, hex("06"));
    const QByteArray milk = tlv(1030, "Milk 1L") + tlv(1199, hex("09"));
    // Tag 1020 total 0x2af8 = 11000 gives 1100000. Cash 05 gives 500. Tag 1077 skips two bytes and
    // reads 00000102 big-endian as 258. The trailing spaces of the company INN are kept.
    return document(3, tlv(1041, "9999078900001234") + tlv(1048, hex("8e8e8e")) // ООО
                           + tlv(1018, "7701234567  ") + tlv(1012, hex("80e26365")) + tlv(1077, hex("090900000102"))
                           + tlv(1038, hex("0500")) + tlv(1054, hex("01")) + tlv(1020, hex("f82a"))
                           + tlv(1021, hex("88a2a0adaea2")) // Иванов
                           + tlv(1031, hex("05")) + tlv(1081, hex("0000000000000001ff")) + tlv(1055, hex("02"))
                           + tlv(1228, "500100732259") + tlv(1227, "Client") + tlv(1059, bread) + tlv(1059, cheese)
                           + tlv(1059, milk));
}

Json expectedReceipt(bool escaped)
{
    auto text = [escaped](const char* utf8, const char* escapes) { return escaped ? Json(escapes) : Json(utf8); };
    Json data = {
        {"fd_doc_type", 3},
        {"fd_serial", "9999078900001234"},
        {"company_name", text("ООО", "\\u041e\\u041e\\u041e")},
        {"company_inn", "7701234567  "},
        {"fd_date", 1701044864u},
        {"fd_sign", 258},
        {"shift_id", 5},
        {"doc_kind", 1},
        {"check_total", 1100000},
        {"user_name", text("Иванов", "\\u0418\\u0432\\u0430\\u043d\\u043e\\u0432")},
        {"cash", 500},
        // Nine bytes: the lowest eight count.
        {"credit", quint64(0x0100000000000000ull) * 100u},
        {"taxcode", 2},
        {"client_inn", "500100732259"},
        {"client_name", text("Client", "\\u0043\\u006c\\u0069\\u0065\\u006e\\u0074")},
    };
    // Items appear in reverse order of arrival: milk, cheese, bread. Milk's tax code 09 maps to
    // tax_id 3, and cheese's 06 to 1.
    data["list"] = Json::array({
        {{"name", text("Milk 1L", "\\u004d\\u0069\\u006c\\u006b\\u0020\\u0031\\u004c")}, {"tax_id", 3}},
        {{"name", text("Сыр", "\\u0421\\u044b\\u0440")}, {"price", 1000000}, {"quant", 20000}, {"tax_id", 1}},
        {{"name", text("Хлеб", "\\u0425\\u043b\\u0435\\u0431")},
         {"price", 500000},
         {"quant", 15000},
         {"tax_id", 3},
         {"tax_value", 100000},
         {"payment_method", 4},
         {"item_attr", 1},
         {"mark_stamp", "AQL/"},
         {"unit", text("шт", "\\u0448\\u0442")}},
    });
    return {{"data", data}, {"extended", 0}, {"response", 0}};
}

} // namespace

class TestLibraryImport : public QObject
{
    Q_OBJECT

private:
    FakeRegister fake;

    // Answers 404 and every 405 with the pieces in turn, the last with status 5.
    void scriptPieces(const QList<QByteArray>& pieces)
    {
        for (int i = 0; i < pieces.size(); ++i) {
            const FakeReply reply =
                i + 1 < pieces.size() ? FakeReply::ok(pieces[i]) : FakeReply::withStatus(5, pieces[i]);
            fake.enqueue(i == 0 ? 404 : 405, reply);
        }
    }

private slots:
    void initTestCase() { QVERIFY(fake.start() != 0); }
    void cleanupTestCase() { fake.stop(); }

    void receiptInBothModes_data()
    {
        QTest::addColumn<bool>("escaped");
        QTest::newRow("UTF-8") << false;
        QTest::newRow("escaped") << true;
    }

    void receiptInBothModes()
    {
        QFETCH(bool, escaped);
        const int handle = openFake(fake);
        const QByteArray whole = receipt();
        // In three pieces, the last one empty.
        scriptPieces({whole.left(10), whole.mid(10), QByteArray()});
        const char* reply = nullptr;
        const int result = escaped ? velmora3_import_doc2(handle, 2000, j("{'fd_doc_id':12}").constData(), &reply)
                                   : velmora3_import_doc(handle, 2000, j("{'fd_doc_id':12}").constData(), &reply);
        QCOMPARE(result, 0);
        QVERIFY(reply);
        // Comparing parsed and re-dumped JSON ignores key order and spacing in the library's text.
        QCOMPARE(QByteArray::fromStdString(velmora::parseJson(reply).dump()),
                 QByteArray::fromStdString(expectedReceipt(escaped).dump()));
        QCOMPARE(fake.requests(404).size(), 1);
        // The requested document number 12 travels in the 404 request as unsigned value tag 20.
        QCOMPARE(fake.requests(404).first().uintValue(20), quint64(12));
        QCOMPARE(fake.requests(405).size(), 2);
        // Follow-up requests carry no body, only the command.
        for (const FakeRequest& next : fake.requests(405))
            QVERIFY(!next.hasBody);
        const QByteArray text(reply);
        // The escaped text must be pure ASCII with each escape's backslash doubled, so parsing it
        // yields the six-character escape literally, as expectedReceipt(true) holds.
        if (escaped) {
            // Plain ASCII, with the escapes' backslashes themselves escaped.
            for (const char c : text)
                QVERIFY(quint8(c) < 0x80);
            QVERIFY(text.contains(j("'company_name':'\\\\u041e\\\\u041e\\\\u041e'")));
        } else {
            QVERIFY(text.contains(j("'company_name':'ООО'")));
        }
        QCOMPARE(velmora3_close(handle), 0);
    }

    void values_data()
    {
        QTest::addColumn<QByteArray>("tlvs");
        QTest::addColumn<QByteArray>("data");

        auto item = [](const QByteArray& tlvs) { return tlv(1059, tlvs); };
        // Places 3 and value 15 give 0.015, which is 150 ten-thousandths. With four places, 15
        // stays 15. With six places, 0x7b = 123 gives 1.23 ten-thousandths, truncated to 1.
        QTest::newRow("quantity, three places") << item(tlv(1023, hex("030f"))) << QByteArray(j("[{'quant':150}]"));
        QTest::newRow("quantity, four places") << item(tlv(1023, hex("040f"))) << QByteArray(j("[{'quant':15}]"));
        QTest::newRow("quantity, six places") << item(tlv(1023, hex("067b"))) << QByteArray(j("[{'quant':1}]"));
        // A place count of 0xff leaves nothing representable, so the quantity reads 0 rather than
        // failing.
        QTest::newRow("quantity, more places than 64 bits")
            << item(tlv(1023, hex("ffffffffffffffffffff"))) << QByteArray(j("[{'quant':0}]"));
        QTest::newRow("quantity without digits") << item(tlv(1023, hex("03"))) << QByteArray(j("[{'quant':0}]"));
        // Code 1 maps to tax_id 3 and 6 maps to 1. An empty value maps like 1, to 3.
        QTest::newRow("tax codes") << item(tlv(1199, hex("01"))) + item(tlv(1199, hex("06")))
                                          + item(tlv(1199, QByteArray()))
                                   << QByteArray(j("[{'tax_id':3},{'tax_id':1},{'tax_id':3}]"));
        QTest::newRow("empty first-byte value")
            << item(tlv(1214, QByteArray())) << QByteArray(j("[{'payment_method':0}]"));
    }

    void values()
    {
        QFETCH(QByteArray, tlvs);
        QFETCH(QByteArray, data);
        const int handle = openFake(fake);
        fake.enqueue(404, FakeReply::withStatus(5, document(3, tlvs)));
        const char* reply = nullptr;
        QCOMPARE(velmora3_import_doc(handle, 2000, j("{'fd_doc_id':1}").constData(), &reply), 0);
        const Json json = velmora::parseJson(reply);
        QCOMPARE(QByteArray::fromStdString(json["data"]["list"].dump()), data);
        QCOMPARE(velmora3_close(handle), 0);
    }

    // An amount or quantity that no longer fits 64 bits once scaled to ten-thousandths is a
    // device data error, never a wrapped sum; the largest one that fits still passes.
    void overflowingSumsAreRefused_data()
    {
        QTest::addColumn<QByteArray>("tlvs");
        QTest::addColumn<int>("result");
        auto item = [](const QByteArray& tlvs) { return tlv(1059, tlvs); };
        // Cash is in hundredths and is multiplied by 100. The largest that fits is floor((2^64 −
        // 1) / 100) = 184467440737095516, whose little-endian bytes follow, and one more
        // overflows.
        QTest::newRow("cash all ones") << tlv(1031, hex("ffffffffffffffff")) << -7;
        QTest::newRow("largest cash") << tlv(1031, hex("5c8fc2f5285c8f02")) << 0;
        QTest::newRow("cash one past") << tlv(1031, hex("5d8fc2f5285c8f02")) << -7;
        QTest::newRow("item price") << item(tlv(1079, hex("ffffffffffffff7f"))) << -7;
        // With no places, 0x00ffffffffffffff times 10000 overflows. With two places,
        // 0xff00000000000000 times 100 overflows. With six places, dividing by 100 always fits.
        QTest::newRow("quantity, no places") << item(tlv(1023, hex("00ffffffffffffff00"))) << -7;
        QTest::newRow("quantity, two places") << item(tlv(1023, hex("0200000000000000ff"))) << -7;
        QTest::newRow("quantity, six places") << item(tlv(1023, hex("06ffffffffffffffff"))) << 0;
    }
    void overflowingSumsAreRefused()
    {
        QFETCH(QByteArray, tlvs);
        QFETCH(int, result);
        const int handle = openFake(fake);
        fake.enqueue(404, FakeReply::withStatus(5, document(3, tlvs)));
        const char* reply = "untouched";
        QCOMPARE(velmora3_import_doc(handle, 2000, j("{'fd_doc_id':1}").constData(), &reply), result);
        // The out pointer is null exactly when the call is refused, and set otherwise.
        QCOMPARE(reply == nullptr, result != 0);
        QCOMPARE(velmora3_close(handle), 0);
    }

    void shortDocuments_data()
    {
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<QByteArray>("data");
        // A document without items still reports list as null.
        QTest::newRow("no items") << document(2, tlv(1038, hex("07")))
                                  << QByteArray(j("{'fd_doc_type':2,'list':null,'shift_id':7}"));
        // Tags 1215, 1216 and 1217 hold hundredths: 1, 2 and 3 become 100, 200 and 300.
        QTest::newRow("advance, credit and other payments")
            << document(3, tlv(1215, hex("01")) + tlv(1216, hex("02")) + tlv(1217, hex("03")))
            << QByteArray(j("{'fd_doc_type':3,'list':null,'otherpay':300,'postpay':200,'prepay':100}"));
        // The header promises more than came: the rest reads as zero bytes.
        QTest::newRow("shorter than its length")
            << hex("0300ff00") + tlv(1031, hex("01")) << QByteArray(j("{'cash':100,'fd_doc_type':3,'list':null}"));
        // One byte yields only document type 1, with no further fields.
        QTest::newRow("shorter than its header") << hex("01") << QByteArray(j("{'fd_doc_type':1,'list':null}"));
        // The fiscal sign keeps only the byte after the first two. It reads big-endian with zeros
        // after it, 01 00 00 00 = 16777216.
        QTest::newRow("short fiscal sign") << document(3, tlv(1077, hex("090901")))
                                           << QByteArray(j("{'fd_doc_type':3,'fd_sign':16777216,'list':null}"));
    }

    void shortDocuments()
    {
        QFETCH(QByteArray, piece);
        QFETCH(QByteArray, data);
        const int handle = openFake(fake);
        fake.enqueue(404, FakeReply::withStatus(5, piece));
        const char* reply = nullptr;
        // An empty request text is accepted for import.
        QCOMPARE(velmora3_import_doc(handle, 2000, "", &reply), 0);
        QCOMPARE(QByteArray(reply), j("{'data':") + data + j(",'extended':0,'response':0}"));
        QCOMPARE(velmora3_close(handle), 0);
    }

    // A non-zero status ends the transfer at once. The reply carries that status and extended
    // value without data, and no further piece is requested.
    void deviceEndsTheTransfer_data()
    {
        QTest::addColumn<QList<FakeReply>>("answers");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("exchanges");
        QTest::newRow("last piece empty at once")
            << QList<FakeReply>{FakeReply::withStatus(5)} << QByteArray(j("{'extended':0,'response':5}")) << 1;
        FakeReply refused = FakeReply::withStatus(3);
        refused.extended = 17;
        QTest::newRow("refused after a piece")
            << QList<FakeReply>{FakeReply::ok("abc"), refused} << QByteArray(j("{'extended':17,'response':3}")) << 2;
    }

    void deviceEndsTheTransfer()
    {
        QFETCH(QList<FakeReply>, answers);
        QFETCH(QByteArray, reply);
        QFETCH(int, exchanges);
        const int handle = openFake(fake);
        for (const FakeReply& answer : answers)
            fake.enqueue(answer);
        const char* out = nullptr;
        QCOMPARE(velmora3_import_doc(handle, 2000, j("{'fd_doc_id':1}").constData(), &out), 0);
        QCOMPARE(QByteArray(out), reply);
        QCOMPARE(fake.requests(404).size() + fake.requests(405).size(), exchanges);
        QCOMPARE(velmora3_close(handle), 0);
    }

    // Two rows check the transfer bounds: one with empty pieces forever, one with 30000-byte
    // pieces that exceed what a document holds.
    void endlessTransferIsCut_data()
    {
        QTest::addColumn<int>("pieceSize");
        QTest::newRow("empty pieces forever") << 0;
        QTest::newRow("more bytes than a document holds") << 30000;
    }

    void endlessTransferIsCut()
    {
        QFETCH(int, pieceSize);
        const int handle = openFake(fake);
        // Every reply has status 0, so the device never ends the transfer itself.
        const FakeReply piece = FakeReply::ok(QByteArray(pieceSize, 'x'));
        fake.setHandler(404, [piece](const FakeRequest&) { return piece; });
        fake.setHandler(405, [piece](const FakeRequest&) { return piece; });
        const char* reply = "untouched";
        // The generous time-out makes the call end through the -7 refusal rather than -4.
        QCOMPARE(velmora3_import_doc(handle, 5000, j("{'fd_doc_id':1}").constData(), &reply), -7);
        QVERIFY(!reply);
        // No more than 4096 follow-up requests may be sent before the engine gives up.
        QVERIFY(fake.requests(405).size() <= 4096);
        QCOMPARE(velmora3_close(handle), 0);
    }

    void pieceLostMidway()
    {
        const int handle = openFake(fake);
        fake.enqueue(404, FakeReply::ok("abc"));
        // The follow-up request gets no answer, so the partly received document is discarded with
        // -4 after 200 ms.
        fake.enqueue(405, FakeReply::make(FakeReply::Silent));
        const char* reply = "untouched";
        QCOMPARE(velmora3_import_doc(handle, 200, j("{'fd_doc_id':1}").constData(), &reply), -4);
        QVERIFY(!reply);
        QCOMPARE(velmora3_close(handle), 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestLibraryImport)
#include "tst_libraryimport.moc"
