// Drives the plain C test of the library's interface against an in-process fake register.

#include "fakeregister.h"
#include "libraryc.h"
#include "testenv.h"

#include <QDir>
#include <QTcpServer>
#include <QtTest>

namespace {

QByteArray infoBody()
{
    return faketlv::text(6, "0001234567") + faketlv::u16(1, 0x3040) + faketlv::u16(2, 120) + faketlv::u16(3, 2);
}

// The hook handed to the C side through LibraryCHooks.context. "info" installs lasting handlers
// for commands 1 and 401; each other known scenario queues a single reply for the next request; an
// unknown name stops the whole run through qFatal.
void script(void* context, const char* scenario)
{
    auto* fake = static_cast<FakeRegister*>(context);
    const QByteArray name(scenario);
    if (name == "info") {
        fake->setHandler(1, [](const FakeRequest&) { return FakeReply::ok(infoBody()); });
        // One goods record named in Windows-1251.
        fake->setHandler(401, [](const FakeRequest&) {
            return FakeReply::ok(faketlv::item(130, faketlv::u16(129, 1) + faketlv::item(41, "\xd5\xeb\xe5\xe1")));
        });
    } else if (name == "silent") {
        fake->enqueue(FakeReply::make(FakeReply::Silent));
    } else if (name == "badcrc") {
        FakeReply reply = FakeReply::make(FakeReply::BadCrc);
        reply.body = infoBody();
        fake->enqueue(reply);
    } else if (name == "badmagic") {
        fake->enqueue(FakeReply::make(FakeReply::BadMagic));
    } else if (name == "shortlength") {
        // A header whose length field cannot even cover itself.
        FakeReply reply = FakeReply::make(FakeReply::Raw);
        reply.raw = QByteArray::fromHex("efbe020000000000");
        fake->enqueue(reply);
    } else {
        qFatal("unknown scenario %s", scenario);
    }
}

} // namespace

class TestLibraryC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Only the first level of the log folder is made at load: the data folder must exist.
        QVERIFY(QDir().mkpath(testenv::programData() + "/Velmora Engineering/library"));
        // A result of 0 means every export was found, and the check after it shows that loading
        // created the logs folder inside the prepared data folder.
        QCOMPARE(libraryc_load(VELMORA3_LIBRARY_PATH), 0);
        QVERIFY(QDir(testenv::programData() + "/Velmora Engineering/library/logs").exists());

        port = fake.start();
        QVERIFY(port != 0);
        // Kept as members because hooks holds only pointers into these arrays, so they must
        // outlive every C test.
        address = fake.address().toUtf8();
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        closedAddress = QByteArray("127.0.0.1:") + QByteArray::number(probe.serverPort());
        // Closing the probe frees the port, so connections to closedAddress are refused.
        probe.close();

        hooks.context = &fake;
        hooks.address = address.constData();
        hooks.closedAddress = closedAddress.constData();
        hooks.script = script;
    }

    // Runs first: it checks the very first handles of the process.
    void openClose() { QCOMPARE(libraryc_open_close(&hooks), 0); }

    void openSendsNoSerialAndLaterCallsDo()
    {
        fake.clear();
        QCOMPARE(libraryc_kept_replies(&hooks), 0);
        const QList<FakeRequest> requests = fake.requests(1);
        // The open and the later calls each send command 1. Only the first of these requests goes
        // without a serial; later ones carry the serial from the information reply. The expected
        // version 3<<24|9<<16|58 is 50921530.
        QVERIFY(requests.size() > 2);
        QVERIFY(!requests.first().hasSerial);
        QCOMPARE(requests.at(1).serial, QByteArray("0001234567"));
        for (const FakeRequest& request : requests) {
            QVERIFY(request.frameOk);
            QCOMPARE(request.clientVersion, quint32(3 << 24 | 9 << 16 | 58));
            QVERIFY(!request.hasBody);
        }
    }

    void errors()
    {
        fake.clear();
        QCOMPARE(libraryc_errors(&hooks), 0);
    }

    void threads()
    {
        fake.clear();
        // Six threads with 25 rounds each.
        QCOMPARE(libraryc_threads(&hooks, 6, 25), 0);
    }

    void closeDuringCalls()
    {
        fake.clear();
        QCOMPARE(libraryc_close_during_calls(&hooks, 500), 0);
    }

    void cleanupTestCase()
    {
        // The fake stops before the library is unloaded.
        fake.stop();
        libraryc_unload();
    }

private:
    FakeRegister fake;
    quint16 port = 0;
    QByteArray address;
    QByteArray closedAddress;
    // Zero-initialized until initTestCase fills in every field.
    LibraryCHooks hooks{};
};

VELMORA_TEST_GUILESS_MAIN(TestLibraryC)
#include "tst_libraryc.moc"
