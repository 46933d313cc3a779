/*
 * Checks the tag dictionaries, the parser of tag-length-value streams and the codec that reads
 * JSON members and writes such items. Each item is a 16-bit tag and a 16-bit length, both
 * little-endian, then the value, so 07 00 02 00 01 00 is tag 7 with value 01 00. The main
 * dictionary's names serve as JSON keys for both the parser and the codec.
 */
#include "core/tlvdictionary.h"
#include "core/tlvfieldcodec.h"
#include "core/tlvparser.h"
#include "testenv.h"

#include <QTextCodec>
#include <QtTest>

#include <functional>
#include <thread>

namespace {
// Spaces are stripped so items can be written as spaced byte groups.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Runs a writer on a fresh buffer and returns what it appended, passing its success flag out
// through ok when one is given.
QByteArray written(const std::function<bool(QByteArray&)>& write, bool* ok = nullptr)
{
    QByteArray out;
    const bool r = write(out);
    if (ok)
        *ok = r;
    return out;
}
} // namespace

class TestTlv : public QObject
{
    Q_OBJECT
private slots:
    void dictionaries_data()
    {
        QTest::addColumn<int>("table");
        QTest::addColumn<int>("tag");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("main cmd") << 0 << 7 << 2 << "cmd";
        // Tags with no row, here 0 and 176, read back as type 0 with an empty name.
        QTest::newRow("main 0") << 0 << 0 << 0 << "";
        QTest::newRow("main 176") << 0 << 176 << 0 << "";
        QTest::newRow("main excise") << 0 << 137 << 8 << "excise";
        QTest::newRow("main props") << 0 << 175 << 0 << "additional_props";
        QTest::newRow("doc correction_date") << 1 << 128 << 2 << "correction_date";
        QTest::newRow("doc 112") << 1 << 112 << 0 << "";
        QTest::newRow("doc provider_inn") << 1 << 183 << 0 << "provider_inn";
        QTest::newRow("context goods_count") << 2 << 27 << 4 << "goods_count";
        QTest::newRow("context 19") << 2 << 19 << 0 << "";
    }
    void dictionaries()
    {
        QFETCH(int, table);
        QFETCH(int, tag);
        QFETCH(int, type);
        QFETCH(QString, name);
        const auto& r = TLVDictionaryRegistry::instance();
        const TLVDictionary* dicts[] = {r.main, r.document, r.context};
        const auto info = dicts[table]->lookup(quint16(tag));
        QCOMPARE(int(info.type), type);
        QCOMPARE(info.name, name);
    }

    void dictionarySizesAndRegistry()
    {
        const TLVDictionaryRegistry* seen[2] = {};
        // Two threads reach instance() at once; both must get the same object that a later call
        // returns.
        std::thread a([&] { seen[0] = &TLVDictionaryRegistry::instance(); });
        std::thread b([&] { seen[1] = &TLVDictionaryRegistry::instance(); });
        a.join();
        b.join();
        const auto& r = TLVDictionaryRegistry::instance();
        QCOMPARE(seen[0], &r);
        QCOMPARE(seen[1], &r);
        QCOMPARE(r.main->size(), 169);
        QCOMPARE(r.document->size(), 80);
        QCOMPARE(r.context->size(), 9);
    }

    void laterRowWins()
    {
        // Tag 5 appears twice and the later row replaces the earlier, so only one entry counts.
        const TLVDictionary::Entry rows[] = {{5, 1, "a"}, {5, 2, "b"}, {0, 0, nullptr}};
        TLVDictionary dict(rows);
        QCOMPARE(dict.size(), 1);
        QCOMPARE(int(dict.lookup(5).type), 2);
        QCOMPARE(dict.lookup(5).name, QString("b"));
        QCOMPARE(TLVDictionary(nullptr).size(), 0);
    }

    void parseStopsAtTruncatedItem()
    {
        TLVParser p;
        // Tag 7 holds two bytes; tag 9 claims three but only two follow, so parsing stops there
        // and keeps only the first item.
        p.parse(hex("07 00 02 00 01 00 09 00 03 00 AA BB"));
        QCOMPARE(p.value(7), hex("01 00"));
        QVERIFY(p.value(9).isEmpty());
        QCOMPARE(p.count(), 1);
        // A new parse discards earlier items, and a header cut short yields none.
        p.parse(hex("07 00 02"));
        QCOMPARE(p.count(), 0);
    }

    void repeatedTags()
    {
        TLVParser p;
        // Tag 0x76 = 118 appears twice: values() lists the later value first, and value() returns
        // the later one.
        p.parse(hex("76 00 01 00 0A 76 00 01 00 0B"));
        QCOMPARE(p.values(118), (QList<QByteArray>{hex("0B"), hex("0A")}));
        QCOMPARE(p.value(118), hex("0B"));
        QVERIFY(p.values(1).isEmpty());
    }

    void toUInt()
    {
        TLVParser p;
        // Tag 1 holds FF. Tag 2 holds six bytes, of which the first four are read little-endian as
        // 0x04030201. Tag 3 is absent, so the default 7 comes back.
        p.parse(hex("01 00 01 00 FF 02 00 06 00 01 02 03 04 05 06"));
        QCOMPARE(p.toUInt(1, 7), 255u);
        QCOMPARE(p.toUInt(2, 7), 0x04030201u);
        QCOMPARE(p.toUInt(3, 7), 7u);
    }

    void jsonFields()
    {
        TLVParser p(TLVDictionaryRegistry::instance().main);
        // Items are tag 3 = 04 00, tag 41 = "12", tag 2 = 04, tag 6 = C0 C1 and tag 176 = 01;
        // their dictionary names become JSON keys.
        p.parse(hex("03 00 02 00 04 00 29 00 02 00 31 32 02 00 01 00 04 06 00 02 00 C0 C1 B0 00 01 00 01"));
        Json j;
        QVERIFY(p.setJsonField(j, 3));
        QVERIFY(p.setJsonField(j, 41));
        QVERIFY(p.setJsonField(j, 2));
        QVERIFY(!p.setJsonField(j, 5));   // absent
        QVERIFY(!p.setJsonField(j, 176)); // present but unnamed
        // Keys come out in sorted order, not in the order they were set.
        QCOMPARE(QByteArray::fromStdString(velmora::dumpJson(j)), QByteArray(R"({"build":4,"flags":4,"name":"12"})"));
        // With a Windows-1251 codec, the bytes C0 C1 decode to the expected Cyrillic text.
        QVERIFY(p.setJsonField(j, 6, QTextCodec::codecForName("Windows-1251")));
        QCOMPARE(QString::fromStdString(j["serial"].get<std::string>()), QString::fromUtf8("АБ"));
        // Device junk that is not UTF-8 still dumps.
        QVERIFY(p.setJsonField(j, 6));
        QVERIFY(!velmora::dumpJson(j).empty());
        QVERIFY(p.setJsonValue<quint8>(j, 62, 1));
        QCOMPARE(j["force_print"].get<int>(), 1);
        TLVParser bare;
        // Without a dictionary there are no names, so nothing is set.
        bare.parse(hex("03 00 02 00 04 00"));
        Json none;
        QVERIFY(!bare.setJsonField(none, 3));
        QVERIFY(none.is_null());
    }

    void codecValues_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        // Tag 13 is user_id. Numbers truncate toward zero and true counts as 1. Text, null, an
        // absent member or a non-object gives the default -7, and out-of-range values clamp to the
        // int maximum.
        QTest::newRow("fraction") << QByteArray(R"({"user_id":2.9})") << qint64(2);
        QTest::newRow("negative fraction") << QByteArray(R"({"user_id":-2.9})") << qint64(-2);
        QTest::newRow("true") << QByteArray(R"({"user_id":true})") << qint64(1);
        QTest::newRow("text") << QByteArray(R"({"user_id":"5"})") << qint64(-7);
        QTest::newRow("null") << QByteArray(R"({"user_id":null})") << qint64(-7);
        QTest::newRow("absent") << QByteArray(R"({})") << qint64(-7);
        QTest::newRow("huge") << QByteArray(R"({"user_id":1e300})") << qint64(2147483647);
        QTest::newRow("not object") << QByteArray(R"([1])") << qint64(-7);
    }
    void codecValues()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
        QCOMPARE(qint64(codec.value<int>(velmora::parseJson(json), 13, -7)), expected);
    }

    void codecStringsAndPresence()
    {
        TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
        const Json j = velmora::parseJson(R"({"name":"AB","user_id":3})");
        QCOMPARE(codec.string(j, 41), std::string("AB"));
        // A numeric member read as a string gives an empty string, though contains() still reports
        // it present.
        QCOMPARE(codec.string(j, 13), std::string());
        QVERIFY(codec.contains(j, 13));
        QVERIFY(!codec.contains(j, 42));
        TLVFieldCodec none;
        QVERIFY(!none.contains(j, 13));
        QCOMPARE(none.value<int>(j, 13, 9), 9);
    }

    void codecWrites()
    {
        TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
        bool ok = false;
        // Written as tag 53, -1 fills four bytes; as tag 37 it fills eight, sign-extended for int
        // but zero-extended from quint8. As tag 36, one byte keeps only the low byte 0x34 of
        // 0x1234.
        QCOMPARE(written([&](QByteArray& s) { return codec.writeValue<int>(-1, 53, s); }, &ok),
                 hex("35 00 04 00 FF FF FF FF"));
        QVERIFY(ok);
        QCOMPARE(written([&](QByteArray& s) { return codec.writeValue<int>(-1, 37, s); }),
                 hex("25 00 08 00 FF FF FF FF FF FF FF FF"));
        QCOMPARE(written([&](QByteArray& s) { return codec.writeValue<quint8>(0xFF, 37, s); }),
                 hex("25 00 08 00 FF 00 00 00 00 00 00 00"));
        QCOMPARE(written([&](QByteArray& s) { return codec.writeValue<int>(0x1234, 36, s); }), hex("24 00 01 00 34"));
        // Tag 6 refuses an integer, and empty text is refused too; both write nothing.
        QVERIFY(written([&](QByteArray& s) { return codec.writeValue<int>(1, 6, s); }, &ok).isEmpty());
        QVERIFY(!ok);
        QVERIFY(written([&](QByteArray& s) { return codec.writeText("", 41, s); }, &ok).isEmpty());
        QVERIFY(!ok);
        QCOMPARE(written([&](QByteArray& s) { return codec.writeText("AB", 41, s); }), hex("29 00 02 00 41 42"));
        QCOMPARE(written([&](QByteArray& s) {
                     return codec.writeText("Яб", 41, s, QTextCodec::codecForName("Windows-1251"));
                 }),
                 hex("29 00 02 00 DF E1"));
        // Too long for the length field: refused, nothing written.
        const std::string longText(70000, 'a');
        // 70000 bytes exceed the 65535 that a 16-bit length can hold.
        QVERIFY(written([&](QByteArray& s) { return codec.writeText(longText, 41, s); }, &ok).isEmpty());
        QVERIFY(!ok);
    }

    void deviceInfo()
    {
        // The tag 1 value 3A 20 reads little-endian as 8250 (version), and tag 6 holds "123"
        // (serial).
        const Json only = deviceInfoToJson(hex("01 00 02 00 3A 20 06 00 03 00 31 32 33"));
        QCOMPARE(QByteArray::fromStdString(velmora::dumpJson(only)), QByteArray(R"({"serial":"123","version":8250})"));
        // Only a tag-7 item, or empty input, gives null JSON.
        QVERIFY(deviceInfoToJson(hex("07 00 02 00 01 00")).is_null());
        QVERIFY(deviceInfoToJson(QByteArray()).is_null());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestTlv)
#include "tst_tlv.moc"
