/*
 * Checks the device version helpers with Qt data-driven tests. Each *_data slot builds a table of
 * rows, and the matching slot reads one row at a time with QFETCH and compares the helper's output
 * against it. The rows cover the window of supported versions, parsing version text into three
 * numbers, and a DeviceVersion filled from JSON and then reset by parse(). They also cover
 * RegistrationData read from raw JSON bytes, including broken and wrongly typed input.
 */
#include "model/deviceversion.h"
#include "model/registrationdata.h"
#include "testenv.h"

#include <QtTest>

class TestVersion : public QObject
{
    Q_OBJECT

private slots:
    void supported_data();
    void supported();
    void supportedText_data();
    void supportedText();
    void fromJson_data();
    void fromJson();
    void parsedRecord();
    void registration_data();
    void registration();
};

// The rows mark the edges of the accepted window. 2.54.46 and 2.54.0 pass while 2.54.45 fails,
// 2.63.46 passes while 2.64.100 fails, and 3.65.7 passes while 3.66.1 fails. Majors 1 and 4 fail
// whatever follows them.
void TestVersion::supported_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("ok");
    QTest::newRow("2.54.46") << 2 << 54 << 46 << true;
    QTest::newRow("2.54.0") << 2 << 54 << 0 << true;
    QTest::newRow("2.63.46") << 2 << 63 << 46 << true;
    QTest::newRow("3.65.7") << 3 << 65 << 7 << true;
    QTest::newRow("3.0.0") << 3 << 0 << 0 << true;
    QTest::newRow("2.54.45") << 2 << 54 << 45 << false;
    QTest::newRow("2.53.100") << 2 << 53 << 100 << false;
    QTest::newRow("2.64.100") << 2 << 64 << 100 << false;
    QTest::newRow("3.66.1") << 3 << 66 << 1 << false;
    QTest::newRow("4.60.100") << 4 << 60 << 100 << false;
    QTest::newRow("1.60.100") << 1 << 60 << 100 << false;
}

void TestVersion::supported()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(bool, ok);
    QCOMPARE(isSupportedVersion(major, minor, build), ok);
}

void TestVersion::supportedText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("build");
    QTest::addColumn<bool>("ok");
    // A build that is not digits ('*' or 'x') parses as 0 and still counts as supported. Text with
    // only two parts yields no numbers at all.
    QTest::newRow("star build") << "2.60.*" << 2 << 60 << 0 << true;
    QTest::newRow("two parts") << "3.64" << 0 << 0 << 0 << false;
    QTest::newRow("inside text") << "ver 3.64.120 beta" << 3 << 64 << 120 << true;
    QTest::newRow("letter build") << "2.60.x" << 2 << 60 << 0 << true;
    // defaultDeviceVersion() is expected to parse as 3.64.120 and be supported.
    QTest::newRow("default") << defaultDeviceVersion() << 3 << 64 << 120 << true;
    // A major too large for int comes back as 0, while the minor and build still parse. The text
    // as a whole is unsupported.
    QTest::newRow("huge numbers") << "99999999999.3.1" << 0 << 3 << 1 << false;
    QTest::newRow("empty") << "" << 0 << 0 << 0 << false;
}

void TestVersion::supportedText()
{
    QFETCH(QString, text);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, build);
    QFETCH(bool, ok);
    // Starting at -1 shows that parseVersion writes every output even when parsing fails, since
    // the failing rows expect 0 rather than -1.
    int a = -1, b = -1, c = -1;
    parseVersion(text, a, b, c);
    QCOMPARE(a, major);
    QCOMPARE(b, minor);
    QCOMPARE(c, build);
    QCOMPARE(isSupportedVersion(text), ok);
}

void TestVersion::fromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<int>("country");
    QTest::addColumn<QString>("text");
    // The version field packs major times 4096 plus minor: 12352 = 3 × 4096 + 64. Flags 5 give a
    // "d" suffix plus "Kz" and country 1, while flags 2 give "WiFi" and country 0.
    QTest::newRow("kz debug lan") << QByteArray(R"({"version":12352,"build":120,"flags":5})") << 3 << 64 << 1
                                  << "3.64.120d Lan Kz";
    QTest::newRow("wifi") << QByteArray(R"({"version":12352,"build":120,"flags":2})") << 3 << 64 << 0
                          << "3.64.120 WiFi";
    // A missing version leaves 0.0. A missing build prints as '*', and "Lan" appears when no flag
    // selects WiFi.
    QTest::newRow("no version") << QByteArray(R"({"build":7})") << 0 << 0 << 0 << "0.0.7 Lan";
    // A string version is ignored rather than parsed, so the numbers stay at 0.
    QTest::newRow("version text") << QByteArray(R"({"version":"3.64"})") << 0 << 0 << 0 << "0.0.* Lan";
    // A fractional version is cut down: 8246.9 gives 8246 = 2 × 4096 + 54, so 2.54.
    QTest::newRow("float version") << QByteArray(R"({"version":8246.9})") << 2 << 54 << 0 << "2.54.* Lan";
    // JSON that is an array rather than an object leaves every field at its default.
    QTest::newRow("not an object") << QByteArray("[1,2]") << 0 << 0 << 0 << "0.0.* Lan";
}

void TestVersion::fromJson()
{
    QFETCH(QByteArray, json);
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(int, country);
    QFETCH(QString, text);
    DeviceVersion v;
    v.fromJson(velmora::parseJson(json));
    // valid is expected after fromJson for every row, including the array and the missing-version
    // rows.
    QVERIFY(v.valid);
    QCOMPARE(v.major, major);
    QCOMPARE(v.minor, minor);
    QCOMPARE(v.country, country);
    QCOMPARE(v.toString(), text);
}

void TestVersion::parsedRecord()
{
    DeviceVersion v;
    v.fromJson(velmora::parseJson(R"({"version":12352,"serial":"00012345","goods_count":2000})"));
    QCOMPARE(v.serial, std::string("00012345"));
    QCOMPARE(v.goodsCount, 2000);
    // Parsing text after fromJson clears the JSON-only state: valid drops, serial empties, and a
    // build of 0 prints as '*'.
    v.parse(QStringLiteral("3.64.0"));
    QVERIFY(!v.valid);
    QVERIFY(v.serial.empty());
    QCOMPARE(v.toString(), QStringLiteral("3.64.*"));
    // Only the bit of value 4 chooses the country: every other bit set gives 0, and 4 alone gives
    // 1.
    QCOMPARE(countryFromFlags(0xFFFFFFFB), 0);
    QCOMPARE(countryFromFlags(4), 1);
}

void TestVersion::registration_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("devContext");
    QTest::addColumn<int>("taxcode");
    QTest::addColumn<int>("agents");
    QTest::addColumn<int>("ffd");
    QTest::addColumn<QString>("fdSerial");
    QTest::addColumn<QString>("regNumber");
    // An empty body, an empty object and truncated JSON all leave every field zero or empty
    // instead of failing.
    QTest::newRow("empty text") << QByteArray() << 0 << 0 << 0 << 0 << ""
                                << "";
    QTest::newRow("empty object") << QByteArray("{}") << 0 << 0 << 0 << 0 << ""
                                  << "";
    QTest::newRow("garbage") << QByteArray("{\"taxcode\":") << 0 << 0 << 0 << 0 << ""
                             << "";
    QTest::newRow("full") << QByteArray(R"({"dev_context":514,"taxcode":1,"agents":64,"ffd_version":4,)"
                                        R"("fd_serial":"12345","regnum":"67890"})")
                          << int(RegistrationData::AF_SHIFT_OPEN | RegistrationData::AF_FFD_VERSION)
                          << int(RegistrationData::BASE) << int(RegistrationData::COMMON) << 4 << "12345"
                          << "67890";
    // Only the low bits are kept: dev_context 70000 is 0x11170 and keeps 0x1170, and taxcode 257
    // keeps 1.
    QTest::newRow("low bits") << QByteArray(R"({"dev_context":70000,"taxcode":257})") << 0x1170 << 1 << 0 << 0 << ""
                              << "";
    // fd_number is not read. A string taxcode and a numeric fd_serial are skipped, but boolean
    // true for agents reads as 1.
    QTest::newRow("fd_number ignored, wrong types")
        << QByteArray(R"({"fd_number":"999","taxcode":"1","fd_serial":5,"agents":true})") << 0 << 0 << 1 << 0 << ""
        << "";
}

void TestVersion::registration()
{
    QFETCH(QByteArray, json);
    const RegistrationData r(json, true);
    QTEST(int(r.devContext), "devContext");
    QTEST(int(r.taxcode), "taxcode");
    QTEST(int(r.agents), "agents");
    QTEST(int(r.ffdVersion), "ffd");
    QTEST(r.fdSerial, "fdSerial");
    QTEST(r.regNumber, "regNumber");
    // None of the rows sets these two fields, so they stay 0 for every input.
    QCOMPARE(int(r.fdMode), 0);
    QCOMPARE(int(r.fdExtMode), 0);
}

VELMORA_TEST_GUILESS_MAIN(TestVersion)
#include "tst_version.moc"
