// The library's request writer: which JSON values become TLVs, in which width and code page.

#include "core/codepages.h"
#include "testenv.h"
#include "transport/fieldcodec.h"

#include <QtTest>

using namespace velmora::lib;

class TestFieldCodec : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the tag to write, whether Windows-1251 is passed as the code page, whether
    // write reports success, and the hex it appends. A TLV is the tag and the length as
    // little-endian 16-bit values followed by the value, so tag 20 holding 7 is 1400 0400
    // 07000000.
    void write_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("cp1251");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QByteArray>("bytes"); // hex

        QTest::newRow("u32") << QByteArray(R"({"fd_doc_id":7})") << 20 << false << true
                             << QByteArray("1400040007000000");
        // A number given as text, null or an array is not written for a number tag; write returns
        // false and out stays empty.
        QTest::newRow("number as text") << QByteArray(R"({"fd_doc_id":"7"})") << 20 << false << false << QByteArray();
        QTest::newRow("null") << QByteArray(R"({"fd_doc_id":null})") << 20 << false << false << QByteArray();
        QTest::newRow("array") << QByteArray(R"({"fd_doc_id":[7]})") << 20 << false << false << QByteArray();
        QTest::newRow("boolean in one byte")
            << QByteArray(R"({"force_print":true})") << 62 << false << true << QByteArray("3e00010001");
        // Numbers are cut toward zero, not rounded: 2.9 writes 2, and -1.9 writes -1, whose two
        // bytes are ffff.
        QTest::newRow("fraction cut") << QByteArray(R"({"force_print":2.9})") << 62 << false << true
                                      << QByteArray("3e00010002");
        QTest::newRow("negative fraction cut toward zero")
            << QByteArray(R"({"user_id":-1.9})") << 13 << false << true << QByteArray("0d000200ffff");
        QTest::newRow("negative in two bytes")
            << QByteArray(R"({"user_id":-1})") << 13 << false << true << QByteArray("0d000200ffff");
        // The width comes from the tag, not from the JSON value: tag 37 takes eight bytes, so -2
        // becomes fe followed by seven ff.
        QTest::newRow("negative widened to eight bytes")
            << QByteArray(R"({"price":-2})") << 37 << false << true << QByteArray("25000800feffffffffffffff");
        // An empty text is still written, with length 0000.
        QTest::newRow("empty text still written")
            << QByteArray(R"({"text":""})") << 42 << false << true << QByteArray("2a000000");
        QTest::newRow("text for a number tag")
            << QByteArray(R"({"user_id":"5"})") << 13 << false << false << QByteArray();
        QTest::newRow("number for a text tag") << QByteArray(R"({"text":5})") << 42 << false << false << QByteArray();
        // The length counts encoded bytes: the same three letters take 3 bytes in Windows-1251 and
        // 6 in UTF-8.
        QTest::newRow("code page counts its own bytes")
            << QByteArray(R"({"name":"Сыр"})") << 41 << true << true << QByteArray("29000300d1fbf0");
        QTest::newRow("UTF-8 without a code page")
            << QByteArray(R"({"name":"Сыр"})") << 41 << false << true << QByteArray("29000600d0a1d18bd180");
        // A value is written only when the tag's key is present in an object with the kind of
        // value the tag takes. In every other case write returns false and appends nothing, which
        // the empty expected hex checks.
        QTest::newRow("tag without a name") << QByteArray(R"({"":1})") << 176 << false << false << QByteArray();
        QTest::newRow("key absent") << QByteArray(R"({"other":1})") << 20 << false << false << QByteArray();
        QTest::newRow("not an object") << QByteArray(R"([{"fd_doc_id":7}])") << 20 << false << false << QByteArray();
    }

    void write()
    {
        QFETCH(QByteArray, request);
        QFETCH(int, tag);
        QFETCH(bool, cp1251);
        QFETCH(bool, written);
        QFETCH(QByteArray, bytes);
        const Json json = velmora::parseJson(request);
        QByteArray out;
        const FieldCodec codec;
        // A null code page leaves text as UTF-8.
        QCOMPARE(codec.write(json, quint16(tag), out, cp1251 ? codepages::windows1251() : nullptr), written);
        QCOMPARE(out.toHex(), bytes);
    }

    void writeBytesNeedsBytes()
    {
        QByteArray out;
        const FieldCodec codec;
        // Raw bytes are refused when empty or for a number tag, and a refusal appends nothing; tag
        // 132 with "ab" gives 8400 0200 6162.
        QVERIFY(!codec.writeBytes(QByteArray(), 132, out));
        QVERIFY(!codec.writeBytes("x", 129, out)); // a number tag takes no raw bytes
        QVERIFY(out.isEmpty());
        QVERIFY(codec.writeBytes("ab", 132, out));
        QCOMPARE(out.toHex(), QByteArray("840002006162"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestFieldCodec)
#include "tst_fieldcodec.moc"
