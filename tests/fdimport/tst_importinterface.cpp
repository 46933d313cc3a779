// The import tool's device interface against the fake register: the address split, every
// launcher's request and signal, and the two firmware gates.
#include "fakemodelsfiscal.h"
#include "fakemodelsnotifications.h"
#include "fakeregister.h"
#include "import/firmwaregates.h"
#include "import/importinterface.h"
#include "testenv.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

using Launch = std::function<void(ImportInterface&)>;

// The arguments of the one signal a launcher answers on, waited for.
QList<QVariant> answer(QSignalSpy& spy)
{
    // Returns at once if the signal has already fired, otherwise waits up to 15 s. A timeout gives
    // an empty list, so size checks fail instead of indexing past the end. Only the first emission
    // is taken, and any later ones stay in the spy to be counted.
    if (spy.isEmpty() && !spy.wait(15000))
        return {};
    return spy.takeFirst();
}

} // namespace

// Registers Launch with the meta-type system so it can be a test data column.
Q_DECLARE_METATYPE(Launch)

class TestImportInterface : public QObject
{
    Q_OBJECT

private:
    // Fake register; created and started in init() and dropped in cleanup(), so each test starts
    // with empty queues and an empty request log.
    std::unique_ptr<FakeRegister> fake;

    // Interface at the fake's address with serial 00012345, the value launchers() expects in every
    // request.
    std::unique_ptr<ImportInterface> device()
    {
        return std::make_unique<ImportInterface>(fake->address().toLatin1(), QByteArray("00012345"));
    }

private slots:
    void init()
    {
        fake = std::make_unique<FakeRegister>();
        // start() returns the listening port; 0 means it failed to listen.
        QVERIFY(fake->start() != 0);
    }
    void cleanup() { fake.reset(); }

    // A trailing ":port" is split off only when it is a number from 1024 to 65535; otherwise the
    // whole address is the host and the port is 8080. In "fe80::1:9000" the last group 9000 is a
    // valid port, so it splits; in "fe80::1" the last group 1 is below 1024, so nothing is split.
    void addressSplit_data()
    {
        QTest::addColumn<QByteArray>("address");
        QTest::addColumn<QByteArray>("host");
        QTest::addColumn<int>("port");
        QTest::newRow("host alone") << QByteArray("192.168.1.10") << QByteArray("192.168.1.10") << 8080;
        QTest::newRow("with a port") << QByteArray("192.168.1.10:9000") << QByteArray("192.168.1.10") << 9000;
        QTest::newRow("lowest port") << QByteArray("host:1024") << QByteArray("host") << 1024;
        QTest::newRow("highest port") << QByteArray("host:65535") << QByteArray("host") << 65535;
        QTest::newRow("port below 1024") << QByteArray("192.168.1.10:80") << QByteArray("192.168.1.10:80") << 8080;
        QTest::newRow("port above 65535")
            << QByteArray("192.168.1.10:99999") << QByteArray("192.168.1.10:99999") << 8080;
        QTest::newRow("not a number") << QByteArray("host:80a0") << QByteArray("host:80a0") << 8080;
        QTest::newRow("empty port") << QByteArray("host:") << QByteArray("host:") << 8080;
        QTest::newRow("IPv6 literal") << QByteArray("fe80::1") << QByteArray("fe80::1") << 8080;
        QTest::newRow("IPv6 with a port") << QByteArray("fe80::1:9000") << QByteArray("fe80::1") << 9000;
        QTest::newRow("empty") << QByteArray() << QByteArray() << 8080;
    }
    void addressSplit()
    {
        QFETCH(QByteArray, address);
        QFETCH(QByteArray, host);
        QFETCH(int, port);
        // The serial passes through unchanged.
        const ImportInterface device(address, "1");
        QCOMPARE(device.host(), host);
        QCOMPARE(int(device.port()), port);
        QCOMPARE(device.serial(), QByteArray("1"));
    }

    void launchers_data()
    {
        // Each row gives a launcher, the signal it must answer on (as a SIGNAL string), the
        // command it must send, the exact request body, and the reply text expected.
        QTest::addColumn<Launch>("launch");
        QTest::addColumn<QByteArray>("signal");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("response");
        // Each request answered with the reply body the fake holds for its command below.
        QTest::newRow("information") << Launch([](ImportInterface& d) { d.queryInfo(); })
                                     << QByteArray(SIGNAL(receiveInfo(int, QByteArray))) << 1 << QByteArray()
                                     << QByteArray("{\"build\":120,\"version\":12352}");
        QTest::newRow("state") << Launch([](ImportInterface& d) { d.queryState(); })
                               << QByteArray(SIGNAL(receiveState(int, QByteArray))) << 6 << QByteArray()
                               << QByteArray("{\"regnum\":\"0000000001012345\"}");
        QTest::newRow("fiscal state") << Launch([](ImportInterface& d) { d.queryFiscalState(); })
                                      << QByteArray(SIGNAL(receiveFiscalState(int, QByteArray))) << 104 << QByteArray()
                                      << QByteArray("{\"fd_last_doc\":77}");
        // Finding and importing a document send the same command and body and get the same reply;
        // they differ only in the signal answered.
        QTest::newRow("find a document") << Launch([](ImportInterface& d) { d.findDocument(77); })
                                         << QByteArray(SIGNAL(foundDocument(int, QByteArray))) << 404
                                         << QByteArray::fromHex("140004004d000000")
                                         << QByteArray("{\"data\":\"AQAEAGFiY2Q=\"}");
        QTest::newRow("import a document")
            << Launch([](ImportInterface& d) { d.importDocument(77); })
            << QByteArray(SIGNAL(receiveDocument(int, QByteArray))) << 404 << QByteArray::fromHex("140004004d000000")
            << QByteArray("{\"data\":\"AQAEAGFiY2Q=\"}");
        QTest::newRow("registration") << Launch([](ImportInterface& d) { d.importRegistration(2); })
                                      << QByteArray(SIGNAL(receiveRegistration(int, QByteArray))) << 406
                                      << QByteArray::fromHex("5800010002") << QByteArray("{\"data\":\"UkVH\"}");
        QTest::newRow("notification counters")
            << Launch([](ImportInterface& d) { d.queryNotificationState(1); })
            << QByteArray(SIGNAL(receiveNotificationState(int, QByteArray))) << 107 << QByteArray::fromHex("9400010001")
            << QByteArray("{\"exported_notifications\":0,\"first_exported_notify\":0,\"first_unconf_notify\":31,"
                          "\"unconf_notifications\":1}");
        QTest::newRow("notification") << Launch([](ImportInterface& d) { d.importNotification(1); })
                                      << QByteArray(SIGNAL(receiveNotification(int, QByteArray))) << 408
                                      << QByteArray::fromHex("9400010001")
                                      << QByteArray("{\"data\":\"") + FakeNotificationDrive::record("note").toBase64()
                                             + "\",\"number\":31}";
        QTest::newRow("confirmation counters")
            << Launch([](ImportInterface& d) { d.queryConfirmationState(); })
            << QByteArray(SIGNAL(receiveConfirmationState(int, QByteArray))) << 108 << QByteArray()
            << QByteArray("{\"first_unconf_notify\":31,\"unconf_notifications\":1}");
    }
    void launchers()
    {
        QFETCH(Launch, launch);
        QFETCH(QByteArray, signal);
        QFETCH(int, command);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, response);
        // Every queue is filled whatever the row, so any launcher's command finds an answer.
        // Version 0x3040 is 12352, the value in the information row's reply.
        fake->enqueue(1, FakeReply::ok(faketlv::u16(1, 0x3040) + faketlv::u16(2, 120)));
        fake->enqueue(6, FakeReply::ok(faketlv::text(28, "0000000001012345")));
        // Last document 77, matching the fiscal-state reply and the document number the find and
        // import launchers ask for.
        fake->enqueue(104, FakeReply::ok(faketlv::u32(16, 77)));
        FakeFiscalQueue documents;
        documents.add(77, QByteArray::fromHex("0100040061626364"));
        documents.install(*fake);
        // Answered with status 5, yet the registration row still expects code 0.
        fake->enqueue(406, FakeReply::withStatus(5, "REG"));
        FakeNotificationDrive drive;
        drive.add(31, FakeNotificationDrive::record("note"));
        drive.install(*fake);

        auto device = this->device();
        // Spies on the row's signal through its signature string.
        QSignalSpy spy(device.get(), signal.constData());
        launch(*device);
        const QList<QVariant> args = answer(spy);
        // Each answer carries a result code and the reply text; 0 on success.
        QCOMPARE(args.size(), 2);
        QCOMPARE(args[0].toInt(), 0);
        QCOMPARE(args[1].toByteArray(), response);
        // Twenty milliseconds without a second emission: every launcher answers exactly once.
        QTest::qWait(20);
        QCOMPARE(spy.count(), 0);

        const QList<FakeRequest> sent = fake->requests();
        // Only the first request is checked; the launchers above each send one.
        QCOMPARE(int(sent[0].command), command);
        QCOMPARE(sent[0].body, body);
        // Every request names the device, except the information request, which a device known
        // only by its address must answer too.
        QCOMPARE(sent[0].hasSerial, command != 1);
        if (command != 1)
            QCOMPARE(sent[0].serial, QByteArray("00012345"));
    }

    // The default handler answers every command with status 3; the code reaches the signal and the
    // text is empty. Finding a document fails the same way.
    void failureCarriesTheCodeAndNoText()
    {
        fake->setDefaultHandler([](const FakeRequest&) { return FakeReply::withStatus(3); });
        auto device = this->device();
        QSignalSpy spy(device.get(), &ImportInterface::receiveFiscalState);
        device->queryFiscalState();
        const QList<QVariant> args = answer(spy);
        QCOMPARE(args.value(0).toInt(), 3);
        QVERIFY(args.value(1).toByteArray().isEmpty());

        QSignalSpy none(device.get(), &ImportInterface::foundDocument);
        device->findDocument(5);
        const QList<QVariant> missing = answer(none);
        QCOMPARE(missing.value(0).toInt(), 3);
    }

    // notificationConfirmed fires inside confirmNotification(), while receiveConfirmation comes
    // later with one argument, the result code.
    void confirmation()
    {
        FakeNotificationDrive drive;
        const QByteArray record = FakeNotificationDrive::record("note");
        drive.add(31, record);
        drive.install(*fake);
        auto device = this->device();
        QSignalSpy confirmed(device.get(), &ImportInterface::notificationConfirmed);
        QSignalSpy result(device.get(), &ImportInterface::receiveConfirmation);
        device->confirmNotification(31, FakeNotificationDrive::recordCrc(record));
        // Announced at once, before the device has answered.
        QCOMPARE(confirmed.count(), 1);
        QCOMPARE(result.count(), 0);
        const QList<QVariant> args = answer(result);
        QCOMPARE(args.size(), 1);
        QCOMPARE(args[0].toInt(), 0);
        // The fake drive recorded notification 31 as confirmed.
        QCOMPARE(drive.confirmed(), QList<quint32>{31});
        const quint16 crc = FakeNotificationDrive::recordCrc(record);
        // The request ends with the record's CRC, low byte first.
        QCOMPARE(fake->requests(410).value(0).body,
                 QByteArray::fromHex("910004001f00000097000200") + char(crc & 0xFF) + char(crc >> 8));
    }

    // Listening and then closing yields a local port where nothing accepts; the announcement still
    // fires at once, and the result code is 1.
    void confirmationOfAnUnreachableDevice()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const quint16 port = closed.serverPort();
        closed.close();
        ImportInterface device(QByteArray("127.0.0.1:") + QByteArray::number(port), "1");
        QSignalSpy confirmed(&device, &ImportInterface::notificationConfirmed);
        QSignalSpy result(&device, &ImportInterface::receiveConfirmation);
        device.confirmNotification(1, 2);
        QCOMPARE(confirmed.count(), 1);
        QCOMPARE(answer(result).value(0).toInt(), 1);
    }

    // The reply is delayed 200 ms, and the interface is destroyed after the request has reached
    // the fake but before the answer arrives.
    void answerOfAGoneInterfaceIsDropped()
    {
        FakeReply slow = FakeReply::ok(faketlv::u32(16, 1));
        slow.delayMs = 200;
        fake->enqueue(104, slow);
        auto device = this->device();
        device->queryFiscalState();
        QTRY_COMPARE_WITH_TIMEOUT(fake->requests().size(), 1, 5000);
        device.reset();
        // The query still ends and deletes itself (a leak would show at exit); nothing is left
        // to receive its answer.
        QTRY_COMPARE_WITH_TIMEOUT(fake->openConnections(), 0, 5000);
        // Gives any late delivery time to run after the interface is gone.
        QTest::qWait(50);
    }

    // Document support and notification support are gated separately; in every row where documents
    // are false, notifications are false as well.
    void gates_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("build");
        QTest::addColumn<bool>("documents");
        QTest::addColumn<bool>("notifications");
        // Builds 79 and 78 of the same version differ only in document support.
        QTest::newRow("2.59 build 79") << 0x203B << 79 << true << false;
        QTest::newRow("2.59 build 78") << 0x203B << 78 << false << false;
        QTest::newRow("2.58 build 500") << 0x203A << 500 << false << false;
        QTest::newRow("1.99 build 500") << 0x1063 << 500 << false << false;
        QTest::newRow("3.10 build 200") << 0x300A << 200 << false << false;
        // Builds 120 and 119 of the same version differ only in notification support.
        QTest::newRow("3.64 build 120") << 0x3040 << 120 << true << true;
        QTest::newRow("3.64 build 119") << 0x3040 << 119 << true << false;
        QTest::newRow("3.63 build 500") << 0x303F << 500 << true << false;
        QTest::newRow("2.64 build 200") << 0x2040 << 200 << true << false;
        QTest::newRow("15.4095 build 65535") << 0xFFFF << 65535 << true << true;
        // A zero version and build allow neither.
        QTest::newRow("0.0.0") << 0 << 0 << false << false;
    }
    void gates()
    {
        QFETCH(int, version);
        QFETCH(int, build);
        QFETCH(bool, documents);
        QFETCH(bool, notifications);
        QCOMPARE(supportsDocumentImport(quint16(version), quint16(build)), documents);
        QCOMPARE(supportsNotificationImport(quint16(version), quint16(build)), notifications);
    }
};

// Entry point that runs the class without a GUI application.
VELMORA_TEST_GUILESS_MAIN(TestImportInterface)
#include "tst_importinterface.moc"
