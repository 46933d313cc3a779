// The import tool's device registry: "devices.json" byte for byte, each error code from small
// fixture files and the unreadable file kept aside.
#include "core/wholefile.h"
#include "filetest.h"
#include "killedwriter.h"
#include "registry/devicedatabase.h"
#include "secondinstance.h"
#include "testenv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

DeviceRecord device(const QByteArray& serial, const QByteArray& address, const QByteArray& fdNumber = QByteArray())
{
    DeviceRecord r;
    r.serial = serial;
    r.ipAddress = address;
    r.fdNumber = fdNumber;
    return r;
}

QByteArrayList serials(const QList<DeviceRecord>& list)
{
    QByteArrayList out;
    for (const DeviceRecord& r : list)
        out << r.serial;
    return out;
}

// The record of the serial as the file holds it now.
DeviceRecord inFile(const QString& dataFolder, const QByteArray& serial)
{
    DeviceDatabase reader;
    reader.open(dataFolder);
    const int i = reader.indexOfSerial(serial);
    return i < 0 ? DeviceRecord() : reader.devices().at(i);
}

} // namespace

class TestRegistry : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> data;
    std::unique_ptr<DeviceDatabase> db;

    QString folder() const { return data->filePath("devices"); }
    QString file() const { return data->filePath("devices/devices.json"); }

    // A registry opened over a "devices.json" of these bytes (none for a null array).
    bool openWith(const QByteArray& bytes)
    {
        if (!bytes.isNull()) {
            QDir().mkpath(folder());
            writeFile(file(), bytes);
        }
        return db->open(data->path());
    }

private slots:
    void initTestCase()
    {
        killedwriter::serveIfAsked();
        secondinstance::serveIfAsked();
    }

    void init()
    {
        data = std::make_unique<QTemporaryDir>(testenv::root() + "/reg-XXXXXX");
        db = std::make_unique<DeviceDatabase>();
    }
    void cleanup()
    {
        db.reset();
        data.reset();
    }

    // ---- the file ----

    // A program killed while it saved the registry (once a second while notifications are
    // confirmed) left the hidden temporary file of it; the next start removes it, and leaves
    // what another instance is writing at that moment.
    void killedSaveLeavesNothingBehind()
    {
        QVERIFY(QDir().mkpath(folder()));
        const QString killed = killedwriter::leave(file());
        QVERIFY(!killed.isEmpty());
        writeFile(folder() + "/.pending_notifications.json.a1b2c", "[]");
        WholeFile saving(folder() + "/pending_notifications.json");
        QVERIFY(saving.open());
        const QStringList held = QDir(folder())
                                     .entryList({".pending_notifications.json.*"}, QDir::Files | QDir::Hidden)
                                     .filter(QRegularExpression("^(?!\\.pending_notifications\\.json\\.a1b2c$)"));
        QCOMPARE(held.size(), 1);
        const QStringList foreign = {".devices.json", "notes.txt", ".notes.txt.a1b2c"};
        for (const QString& name : foreign)
            writeFile(folder() + "/" + name, "x");

        QVERIFY(db->open(data->path()));
        QStringList files = QDir(folder()).entryList(QDir::Files | QDir::Hidden);
        QStringList expected = foreign + held;
        files.sort();
        expected.sort();
        QCOMPARE(files, expected);
        saving.cancel();
    }

    void fileBytes()
    {
        QVERIFY(db->open(data->path()));
        QVERIFY(QFileInfo(folder()).isDir());
        DeviceRecord a = device("0001", "192.168.1.10:8080", "9999078900001234");
        a.lastDocument = 120;
        a.lastImported = 118;
        a.waitingNotifications = 3;
        a.firstNotification = 4000000000u;
        a.exportedNotifications = 5;
        a.firstExportedNotification = 6;
        QVERIFY(db->add(a));
        // A byte string is stored up to its first zero byte; an empty one has no key.
        QVERIFY(db->add(device(QByteArray("0002\0junk", 9), "10.0.0.2:9000")));
        QCOMPARE(db->error(), 0);
        const QByteArray expected = "[\n"
                                    " {\n"
                                    "  \"fdnumber\": \"9999078900001234\",\n"
                                    "  \"first_notification\": 4000000000,\n"
                                    "  \"ipaddr\": \"192.168.1.10:8080\",\n"
                                    "  \"last_document\": 120,\n"
                                    "  \"last_imported\": 118,\n"
                                    "  \"serial\": \"0001\",\n"
                                    "  \"waiting_notifications\": 3\n"
                                    " },\n"
                                    " {\n"
                                    "  \"first_notification\": 0,\n"
                                    "  \"ipaddr\": \"10.0.0.2:9000\",\n"
                                    "  \"last_document\": 0,\n"
                                    "  \"last_imported\": 0,\n"
                                    "  \"serial\": \"0002\",\n"
                                    "  \"waiting_notifications\": 0\n"
                                    " }\n"
                                    "]";
        QCOMPARE(readFile(file()), expected);

        // Read back, the working counters of the notification import are gone.
        DeviceDatabase again;
        QVERIFY(again.open(data->path()));
        QCOMPARE(again.devices().size(), 2);
        const DeviceRecord b = again.devices().at(0);
        QCOMPARE(b.serial, a.serial);
        QCOMPARE(b.fdNumber, a.fdNumber);
        QCOMPARE(b.ipAddress, a.ipAddress);
        QCOMPARE(b.lastDocument, 120u);
        QCOMPARE(b.lastImported, 118u);
        QCOMPARE(b.waitingNotifications, quint16(3));
        QCOMPARE(b.firstNotification, 4000000000u);
        QCOMPARE(b.exportedNotifications, quint16(0));
        QCOMPARE(b.firstExportedNotification, 0u);
        QVERIFY(again.devices().at(1).fdNumber.isEmpty());
        QCOMPARE(again.devices().at(1).serial, QByteArray("0002"));
    }

    void emptyRegistryIsAnEmptyArray()
    {
        QVERIFY(openWith(R"([{"serial":"1","ipaddr":"a"}])"));
        QVERIFY(db->remove("1"));
        QVERIFY(db->save());
        QCOMPARE(readFile(file()), QByteArray("[]"));
        DeviceDatabase again;
        QVERIFY(again.open(data->path()));
        QVERIFY(again.devices().isEmpty());
        QCOMPARE(again.error(), 0);
    }

    void nonAsciiTextsAsThemselves()
    {
        QVERIFY(db->open(data->path()));
        QVERIFY(db->add(device("5", QStringLiteral("касса:9000").toUtf8())));
        QVERIFY(readFile(file()).contains(QStringLiteral("\"ipaddr\": \"касса:9000\"").toUtf8()));
    }

    // ---- loading fixtures ----

    void loadFixtures_data()
    {
        QTest::addColumn<QByteArray>("file"); // null: no file
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("error");
        QTest::addColumn<QByteArrayList>("serials");
        QTest::newRow("missing") << QByteArray() << true << 0 << QByteArrayList();
        QTest::newRow("empty") << QByteArray("") << false << 4 << QByteArrayList();
        QTest::newRow("not JSON") << QByteArray("[{\"serial\":") << false << 4 << QByteArrayList();
        QTest::newRow("an object") << QByteArray(R"({"serial":"1"})") << false << 4 << QByteArrayList();
        QTest::newRow("a number") << QByteArray("17") << false << 4 << QByteArrayList();
        QTest::newRow("elements that are no objects")
            << QByteArray(R"([3, "x", null, {"serial":"7"}])") << true << 0 << QByteArrayList{"", "", "", "7"};
        QTest::newRow("duplicate serials are loaded as they are")
            << QByteArray(R"([{"serial":"7","ipaddr":"a"},{"serial":"7","ipaddr":"b"}])") << true << 0
            << QByteArrayList{"7", "7"};
        QTest::newRow("line ends of another system")
            << QByteArray("[\r\n {\r\n  \"serial\": \"9\"\r\n }\r\n]") << true << 0 << QByteArrayList{"9"};
    }
    void loadFixtures()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, ok);
        QFETCH(int, error);
        QFETCH(QByteArrayList, serials);
        QCOMPARE(openWith(file), ok);
        QCOMPARE(db->error(), error);
        QCOMPARE(db->errorString().isEmpty(), error == 0);
        QCOMPARE(::serials(db->devices()), serials);
        QCOMPARE(db->folder(), folder());
    }

    void wrongTypesArePassedOver()
    {
        QVERIFY(openWith(R"([{"serial":12,"ipaddr":["x"],"fdnumber":"F","last_imported":"5",)"
                         R"("last_document":true,"waiting_notifications":70000,"first_notification":-3.5},)"
                         R"({"serial":"2","last_imported":7.9,"last_document":false}])"));
        const DeviceRecord a = db->devices().at(0);
        QVERIFY(a.serial.isEmpty());
        QVERIFY(a.ipAddress.isEmpty());
        QCOMPARE(a.fdNumber, QByteArray("F"));
        QCOMPARE(a.lastImported, 0u);
        QCOMPARE(a.lastDocument, 1u);
        QCOMPARE(a.waitingNotifications, quint16(65535));
        QCOMPARE(a.firstNotification, 0u);
        QCOMPARE(db->devices().at(1).lastImported, 7u);
        QCOMPARE(db->devices().at(1).lastDocument, 0u);
    }

    void loadAppendsAndLeavesTheListOnFailure()
    {
        QVERIFY(openWith(R"([{"serial":"1"}])"));
        QList<DeviceRecord> list{device("0", "x")};
        QVERIFY(db->load(list));
        QCOMPARE(::serials(list), (QByteArrayList{"0", "1"}));
        writeFile(file(), "nonsense");
        QVERIFY(!db->load(list));
        QCOMPARE(db->error(), 4);
        QCOMPARE(::serials(list), (QByteArrayList{"0", "1"}));
    }

    void unreadableFileIsKeptAside()
    {
        const QByteArray broken = "[{\"serial\": \"1\", \"ipaddr\": \"10.0.0.1:8080\"";
        QVERIFY(!openWith(broken));
        QCOMPARE(db->error(), 4);
        QCOMPARE(db->keptCopyPath(), file() + ".bad");
        QCOMPARE(readFile(db->keptCopyPath()), broken);
        // The user starts over; the save replaces the broken file but the copy stays.
        QVERIFY(db->add(device("2", "10.0.0.2:8080")));
        QVERIFY(readFile(file()).startsWith("[\n {"));
        QCOMPARE(readFile(file() + ".bad"), broken);

        // A second broken file does not replace the first copy.
        writeFile(file(), "{}");
        DeviceDatabase again;
        QVERIFY(!again.open(data->path()));
        QCOMPARE(again.keptCopyPath(), file() + ".bad1");
        QCOMPARE(readFile(file() + ".bad"), broken);
    }

    void fileThatCannotBeReadIsNeverWritten()
    {
        // A folder in the file's place cannot be opened, nor copied aside.
        QVERIFY(QDir().mkpath(file()));
        QVERIFY(!db->open(data->path()));
        QCOMPARE(db->error(), 3);
        QCOMPARE(db->errorString(), QStringLiteral("Ошибка открытия файла"));
        QVERIFY(db->keptCopyPath().isEmpty());
        QVERIFY(!db->add(device("1", "a")));
        QCOMPARE(db->error(), 5);
        QVERIFY(db->devices().isEmpty());
        QVERIFY(QFileInfo(file()).isDir());
    }

    void unopenedRegistry()
    {
        QList<DeviceRecord> list;
        QVERIFY(!db->load(list));
        QCOMPARE(db->error(), 2);
        QVERIFY(!db->save());
        QCOMPARE(db->errorString(), QStringLiteral("База данных не открыта"));
        // A record that cannot be stored is not kept either.
        QVERIFY(!db->add(device("1", "a")));
        QCOMPARE(db->error(), 2);
        QVERIFY(db->devices().isEmpty());
    }

    void folderThatCannotBeMade()
    {
        writeFile(data->filePath("devices"), "a file where the folder belongs");
        QVERIFY(!db->open(data->path()));
        QCOMPARE(db->error(), 1);
        QCOMPARE(db->errorString(), QStringLiteral("Ошибка при открытии базы данных"));
        QVERIFY(db->folder().isEmpty());
        QVERIFY(!db->save());
        QCOMPARE(db->error(), 2);
    }

    void failedSaveIsReported()
    {
        QVERIFY(openWith(R"([{"serial":"1"}])"));
        // A folder where the temporary file would go makes every write fail.
        QVERIFY(QFile::remove(file()));
        QVERIFY(QDir().mkpath(file()));
        QVERIFY(!db->add(device("2", "b")));
        QVERIFY(db->error() == 3 || db->error() == 5);
        QCOMPARE(::serials(db->devices()), QByteArrayList{"1"});
        QVERIFY(!db->save());
        QVERIFY(QDir().rmdir(file()));
        QVERIFY(db->save());
        QCOMPARE(readFile(file()), DeviceDatabase::serialize({device("1", QByteArray())}));
    }

    // A user's own hidden copies beside the registry are no leftovers of a save.
    void usersHiddenCopiesStay()
    {
        QVERIFY(QDir().mkpath(folder()));
        const QStringList mine = {".devices.json.backup", ".devices.json.a1b2c3", ".pending_notifications.json.backup"};
        for (const QString& name : mine)
            writeFile(folder() + "/" + name, "mine");
        QVERIFY(db->open(data->path()));
        for (const QString& name : mine)
            QCOMPARE(readFile(folder() + "/" + name), QByteArray("mine"));
    }

    // ---- two instances ----

    // Another instance, open all along, saves between two saves of this one: whichever saves
    // last, each save changes only what its own instance changed.
    void secondInstanceKeepsWhatThisOneSaved()
    {
        DeviceRecord x = device("X", "10.0.0.1:8080");
        const DeviceRecord y = device("Y", "10.0.0.2:8080");
        QVERIFY(openWith(DeviceDatabase::serialize({x, y})));
        secondinstance::Instance other(data->path());
        QVERIFY(other.opened());

        // This instance imports from X; then the other one imports from Y.
        x.lastImported = x.lastDocument = 10;
        QVERIFY(db->update(x));
        QVERIFY(db->save());
        QCOMPARE(other.ask("imported Y 7"), QByteArray("saved"));
        QCOMPARE(inFile(data->path(), "X").lastImported, 10u);
        QCOMPARE(inFile(data->path(), "Y").lastImported, 7u);

        // This one saves X again and learns of Y on the way.
        x.lastImported = 11;
        QVERIFY(db->update(x));
        QVERIFY(db->save());
        QCOMPARE(inFile(data->path(), "X").lastImported, 11u);
        QCOMPARE(inFile(data->path(), "Y").lastImported, 7u);
        QCOMPARE(db->devices().at(db->indexOfSerial("Y")).lastImported, 7u);

        // Another field of X changed there, a device added there, one removed here.
        QCOMPARE(other.ask("waiting X 4"), QByteArray("saved"));
        QCOMPARE(other.ask("add Z"), QByteArray("saved"));
        QVERIFY(db->remove("Y"));
        QVERIFY(db->save());
        x.waitingNotifications = 4;
        QCOMPARE(readFile(file()), DeviceDatabase::serialize({x, device("Z", QByteArray())}));
        QCOMPARE(::serials(db->devices()), (QByteArrayList{"X", "Z"}));
    }

    // The other instance is in the middle of its save when this one saves: this one waits
    // for the lock beside the file and puts its change onto what the other one wrote.
    void saveWaitsForAnotherInstancesSave()
    {
        DeviceRecord x = device("X", "10.0.0.1:8080");
        DeviceRecord y = device("Y", "10.0.0.2:8080");
        QVERIFY(openWith(DeviceDatabase::serialize({x, y})));
        secondinstance::Instance other(data->path());
        QVERIFY(other.opened());
        other.send("slow-imported Y 7 500");
        QCOMPARE(other.answer(), QByteArray("held"));
        x.lastImported = 10;
        QVERIFY(db->update(x));
        QVERIFY(db->save());
        QCOMPARE(other.answer(), QByteArray("saved"));
        y.lastImported = y.lastDocument = 7;
        QCOMPARE(readFile(file()), DeviceDatabase::serialize({x, y}));
    }

    // What a save finds in the file when another instance changed it meanwhile (written here
    // as that instance would write it).
    void saveTakesWhatItFinds()
    {
        DeviceRecord a = device("A", "10.0.0.1:8080");
        DeviceRecord b = device("B", "10.0.0.2:8080");
        QVERIFY(openWith(DeviceDatabase::serialize({a, b})));
        // Both added C; there it has been imported from, here it got its address.
        DeviceRecord theirs = device("C", "10.0.0.9:8080", "FD");
        theirs.lastImported = 30;
        // There B was removed and A imported from; here B and A changed.
        DeviceRecord a2 = a;
        a2.lastImported = 5;
        writeFile(file(), DeviceDatabase::serialize({a2, theirs}));
        a.ipAddress = "10.0.0.5:8080";
        QVERIFY(db->update(a));
        b.lastImported = 9;
        QVERIFY(db->update(b));
        QVERIFY(db->add(device("C", "10.0.0.3:8080")));
        DeviceRecord c = theirs;
        c.ipAddress = "10.0.0.3:8080";
        a2.ipAddress = a.ipAddress;
        QCOMPARE(readFile(file()), DeviceDatabase::serialize({a2, c}));
        QCOMPARE(::serials(db->devices()), (QByteArrayList{"A", "C"}));
        QCOMPARE(db->devices().at(0).lastImported, 5u);

        // The file removed by hand: what this instance knows is written whole.
        QVERIFY(QFile::remove(file()));
        a2.lastDocument = 7;
        QVERIFY(db->update(a2));
        QVERIFY(db->save());
        QCOMPARE(readFile(file()), DeviceDatabase::serialize({a2, c}));

        // The file damaged meanwhile is kept aside once, and what this instance knows is written.
        writeFile(file(), "[{\"serial\": \"A\"");
        QVERIFY(db->save());
        QCOMPARE(db->keptCopyPath(), file() + ".bad");
        QCOMPARE(readFile(file()), DeviceDatabase::serialize({a2, c}));
        QVERIFY(!QFileInfo::exists(file() + ".bad1"));
    }

    // ---- operations ----

    void operationsAndTheirCodes()
    {
        QVERIFY(openWith(R"([{"serial":"1","ipaddr":"a"},{"serial":"2","ipaddr":"b"},{"serial":"2","ipaddr":"c"}])"));
        QCOMPARE(db->indexOfSerial("2"), 1);
        QCOMPARE(db->indexOfSerial("3"), -1);
        QCOMPARE(db->indexOfAddress("c"), 2);
        QCOMPARE(db->indexOfAddress("A"), -1);

        const QByteArray before = readFile(file());
        QVERIFY(!db->add(device("1", "z")));
        QCOMPARE(db->error(), 7);
        QCOMPARE(db->errorString(), QStringLiteral("Запись не уникальна"));
        QCOMPARE(readFile(file()), before);

        QVERIFY(!db->update(device("9", "z")));
        QCOMPARE(db->error(), 6);
        QCOMPARE(db->errorString(), QStringLiteral("Запись не найдена"));
        QVERIFY(!db->remove("9"));
        QCOMPARE(db->error(), 6);

        // The first record of a serial is the one changed or removed; neither saves.
        DeviceRecord changed = device("2", "q", "FD");
        changed.lastImported = 4;
        QVERIFY(db->update(changed));
        QCOMPARE(db->error(), 0);
        QCOMPARE(db->devices().at(1).ipAddress, QByteArray("q"));
        QCOMPARE(db->devices().at(2).ipAddress, QByteArray("c"));
        QVERIFY(db->remove("2"));
        QCOMPARE(db->devices().at(1).ipAddress, QByteArray("c"));
        QCOMPARE(readFile(file()), before);
    }

    void clearLeavesTheOtherNumbers()
    {
        DeviceRecord r = device("1", "a", "f");
        r.lastDocument = 5;
        r.lastImported = 6;
        r.waitingNotifications = 7;
        r.firstNotification = 8;
        r.clear();
        QVERIFY(r.serial.isEmpty() && r.ipAddress.isEmpty() && r.fdNumber.isEmpty());
        QCOMPARE(r.lastImported, 0u);
        QCOMPARE(r.lastDocument, 5u);
        QCOMPARE(r.waitingNotifications, quint16(7));
        QCOMPARE(r.firstNotification, 8u);
    }

    void instanceLivesUntilTheApplicationEnds()
    {
        DeviceDatabase* a = DeviceDatabase::instance();
        QVERIFY(a);
        QCOMPARE(DeviceDatabase::instance(), a);
        QVERIFY(!a->parent());
    }
};

VELMORA_TEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
