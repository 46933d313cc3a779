/*
 * Checks how DeviceCard loads, checks, edits and saves device records, using a database file made
 * for each test function. Each test first writes org, device and profile rows through the plain
 * SQL helpers below. It then loads or builds a card and compares what the card reads, or what
 * save() leaves in the tables. The data-driven rows fix the version rules: which firmware texts
 * load, which throw a DeviceException with a fixed message, and which major/minor pairs get a
 * parameter model. Other tests cover organisation texts taken from JSON info, merging a device
 * reply into the stored state, and when save() succeeds.
 */
#include "devicecard/devicecard.h"
#include "store/bommanager.h"
#include "store/database.h"
#include "testenv.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Returns the first column of the first row. A failed query and an empty result both give a null
// QVariant, so toLongLong() then reads 0.
QVariant scalar(const QString& text)
{
    QSqlQuery query(velmora::db::database());
    if (!query.exec(text) || !query.next())
        return QVariant();
    return query.value(0);
}

// Values are bound by position in list order, so they must match the ? placeholders one for one. A
// failure only logs the SQL text with the driver's error and returns false, and most callers here
// ignore that result.
bool exec(const QString& text, const QVariantList& values = {})
{
    QSqlQuery query(velmora::db::database());
    query.prepare(text);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        qWarning() << text << query.lastError().text();
        return false;
    }
    return true;
}

// Turns a fixed-size device text field back into a QString. The size must be that field's byte
// size, as the params checks pass it: 240 for names and addresses, 12 for orgInn.
QString orgText(const char* data, int size)
{
    return fromDeviceText(nullptr, data, size);
}

} // namespace

class TestDeviceCard : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void loadErrors_data();
    void loadErrors();
    void loadsSupported_data();
    void loadsSupported();
    void storedValuesAndTexts();
    void malformedInfoReadsEmpty();
    void createParamsRule_data();
    void createParamsRule();
    void paramsWithoutImage();
    void paramsFromImage();
    void mergeState_data();
    void mergeState();
    void saveNeedsProfile();
    void setVersionKeepsCardVersion();
    void newCard();

private:
    qint64 addOrg(const QString& name, const QString& inn, const QByteArray& info);
    qint64 addDevice(const QString& version, qint64 orgId, const QByteArray& info = QByteArray());

    // Holds one database file per test function for the whole run; QTemporaryDir removes it on
    // destruction.
    QTemporaryDir dir;
};

void TestDeviceCard::initTestCase()
{
    // Runs once, before any card is loaded or any parameter model is created.
    BomManager::instance()->registerClasses();
}

void TestDeviceCard::init()
{
    // The file name comes from the current test function, for example loadErrors.db. Every data
    // row of that function reuses the same name, and addOrg and addDevice read max(id), so they
    // return the newest row either way.
    QCOMPARE(velmora::db::init(dir.path() + QStringLiteral("/%1.db").arg(QTest::currentTestFunction())), 0);
    velmora::db::useLocal();
}

void TestDeviceCard::cleanup()
{
    // QtTest calls cleanup even after a failed check, so each init is matched by a close before
    // the next row opens its file.
    velmora::db::close();
}

// Returns the newest org id via max(id). If the insert fails, exec only warns, and the previous
// maximum or 0 comes back.
qint64 TestDeviceCard::addOrg(const QString& name, const QString& inn, const QByteArray& info)
{
    exec("insert into org(name, inn, info) values(?, ?, ?)", {name, inn, info});
    return scalar("select max(id) from org").toLongLong();
}

qint64 TestDeviceCard::addDevice(const QString& version, qint64 orgId, const QByteArray& info)
{
    // Serial, ipaddr and comment are fixed values that storedValuesAndTexts compares against; info
    // defaults to an empty QByteArray.
    exec("insert into device(serial, version, org_id, info, ipaddr, comment) values(?, ?, ?, ?, ?, ?)",
         {QStringLiteral("0001234567"), version, orgId, info, QStringLiteral("10.0.0.5:8080"),
          QStringLiteral("касса 1")});
    return scalar("select max(id) from device").toLongLong();
}

void TestDeviceCard::loadErrors_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("message");
    // A null version marks the row that inserts nothing, so loadErrors loads id 999, for which no
    // device row exists.
    QTest::newRow("no row") << QString() << QStringLiteral("Ошибка чтения конфигурации из базы данных");
    // With loadsSupported these rows fix the bounds: 2.60.0 loads but 2.60.40 does not, 3.64.120
    // loads but 3.66.1 does not, and 2.53 and major 4 are rejected.
    QTest::newRow("build 40") << "2.60.40" << QStringLiteral("Версия ПО ККТ 2.60.40 не поддерживается");
    QTest::newRow("minor 53") << "2.53.50" << QStringLiteral("Версия ПО ККТ 2.53.50 не поддерживается");
    QTest::newRow("minor 66") << "3.66.1" << QStringLiteral("Версия ПО ККТ 3.66.1 не поддерживается");
    QTest::newRow("major 4") << "4.1.1" << QStringLiteral("Версия ПО ККТ 4.1.1 не поддерживается");
}

void TestDeviceCard::loadErrors()
{
    QFETCH(QString, version);
    QFETCH(QString, message);
    // isNull() tells the QString() of the "no row" case apart from every version text.
    const qint64 id = version.isNull() ? 999 : addDevice(version, addOrg("ООО", "7707083893", {}));
    try {
        // QFAIL is reached only if load returns normally; an exception of any other type escapes
        // the catch and fails the row.
        DeviceCard::load(id);
        QFAIL("no exception");
    } catch (const DeviceException& error) {
        QCOMPARE(error.message, message);
    }
}

void TestDeviceCard::loadsSupported_data()
{
    QTest::addColumn<QString>("version");
    QTest::newRow("2.60.0") << "2.60.0";
    QTest::newRow("3.20.5") << "3.20.5";
    QTest::newRow("3.64.120") << "3.64.120";
}

void TestDeviceCard::loadsSupported()
{
    QFETCH(QString, version);
    const auto card = DeviceCard::load(addDevice(version, addOrg("ООО", "7707083893", {})));
    QCOMPARE(card->versionText, version);
    // The text is split into its parts: "3.64.120" gives 3, 64 and 120, and joining them
    // reproduces the text.
    QCOMPARE(QStringLiteral("%1.%2.%3").arg(card->version.major).arg(card->version.minor).arg(card->version.build),
             version);
    // Until a window refreshes it from the device, the card knows no flags and no country.
    QCOMPARE(card->version.flags, 0u);
    QCOMPARE(countryFromFlags(card->version.flags), 0);
}

void TestDeviceCard::storedValuesAndTexts()
{
    // The org info nests its address under card.real_address, while the device info holds address
    // at the top level.
    const qint64 org = addOrg("ООО Ромашка", "7707083893",
                              R"({"card":{"real_address":{"city":"Москва","street":"Тверская","building":"1"}}})");
    const qint64 id = addDevice("3.64.120", org, R"({"address":{"city":"Тула","office":"5"}})");
    // Config and state are opaque blobs that the card hands back byte for byte.
    exec("insert into profile(dev_id, config, state) values(?, ?, ?)",
         {id, QByteArray("IMAGE"), QByteArray(R"({"taxcode":4})")});

    const auto card = DeviceCard::load(id);
    QCOMPARE(card->id(), id);
    QCOMPARE(card->orgId(), org);
    QCOMPARE(card->serial(), QStringLiteral("0001234567"));
    QCOMPARE(card->ipAddr(), QStringLiteral("10.0.0.5:8080"));
    QCOMPARE(card->comment(), QStringLiteral("касса 1"));
    QCOMPARE(card->config(), QByteArray("IMAGE"));
    QCOMPARE(card->state(), QByteArray(R"({"taxcode":4})"));
    const OrganisationTexts& texts = card->organization();
    QCOMPARE(texts.name, QStringLiteral("ООО Ромашка"));
    QCOMPARE(texts.inn, QStringLiteral("7707083893"));
    // Present parts are joined with ", ": city, street and building give "Москва, Тверская, 1";
    // city and office give "Тула, 5".
    QCOMPARE(texts.address, QStringLiteral("Москва, Тверская, 1"));
    QVERIFY(texts.email.isEmpty());
    QCOMPARE(texts.placeAddress, QStringLiteral("Тула, 5"));

    // A missing organisation leaves the texts empty; the card is still built.
    exec("pragma foreign_keys = off");
    exec("update device set org_id = 777 where id = ?", {id});
    const auto orphan = DeviceCard::load(id);
    QVERIFY(orphan->organization().name.isEmpty());
    QCOMPARE(orphan->organization().placeAddress, QStringLiteral("Тула, 5"));
}

void TestDeviceCard::malformedInfoReadsEmpty()
{
    // "{not json" cannot be parsed, so the address reads empty while the name still comes from its
    // own column.
    const qint64 org = addOrg("ООО", "7707083893", "{not json");
    // Here address is a string rather than an object, so placeAddress reads empty.
    const qint64 id = addDevice("3.64.120", org, R"({"address":"Тула"})");
    std::unique_ptr<DeviceCard> card;
    card = DeviceCard::load(id);
    QVERIFY(card->organization().address.isEmpty());
    QVERIFY(card->organization().placeAddress.isEmpty());
    QCOMPARE(card->organization().name, QStringLiteral("ООО"));

    // A truncated array is also read as no address.
    exec("update device set info = ? where id = ?", {QByteArray("[1,2"), id});
    QVERIFY(DeviceCard::load(id)->organization().placeAddress.isEmpty());
}

void TestDeviceCard::createParamsRule_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<bool>("model");
    // createParams gives a model for 2.54, 2.64 and 3.65, but not for 2.53, 3.66 or 4.1.
    QTest::newRow("2.53") << 2 << 53 << false;
    QTest::newRow("2.54") << 2 << 54 << true;
    QTest::newRow("2.64") << 2 << 64 << true;
    QTest::newRow("3.65") << 3 << 65 << true;
    QTest::newRow("3.66") << 3 << 66 << false;
    QTest::newRow("4.1") << 4 << 1 << false;
}

void TestDeviceCard::createParamsRule()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(bool, model);
    // The card is built from a supported text, then major and minor are overwritten directly, so
    // unsupported pairs reach createParams without fromVersion's check.
    auto card = DeviceCard::fromVersion("3.64.120");
    card->version.major = major;
    card->version.minor = minor;
    QCOMPARE(card->createParams() != nullptr, model);
    // params() follows the same version rule as createParams().
    QCOMPARE(card->params() != nullptr, model);
}

void TestDeviceCard::paramsWithoutImage()
{
    // Only city and street are given, so the joined address is "Москва, Тверская".
    const qint64 org =
        addOrg("ООО Ромашка", "7707083893", R"({"card":{"real_address":{"city":"Москва","street":"Тверская"}}})");
    const qint64 id = addDevice("3.64.120", org);
    // The profile has state but no config, so there is no image.
    exec("insert into profile(dev_id, state) values(?, ?)",
         {id, QByteArray(R"({"regnum":"0000000001029375","taxcode":6})")});
    const auto card = DeviceCard::load(id);

    const auto params = card->params();
    QVERIFY(params);
    const DevOrgInfo* info = params->orgInfo;
    QCOMPARE(orgText(info->orgName, 240), QStringLiteral("ООО Ромашка"));
    QCOMPARE(orgText(info->orgInn, 12), QStringLiteral("7707083893"));
    QCOMPARE(orgText(info->installAddress, 240), QStringLiteral("Москва, Тверская"));
    // No place of its own: the organisation's address stands in.
    QCOMPARE(orgText(info->settlementPlace, 240), QStringLiteral("Москва, Тверская"));
    QCOMPARE(params->serial, QStringLiteral("0001234567"));
    // Taxcode 6 and the registration number come from the profile's state JSON.
    QCOMPARE(params->registration.taxcode, quint8(6));
    QCOMPARE(params->regNumber, QStringLiteral("0000000001029375"));

    // Without an image, deviceParams() is the bare default model.
    const auto defaults = card->deviceParams();
    QVERIFY(defaults);
    QCOMPARE(orgText(defaults->orgInfo->orgName, 240), QString());
    QVERIFY(defaults->serial.isEmpty());
}

void TestDeviceCard::paramsFromImage()
{
    const qint64 id = addDevice("3.64.120", addOrg("ООО Ромашка", "7707083893", {}));
    auto card = DeviceCard::load(id);
    // A seed model gets a name written into orgName and is saved to bytes. Those bytes become the
    // stored config, and after a reload deviceParams() decodes them.
    auto seed = card->createParams();
    toDeviceText(nullptr, QStringLiteral("Из образа"), seed->orgInfo->orgName, 240);
    QByteArray image;
    seed->save(image);
    card->setConfig(image, QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC), 0);
    // Setting a config touches the profile, so save() succeeds here, unlike the untouched card in
    // saveNeedsProfile.
    QVERIFY(card->save());

    const auto reloaded = DeviceCard::load(id);
    QCOMPARE(reloaded->config(), image);
    QCOMPARE(reloaded->configDate(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9), Qt::UTC));
    const auto params = reloaded->deviceParams();
    QCOMPARE(orgText(params->orgInfo->orgName, 240), QStringLiteral("Из образа"));
}

void TestDeviceCard::mergeState_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QByteArray>("merged");
    const QByteArray stored(R"({"fd_mode":1,"taxcode":4})");
    // A reply taxcode of 0, as an integer or a real, or one that is absent, takes the stored 4. A
    // non-zero value or the text "0" is kept, and every other key comes from the reply alone.
    QTest::newRow("zero takes stored") << stored << QByteArray(R"({"fd_mode":2,"taxcode":0})")
                                       << QByteArray(R"({"fd_mode":2,"taxcode":4})");
    QTest::newRow("zero as real") << stored << QByteArray(R"({"fd_mode":2,"taxcode":0.0})")
                                  << QByteArray(R"({"fd_mode":2,"taxcode":4})");
    QTest::newRow("absent takes stored") << stored << QByteArray(R"({"fd_mode":2})")
                                         << QByteArray(R"({"fd_mode":2,"taxcode":4})");
    QTest::newRow("non-zero kept") << stored << QByteArray(R"({"fd_mode":2,"taxcode":2})")
                                   << QByteArray(R"({"fd_mode":2,"taxcode":2})");
    QTest::newRow("text zero kept") << stored << QByteArray(R"({"taxcode":"0"})") << QByteArray(R"({"taxcode":"0"})");
    // With nothing usable stored, whether empty, unreadable or lacking taxcode, the reply passes
    // through unchanged, even with taxcode 0.
    QTest::newRow("nothing stored") << QByteArray() << QByteArray(R"({"fd_mode":2})") << QByteArray(R"({"fd_mode":2})");
    QTest::newRow("stored unreadable") << QByteArray("{taxcode") << QByteArray(R"({"taxcode":0})")
                                       << QByteArray(R"({"taxcode":0})");
    QTest::newRow("stored without taxcode")
        << QByteArray(R"({"fd_mode":1})") << QByteArray(R"({"fd_mode":2})") << QByteArray(R"({"fd_mode":2})");
    // The stored bytes are read only up to the first NUL, so taxcode 16 is recovered despite the
    // trailing garbage.
    QTest::newRow("stored cut at nul") << QByteArray("{\"taxcode\":16}") + QByteArray(1, '\0') + "garbage"
                                       << QByteArray(R"({"fd_mode":3})") << QByteArray(R"({"fd_mode":3,"taxcode":16})");
    // A reply that is not an object is returned as it is.
    QTest::newRow("reply not an object") << stored << QByteArray("[1]") << QByteArray("[1]");
}

void TestDeviceCard::mergeState()
{
    QFETCH(QByteArray, stored);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, merged);
    auto card = DeviceCard::fromVersion("3.64.120");
    card->setState(stored);
    const Json replyJson = Json::parse(reply.toStdString());
    // The dump is compared as exact bytes, so its layout is part of the expectation.
    QCOMPARE(QByteArray::fromStdString(velmora::dumpJson(card->mergeState(replyJson))), merged);
    // Passing the Json reply to setState stores the same merged result that mergeState returned.
    card->setState(replyJson);
    QCOMPARE(card->state(), merged);
}

void TestDeviceCard::saveNeedsProfile()
{
    const qint64 id = addDevice("3.64.120", addOrg("ООО", "7707083893", {}));
    auto card = DeviceCard::load(id);
    card->setComment(QStringLiteral("новый"));
    QVERIFY(!card->save()); // the device is saved, the untouched profile is not
    QCOMPARE(scalar(QStringLiteral("select comment from device where id = %1").arg(id)).toString(),
             QStringLiteral("новый"));
    // No profile row is created while the profile is untouched.
    QCOMPARE(scalar(QStringLiteral("select count(*) from profile")).toInt(), 0);

    // setConfig touches the profile, so the next save() writes a profile row and returns true.
    card->setConfig(QByteArray("CFG"), QDateTime::currentDateTimeUtc(), 0);
    QVERIFY(card->save());
    QCOMPARE(scalar(QStringLiteral("select config from profile where dev_id = %1").arg(id)).toByteArray(),
             QByteArray("CFG"));

    // reload() reads what another writer stored meanwhile.
    exec("update device set ipaddr = '10.9.9.9' where id = ?", {id});
    // reload() reads the device row from the database again, replacing the card's copy.
    card->reload();
    QCOMPARE(card->ipAddr(), QStringLiteral("10.9.9.9"));
}

void TestDeviceCard::setVersionKeepsCardVersion()
{
    const qint64 id = addDevice("3.64.120", addOrg("ООО", "7707083893", {}));
    auto card = DeviceCard::load(id);
    // setVersion changes only the stored version text. The parsed versionText and version of this
    // card stay at 3.64.120 until the card is loaded again.
    card->setVersion("3.65.7");
    card->save();
    QCOMPARE(scalar(QStringLiteral("select version from device where id = %1").arg(id)).toString(),
             QStringLiteral("3.65.7"));
    QCOMPARE(card->versionText, QStringLiteral("3.64.120"));
    QCOMPARE(card->version.minor, 64);
}

void TestDeviceCard::newCard()
{
    try {
        // fromVersion applies the same version check as load and throws the same message.
        DeviceCard::fromVersion("2.60.40");
        QFAIL("no exception");
    } catch (const DeviceException& error) {
        QCOMPARE(error.message, QStringLiteral("Версия ПО ККТ 2.60.40 не поддерживается"));
        // clone() and raise() must rebuild a DeviceException, as QtConcurrent needs when it
        // carries an exception across threads.
        std::unique_ptr<QException> copy(error.clone());
        QVERIFY_EXCEPTION_THROWN(copy->raise(), DeviceException);
    }

    const qint64 org = addOrg("ООО", "7707083893", {});
    auto card = DeviceCard::fromVersion("3.64.120");
    QCOMPARE(card->versionText, QStringLiteral("3.64.120"));
    // A card that was never saved has no row to read, and reload() must not throw.
    card->reload(); // nothing stored yet: nothing to read
    card->setSerial(QStringLiteral("0009"));
    card->setIpAddr(QStringLiteral("kassa:8080"));
    card->setInfo(QByteArray(R"({"address":{"city":"Омск"}})"));
    card->setState(QByteArray(R"({"taxcode":1})"));
    // Every device belongs to an organisation: without one nothing is stored.
    QVERIFY(!card->save());
    QCOMPARE(scalar(QStringLiteral("select count(*) from device")).toInt(), 0);

    card->setOrgId(org);
    // With an org set, save() inserts the device row, gives the card its id and also stores the
    // profile state.
    QVERIFY(card->save());
    QCOMPARE(scalar(QStringLiteral("select count(*) from device where id = %1").arg(card->id())).toInt(), 1);
    QCOMPARE(scalar(QStringLiteral("select serial from device where id = %1").arg(card->id())).toString(),
             QStringLiteral("0009"));
    QCOMPARE(scalar(QStringLiteral("select state from profile where dev_id = %1").arg(card->id())).toByteArray(),
             QByteArray(R"({"taxcode":1})"));

    const auto loaded = DeviceCard::load(card->id());
    // The info given to setInfo, with city only, reads back as placeAddress "Омск".
    QCOMPARE(loaded->organization().placeAddress, QStringLiteral("Омск"));
    QCOMPARE(loaded->ipAddr(), QStringLiteral("kassa:8080"));
}

VELMORA_TEST_GUILESS_MAIN(TestDeviceCard)
#include "tst_devicecard.moc"
