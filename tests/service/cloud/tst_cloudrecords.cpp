/*
 * Unit tests for the cloud record types and for the jsonString and jsonId readers. The records are
 * account, address, user info and name, organisation and its info, and KKT and its info; they read
 * from nlohmann JSON, compare fields with saved copies and write JSON back. Each test builds
 * records from JSON text and checks their fields, changesToJson (null when nothing differs from
 * the committed copy) and toJson output. For bad input it checks the id of the exception raised,
 * which raisedId reports so that data rows can hold expected ids. A read that throws partway keeps
 * fields already assigned and leaves later fields untouched.
 */
#include "cloud/cloudaccount.h"
#include "cloud/cloudaddress.h"
#include "cloud/cloudjson.h"
#include "cloud/cloudkkt.h"
#include "cloud/cloudkktinfo.h"
#include "cloud/cloudorganisation.h"
#include "testenv.h"

#include <QtTest>

using nlohmann::json;

namespace {

// Parses with the library defaults, so malformed text throws parse_error; it is only given
// literals that the tests expect to parse.
json J(const char* text)
{
    return json::parse(text);
}

// Compact dump; the default nlohmann object type keeps keys sorted, which is why every expected
// text lists keys alphabetically.
QByteArray dumped(const json& value)
{
    return QByteArray::fromStdString(value.dump());
}

// Runs `action` and returns the id of the JSON library's exception it raised, or 0.
template <class E, class F>
int raisedId(F action, QString* what = nullptr)
{
    try {
        action();
    } catch (const E& e) {
        if (what)
            *what = QString::fromUtf8(e.what());
        // Exceptions of other types are not caught here, so they leave the lambda and fail the
        // test instead of yielding an id.
        return e.id;
    }
    // Returning 0 lets callers test "!= 0" for whether anything was raised.
    return 0;
}

} // namespace

// Each slot with a _data twin runs once per row the twin adds, and QFETCH reads that row's columns
// by name.
class TestCloudRecords : public QObject
{
    Q_OBJECT

private slots:
    void jsonStringValues_data();
    void jsonStringValues();
    void jsonStringRefusesOtherTypes();
    void ids_data();
    void ids();
    void mistypedIds_data();
    void mistypedIds();
    void nonObjectRefusedBeforeAnyChange();
    void typeErrorKeepsLaterFields();
    void accountReadAndWrite();
    void addressChangeTracking();
    void userInfoChanges();
    void infoRecordsWriteWholeShape();
    void organisationInfoReading();
    void kktInfoReading();
    void parseStoredText_data();
    void parseStoredText();
    void parseRoundTrip();
    void displayTexts_data();
    void displayTexts();
    void kktAndOrganisationWrite();
};

void TestCloudRecords::jsonStringValues_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << QByteArray(R"({"k":"abc"})") << "abc";
    QTest::newRow("cyrillic") << QByteArray(R"({"k":"Москва"})") << "Москва";
    // A null value, an absent key and a non-object top level all read as empty text rather than
    // throwing.
    QTest::newRow("null value") << QByteArray(R"({"k":null})") << "";
    QTest::newRow("absent") << QByteArray(R"({"other":"x"})") << "";
    QTest::newRow("array") << QByteArray(R"(["k","v"])") << "";
    QTest::newRow("string value") << QByteArray(R"("k")") << "";
    QTest::newRow("null") << QByteArray("null") << "";
    QTest::newRow("number") << QByteArray("5") << "";
    QTest::newRow("stops at NUL") << QByteArray(R"({"k":"ab\u0000cd"})") << "ab";
}

void TestCloudRecords::jsonStringValues()
{
    QFETCH(QByteArray, object);
    QFETCH(QString, expected);
    // Every row looks up key "k"; only the object text varies.
    const QString value = jsonString(json::parse(object.toStdString()), "k");
    QCOMPARE(value, expected);
}

void TestCloudRecords::jsonStringRefusesOtherTypes()
{
    // Numbers, booleans, objects and arrays are refused rather than converted: each must raise
    // type_error 302 with the library's type message.
    for (const char* text : {R"({"k":5})", R"({"k":true})", R"({"k":{}})", R"({"k":[]})"}) {
        QString what;
        // The message is captured so that a failing check prints what was actually raised.
        const int id = raisedId<json::type_error>([&] { jsonString(J(text), "k"); }, &what);
        QCOMPARE(id, 302);
        QVERIFY2(what.contains("type must be string, but is"), qPrintable(what));
    }
}

void TestCloudRecords::ids_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("integer") << QByteArray(R"({"id":42})") << qint64(42);
    // Fractions truncate toward zero: 5.9 gives 5 and -5.9 gives -5, not -6.
    QTest::newRow("fraction") << QByteArray(R"({"id":5.9})") << qint64(5);
    QTest::newRow("negative fraction") << QByteArray(R"({"id":-5.9})") << qint64(-5);
    // 9007199254740993 is 2^53+1, which a double cannot hold, so an exact match shows the value is
    // read as an integer and not through a double.
    QTest::newRow("above 32 bits") << QByteArray(R"({"id":9007199254740993})") << qint64(9007199254740993LL);
    QTest::newRow("largest") << QByteArray(R"({"id":9223372036854775807})") << qint64(9223372036854775807LL);
    // The smallest qint64 is written as -max-1 because the literal 9223372036854775808 does not
    // fit a signed long long.
    QTest::newRow("smallest") << QByteArray(R"({"id":-9223372036854775808})") << qint64(-9223372036854775807LL - 1);
}

void TestCloudRecords::ids()
{
    QFETCH(QByteArray, object);
    QFETCH(qint64, expected);
    QCOMPARE(jsonId(json::parse(object.toStdString()), "id"), expected);
    json kkt = json::parse(object.toStdString());
    // Copying the id into "organisation" lets one row check both CloudKkt id fields.
    kkt["organisation"] = kkt["id"];
    const CloudKkt record(kkt);
    QCOMPARE(record.id, expected);
    QCOMPARE(record.organisation, expected);
}

void TestCloudRecords::mistypedIds_data()
{
    QTest::addColumn<QByteArray>("object");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("id");
    // String, boolean and null ids are type errors (302), never coerced to numbers.
    QTest::newRow("string") << QByteArray(R"({"id":"5"})") << "type" << 302;
    QTest::newRow("boolean") << QByteArray(R"({"id":true})") << "type" << 302;
    QTest::newRow("null") << QByteArray(R"({"id":null})") << "type" << 302;
    // A missing id is out_of_range 403, so ids are required, unlike text fields.
    QTest::newRow("absent") << QByteArray(R"({"login":"a"})") << "range" << 403;
    // Values beyond the qint64 range raise out_of_range 406, whether integral or floating, and do
    // not wrap.
    QTest::newRow("too large") << QByteArray(R"({"id":9223372036854775808})") << "range" << 406;
    QTest::newRow("huge fraction") << QByteArray(R"({"id":1e300})") << "range" << 406;
    QTest::newRow("huge negative") << QByteArray(R"({"id":-1e19})") << "range" << 406;
    // A non-object top level fails with 305 before any key is looked up.
    QTest::newRow("array") << QByteArray(R"([1])") << "type" << 305;
    QTest::newRow("null object") << QByteArray("null") << "type" << 305;
}

void TestCloudRecords::mistypedIds()
{
    QFETCH(QByteArray, object);
    QFETCH(QString, kind);
    QFETCH(int, id);
    const json value = json::parse(object.toStdString());
    QString what;
    // kind selects the caught type, so the account check asserts the type/range split; the message
    // is checked only for 302.
    if (kind == "type") {
        QCOMPARE(raisedId<json::type_error>([&] { CloudAccount{value}; }, &what), id);
        if (id == 302)
            QVERIFY2(what.contains("type must be number, but is"), qPrintable(what));
    } else {
        QCOMPARE(raisedId<json::out_of_range>([&] { CloudAccount{value}; }), id);
    }
    // The organisation and KKT constructors must fail with the same id, caught here through the
    // common base json::exception.
    QCOMPARE(raisedId<json::exception>([&] { CloudOrganisation{value}; }), id);
    QCOMPARE(raisedId<json::exception>([&] { CloudKkt{value}; }), id);
}

void TestCloudRecords::nonObjectRefusedBeforeAnyChange()
{
    CloudAccount account(J(R"({"id":1,"login":"keep"})"));
    // A non-object throws before any field is assigned, so id and login keep their earlier values.
    QCOMPARE(raisedId<json::type_error>([&] { account.read(J(R"(["id"])")); }), 305);
    QCOMPARE(account.id, qint64(1));
    QCOMPARE(account.login, QString("keep"));

    // The readers of nested records take a non-object calmly.
    CloudUserInfo info(J(R"({"name":{"first":"A"}})"));
    info.read(J("[1]"));
    QCOMPARE(info.name.first, QString("A"));
    CloudAddress address(J(R"({"city":"X"})"));
    // The fields are cleared but the saved copies stay, so "X" is still the committed city.
    address.read(J("7"));
    QCOMPARE(address.city, QString());
    QCOMPARE(address.savedCity, QString("X"));
}

void TestCloudRecords::typeErrorKeepsLaterFields()
{
    CloudKkt kkt;
    kkt.serial = "old serial";
    kkt.version = "old version";
    // Fields are read in order: id and organisation are set, the numeric serial throws 302, and
    // version, which comes after it, is never reached.
    QCOMPARE(
        raisedId<json::type_error>([&] { kkt.read(J(R"({"id":3,"organisation":4,"serial":5,"version":"new"})")); }),
        302);
    QCOMPARE(kkt.id, qint64(3));
    QCOMPARE(kkt.organisation, qint64(4));
    QCOMPARE(kkt.serial, QString("old serial"));
    QCOMPARE(kkt.version, QString("old version"));
}

void TestCloudRecords::accountReadAndWrite()
{
    // The nested info is read with the account, and the null work phone reads as empty.
    const CloudAccount account(J(R"({"id":12,"login":"ivanov","info":{
        "name":{"first":"Иван","last":"Иванов"},
        "phones":{"mobile":"+7 900","work":null}}})"));
    QCOMPARE(account.id, qint64(12));
    QCOMPARE(account.login, QString("ivanov"));
    QCOMPARE(account.info.name.first, QString("Иван"));
    QCOMPARE(account.info.phones.mobile, QString("+7 900"));
    // Reading the account commits its info: nothing is changed yet.
    QVERIFY(account.info.changesToJson().is_null());

    const json written = account.toJson();
    // toJson writes only the account's own fields, with empty email and tz that the input lacked,
    // and leaves info out.
    QCOMPARE(dumped(written), QByteArray(R"({"email":"","id":12,"login":"ivanov","tz":""})"));

    // Phones read through the info reader alone keep their saved copies until committed.
    CloudUserInfo info;
    info.read(J(R"({"phones":{"home":"1"}})"));
    // Without a commit, the freshly read home phone differs from its empty saved copy and shows as
    // a change.
    QCOMPARE(dumped(info.changesToJson()), QByteArray(R"({"phones":{"home":"1"}})"));
    info.commit();
    QVERIFY(info.changesToJson().is_null());
}

void TestCloudRecords::addressChangeTracking()
{
    // Building from JSON commits the record, so nothing is pending.
    CloudAddress address(J(R"({"city":"Москва"})"));
    QVERIFY(address.changesToJson().is_null());
    address.street = "Тверская";
    QCOMPARE(dumped(address.changesToJson()), QByteArray(R"({"street":"Тверская"})"));
    // Clearing a saved value is a change, and it is written as an empty string rather than left
    // out.
    address.city = "";
    QCOMPARE(dumped(address.changesToJson()), QByteArray(R"({"city":"","street":"Тверская"})"));
    address.commit();
    QVERIFY(address.changesToJson().is_null());

    // Case counts; an empty and a null text are the same.
    address.street = "тверская";
    QCOMPARE(dumped(address.changesToJson()), QByteArray(R"({"street":"тверская"})"));
    address.commit();
    // An empty QString set over a null saved copy is not a change.
    address.office = QString("");
    QVERIFY(address.changesToJson().is_null());
}

void TestCloudRecords::userInfoChanges()
{
    CloudUserInfo info(J(R"({"name":{"first":"Пётр"},"phones":{"mobile":"1"}})"));
    QVERIFY(info.changesToJson().is_null());
    info.phones.mobile = "2";
    QCOMPARE(dumped(info.changesToJson()), QByteArray(R"({"phones":{"mobile":"2"}})"));
    info.name.second = "Петрович";
    // Only changed leaves are written, nested under their group keys; groups with no change stay
    // out.
    QCOMPARE(dumped(info.changesToJson()), QByteArray(R"({"name":{"second":"Петрович"},"phones":{"mobile":"2"}})"));
    // toJson, unlike changesToJson, writes every name and phone field, empty ones included.
    QCOMPARE(dumped(info.toJson()), QByteArray(R"({"name":{"first":"Пётр","last":"","second":"Петрович"},)"
                                               R"("phones":{"home":"","mobile":"2","work":""}})"));
    info.commit();
    QVERIFY(info.changesToJson().is_null());
}

void TestCloudRecords::infoRecordsWriteWholeShape()
{
    // Even a default record writes its full nested shape, down to every address field.
    QCOMPARE(dumped(CloudOrganisationInfo().toJson()),
             QByteArray(R"({"card":{"real_address":{"building":"","city":"","office":"","street":""}}})"));
    QCOMPARE(dumped(CloudKktInfo().toJson()),
             QByteArray(R"({"address":{"building":"","city":"","office":"","street":""}})"));

    CloudOrganisationInfo org;
    CloudKktInfo kkt;
    QVERIFY(org.changesToJson().is_null());
    QVERIFY(kkt.changesToJson().is_null());
    org.realAddress.building = "5";
    kkt.address.office = "12";
    // A change keeps only the nesting path down to the changed leaf.
    QCOMPARE(dumped(org.changesToJson()), QByteArray(R"({"card":{"real_address":{"building":"5"}}})"));
    QCOMPARE(dumped(kkt.changesToJson()), QByteArray(R"({"address":{"office":"12"}})"));
    org.commit();
    kkt.commit();
    QVERIFY(org.changesToJson().is_null());
    QVERIFY(kkt.changesToJson().is_null());
}

void TestCloudRecords::organisationInfoReading()
{
    CloudOrganisationInfo info(J(R"({"card":{"real_address":{"city":"Казань"}}})"));
    QCOMPARE(info.realAddress.city, QString("Казань"));
    QVERIFY(info.changesToJson().is_null());

    // No usable card keeps the address.
    for (const char* text : {R"({"card":null})", R"({"card":{}})", R"({"card":[1]})", "[]", "{}"}) {
        // Each text is read into a fresh copy, so one iteration cannot affect the next.
        CloudOrganisationInfo kept = info;
        kept.read(J(text));
        QCOMPARE(kept.realAddress.city, QString("Казань"));
    }
    // A null address empties it.
    info.read(J(R"({"card":{"real_address":null}})"));
    QCOMPARE(info.realAddress.city, QString());
    // A read from JSON leaves no pending changes, even when it empties fields.
    QVERIFY(info.changesToJson().is_null());

    // An organisation reads its info and, built from JSON, commits it.
    const CloudOrganisation org(J(R"({"id":7,"name":"ООО Ромашка","inn":"7701234567",
        "info":{"card":{"real_address":{"street":"Ленина"}}}})"));
    QCOMPARE(org.info.realAddress.street, QString("Ленина"));
    QVERIFY(org.info.changesToJson().is_null());
    // The organisation's toJson leaves its info out.
    QCOMPARE(dumped(org.toJson()), QByteArray(R"({"id":7,"inn":"7701234567","name":"ООО Ромашка"})"));
}

void TestCloudRecords::kktInfoReading()
{
    CloudKktInfo info(J(R"({"address":{"city":"Омск","building":"1"}})"));
    QCOMPARE(info.address.city, QString("Омск"));
    QCOMPARE(info.address.building, QString("1"));
    // A non-object is ignored and keeps the address.
    info.read(J("[]"));
    QCOMPARE(info.address.city, QString("Омск"));
    info.read(J(R"({"address":null})"));
    QCOMPARE(info.address.city, QString());
    // A null address empties it, but a numeric city is still a type error.
    QCOMPARE(raisedId<json::type_error>([&] { info.read(J(R"({"address":{"city":1}})")); }), 302);
}

void TestCloudRecords::parseStoredText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("fails");
    // Empty text is accepted as no info; null, an array and a padded object also parse and give an
    // empty address.
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("null") << QByteArray("null") << false;
    QTest::newRow("array") << QByteArray("[1,2]") << false;
    QTest::newRow("padded object") << QByteArray(" {} \n") << false;
    // Text of blanks alone still fails: only fully empty input is accepted without parsing.
    QTest::newRow("blanks") << QByteArray("   ") << true;
    QTest::newRow("open brace") << QByteArray("{") << true;
    QTest::newRow("trailing letter") << QByteArray("{}x") << true;
    // Comments, trailing values, invalid UTF-8 and 20000 nested brackets must all raise
    // parse_error.
    QTest::newRow("comment") << QByteArray("/* c */ {}") << true;
    QTest::newRow("two values") << QByteArray("{} {}") << true;
    QTest::newRow("bad utf-8") << QByteArray("\"\xff\"") << true;
    QTest::newRow("deep nesting") << QByteArray(20000, '[') << true;
}

void TestCloudRecords::parseStoredText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, fails);
    // The address is checked only when parse returns; a throw skips the check and yields the id.
    const int orgError = raisedId<json::parse_error>([&] {
        const CloudOrganisationInfo info = CloudOrganisationInfo::parse(text);
        QVERIFY(info.realAddress.toString().isEmpty());
    });
    const int kktError = raisedId<json::parse_error>([&] {
        const CloudKktInfo info = CloudKktInfo::parse(text);
        QVERIFY(info.address.toString().isEmpty());
    });
    // Both parsers must agree with the row's expectation.
    QCOMPARE(orgError != 0, fails);
    QCOMPARE(kktError != 0, fails);
}

void TestCloudRecords::parseRoundTrip()
{
    CloudKktInfo kkt;
    kkt.address.city = "Новосибирск";
    kkt.address.street = "Красный проспект";
    // The stored form is the toJson text, which parse must read back.
    const QByteArray stored = dumped(kkt.toJson());
    const CloudKktInfo back = CloudKktInfo::parse(stored);
    QCOMPARE(back.address.city, kkt.address.city);
    QCOMPARE(back.address.street, kkt.address.street);
    // A parsed record is committed, so the round trip leaves no pending changes.
    QVERIFY(back.changesToJson().is_null());

    CloudOrganisationInfo org;
    org.realAddress.office = "офис 3";
    const CloudOrganisationInfo orgBack = CloudOrganisationInfo::parse(dumped(org.toJson()));
    QCOMPARE(orgBack.realAddress.office, QString("офис 3"));
    QVERIFY(orgBack.changesToJson().is_null());
}

void TestCloudRecords::displayTexts_data()
{
    QTest::addColumn<QStringList>("address");
    QTest::addColumn<QString>("addressText");
    QTest::addColumn<QStringList>("name");
    QTest::addColumn<QString>("nameText");
    QTest::newRow("empty") << QStringList{"", "", "", ""} << "" << QStringList{"", "", ""} << "";
    // Address parts join with ", " and empty parts are skipped; the name is written as last,
    // first, second, joined by spaces.
    QTest::newRow("gaps") << QStringList{"Тула", "", "", "7"} << "Тула, 7" << QStringList{"Иван", "", "Иванов"}
                          << "Иванов Иван";
    QTest::newRow("full") << QStringList{"Тула", "Мира", "1", "2"} << "Тула, Мира, 1, 2"
                          << QStringList{"Иван", "Иванович", "Иванов"} << "Иванов Иван Иванович";
    // Only empty parts are skipped: a single space counts as a part and is kept.
    QTest::newRow("blank counts") << QStringList{" ", "", "", ""} << " " << QStringList{"", " ", ""} << " ";
}

void TestCloudRecords::displayTexts()
{
    QFETCH(QStringList, address);
    QFETCH(QString, addressText);
    QFETCH(QStringList, name);
    QFETCH(QString, nameText);
    // List items map to city, street, building and office, and to first, second and last for the
    // name.
    CloudAddress a;
    a.city = address[0];
    a.street = address[1];
    a.building = address[2];
    a.office = address[3];
    QCOMPARE(a.toString(), addressText);
    CloudUserName n;
    n.first = name[0];
    n.second = name[1];
    n.last = name[2];
    QCOMPARE(n.toString(), nameText);
}

void TestCloudRecords::kktAndOrganisationWrite()
{
    // Ids above 32 bits must pass through read and toJson unchanged.
    const CloudKkt kkt(J(R"({"id":4294967298,"organisation":3000000000,"serial":"0012",
        "version":"3.9"})"));
    QCOMPARE(dumped(kkt.toJson()),
             QByteArray(R"({"id":4294967298,"organisation":3000000000,"serial":"0012","version":"3.9"})"));
    CloudOrganisation org;
    org.id = -1;
    // A default organisation writes empty inn and name, and the negative id is written as set.
    QCOMPARE(dumped(org.toJson()), QByteArray(R"({"id":-1,"inn":"","name":""})"));
}

VELMORA_TEST_GUILESS_MAIN(TestCloudRecords)
#include "tst_cloudrecords.moc"
