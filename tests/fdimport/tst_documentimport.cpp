// The fiscal document import procedure against the fake register, without any window: the
// search for the first document, the archive bytes, the registry write-back, where the next
// run starts, Stop, a failed download retried and given up, the marking filter, the range
// checks and each failing device answer.
#include "core/wholefile.h"
#include "filetest.h"
#include "guitest.h"
#include "import/documentimport.h"
#include "importfixtures.h"
#include "killedwriter.h"
#include "secondinstance.h"
#include "testenv.h"

#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using fixtures::archiveBytes;
using fixtures::document;
using fixtures::FdSerial;
using fixtures::item;

namespace {

// The register's own serial, distinct from the drive serial FdSerial: registered() files the
// record under it and the messages to the second instance name it.
const QByteArray Serial = "00012345";

} // namespace

// Lets a FakeReply travel as a QTest data column, which deviceFaults_data uses for its reply
// column.
Q_DECLARE_METATYPE(FakeReply)

class TestDocumentImport : public QObject
{
    Q_OBJECT

private:
    // The fake register with its document drive. init builds a new one for each test, so handlers
    // and tweaks set by one test never reach the next.
    std::unique_ptr<fixtures::DocumentDevice> dev;
    // The output folder the runs write archives into, created afresh under the test root for each
    // test.
    std::unique_ptr<QTemporaryDir> out;
    // The procedure under test. procedure() replaces it, and cleanup drops it first.
    std::unique_ptr<DocumentImport> import;
    // Records what the procedure reports: its log lines, endings, outcomes, start kinds, and the
    // count of ends that the helpers wait on.
    std::unique_ptr<fixtures::RunLog> run;

    // The record carries the current fake's address, which changes with each test because init
    // rebuilds the fake. An empty fd gives a record with no drive serial, as
    // registrationTypeAndDriveSerial needs.
    DeviceRecord registered(const QByteArray& fd = FdSerial)
    {
        return guitest::device(Serial, dev->fake->address().toLatin1(), fd);
    }

    // A procedure over the record, registered afresh.
    DocumentImport& procedure(const DeviceRecord& record)
    {
        // The procedure is built from the serial alone, so the record's counters (lastImported,
        // lastDocument) reach it only through the registry written here. stored() later reads that
        // same registry back.
        guitest::registerDevices({record});
        // A new log for each procedure, so its end count starts at zero and tests can wait for
        // ends() == 1.
        run = std::make_unique<fixtures::RunLog>();
        import = std::make_unique<DocumentImport>(record.serial);
        // Watching before any start means the very first log line and signal are recorded.
        run->watch(import.get());
        return *import;
    }

    // Runs first to last and waits for the end.
    void importRange(uint first, uint last, bool onlyMarked = false)
    {
        // The count is taken before starting, so a second run on the same procedure waits for its
        // own end and not the earlier one. secondStartAsksTheDriveForNewDocuments relies on this.
        const int ends = run->ends();
        import->start(out->path(), first, last, onlyMarked);
        // QTRY_ polling spins the event loop, which the procedure's signals need in order to
        // arrive. An end that never comes fails the test after 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(run->ends() > ends, 30000);
        QVERIFY(!import->isRunning());
    }

    // Runs from the document offered (nextDocument()) to last and waits for the end.
    void importOffered(uint last, bool onlyMarked = false)
    {
        // Same waiting scheme as importRange. offeredRangeSeesAnotherInstancesProgress shows that
        // the offered first document is taken afresh when the run starts.
        const int ends = run->ends();
        import->startOffered(out->path(), last, onlyMarked);
        QTRY_VERIFY_WITH_TIMEOUT(run->ends() > ends, 30000);
        QVERIFY(!import->isRunning());
    }

    // Names an archive after the drive serial, not the register's: archive(60, 100) gives
    // Arc_<FdSerial>_60_100.crpt inside the output folder.
    QString archive(uint first, uint last) const
    {
        return out->filePath(
            QStringLiteral("Arc_%1_%2_%3.crpt").arg(QString::fromLatin1(FdSerial)).arg(first).arg(last));
    }

    // Lists visible files only, so a writer's hidden temporary files are not counted.
    // allOutputFiles includes them.
    QStringList outputFiles() const { return QDir(out->path()).entryList(QDir::Files); }

    // Each test registers exactly one device, so the first is the one under test. This reads what
    // the procedure saved to the registry, not the procedure's own copy.
    static DeviceRecord stored() { return DeviceDatabase::instance()->devices().first(); }

    QStringList allOutputFiles() const { return QDir(out->path()).entryList(QDir::Files | QDir::Hidden); }

private slots:
    // Runs once before the first test, giving the killedwriter and secondinstance helpers that
    // later tests use their chance to serve.
    void initTestCase()
    {
        killedwriter::serveIfAsked();
        secondinstance::serveIfAsked();
    }

    void init()
    {
        // XXXXXX lets QTemporaryDir pick a unique name. The folder is removed when out is reset.
        out = std::make_unique<QTemporaryDir>(testenv::root() + "/out-XXXXXX");
        dev = std::make_unique<fixtures::DocumentDevice>(Serial, FdSerial);
        // A port of zero would mean the fake is not listening, and every request would fail.
        QVERIFY(dev->fake->port() != 0);
        // Two retries mean three attempts in all: failedDownloadIsRetriedThenGivenUp counts three
        // error lines and two retry lines for document 2. These settings are static, so init sets
        // them again after a test changes them.
        DocumentImport::retryLimit = 2;
        // Keeps retry waits short. stopDuringTheRetryWaitEndsAtOnce raises the delay to 60 s so it
        // can catch the run inside the wait.
        DocumentImport::retryDelayMs = 10;
    }
    // The procedure is destroyed first, while the log watching it and the fake it talks to still
    // exist.
    void cleanup()
    {
        import.reset();
        run.reset();
        dev.reset();
        out.reset();
    }

    void searchFindsTheFirstDocumentAndArchivesTheRange()
    {
        QList<QByteArray> expected;
        for (quint32 n = 60; n <= 100; ++n) {
            // Documents 60 to 100 with bodies of varying length: n % 7 * 20 gives 80 bytes for 60,
            // 120 for 62 and none for 63.
            dev->drive.documents.insert(n, document(n, QByteArray(n % 7 * 20, 'x')));
            expected.append(dev->drive.documents.value(n));
        }
        DocumentImport& p = procedure(registered());
        QList<uint> starts;
        QList<QPair<uint, uint>> downloads;
        int read = 0;
        // The connections use the log's context object, so they are cut when the log is reset or
        // replaced.
        connect(&p, &DocumentImport::nextStartChanged, &run->context, [&](uint first) { starts << first; });
        connect(&p, &DocumentImport::downloadStarted, &run->context,
                [&](uint first, uint last) { downloads << qMakePair(first, last); });
        connect(&p, &DocumentImport::documentRead, &run->context, [&]() { ++read; });
        // Started directly rather than through importRange, so the running and stoppable state can
        // be checked before the end.
        p.start(out->path(), 1, 100, false);
        QVERIFY(p.isRunning());
        QVERIFY(p.isStoppable());
        QTRY_VERIFY_WITH_TIMEOUT(run->ends() == 1, 30000);

        // The search halves the gap between a missing and a present document: 1 and 50 are missing
        // and 75 is present; then (50+75)/2 = 62 is present, 56 and 59 are missing, and 60 is
        // present, so 60 is the first. Document 60 came with the search, hence 7 probes plus 40
        // downloads for 61 to 100.
        QCOMPARE(dev->drive.openedIds().mid(0, 7), (QList<quint32>{1, 50, 75, 62, 56, 59, 60}));
        QCOMPARE(dev->drive.openedIds().size(), 7 + 40);
        // The first argument of archiveBytes is 1 here. registrationTypeAndDriveSerial uses 11 for
        // a drive with two registrations.
        QCOMPARE(readFile(archive(60, 100)), archiveBytes(1, expected));
        // A full start reports true. A refresh reports false, as refreshLowersTheRangeEnd checks.
        QCOMPARE(run->starts, QList<bool>{true});
        QCOMPARE(run->outcomes.first(), ImportSession::Completed);
        // The whole log in order: version, drive state, registration, search, download, the count
        // of 41 prepared, the archive name and the completion line.
        QCOMPARE(run->lines, (QStringList{"Запрос версии ККТ", "Запрос состояния ФН", "Импорт регистрационных данных",
                                          "Поиск первого документа для импорта", "Импорт фискальных документов",
                                          "Подготовлено для записи 41 документов",
                                          "Сформирован файл " + archive(60, 100), "Импорт завершен"}));
        QCOMPARE(downloads, (QList<QPair<uint, uint>>{{60, 100}}));
        QCOMPARE(read, 41);
        // The next start offered is one past the last document read: 100 + 1.
        QCOMPARE(starts, QList<uint>{101});
        // Both the in-memory record and the registry file on disk must carry 100.
        QCOMPARE(stored().lastImported, 100u);
        QCOMPARE(stored().lastDocument, 100u);
        QVERIFY(guitest::readAll(guitest::registryFile()).contains("\"last_imported\": 100"));
    }

    void nextDocument_data()
    {
        // The rows trace the offer. With lastDocument 0 the offer is 0. Otherwise it is
        // lastImported + 1, so 0/12 gives 1, 10/12 gives 11, and 100/100 gives 101 even though
        // nothing new is known.
        QTest::addColumn<uint>("lastImported");
        QTest::addColumn<uint>("lastDocument");
        QTest::addColumn<uint>("next");
        QTest::newRow("new device") << 0u << 0u << 0u;
        QTest::newRow("never imported") << 0u << 12u << 1u;
        QTest::newRow("behind the drive") << 10u << 12u << 11u;
        QTest::newRow("nothing new") << 100u << 100u << 101u;
    }
    void nextDocument()
    {
        QFETCH(uint, lastImported);
        QFETCH(uint, lastDocument);
        DeviceRecord record = registered();
        record.lastImported = lastImported;
        record.lastDocument = lastDocument;
        // The procedure is built over the edited record, so the offer comes from the counters set
        // just above.
        QTEST(procedure(record).nextDocument(), "next");
    }

    void registrationTypeAndDriveSerial()
    {
        // A record without a drive serial takes the drive's; two registrations give type 11.
        dev->fake->setHandler(104,
                              [](const FakeRequest&) { return FakeReply::ok(guitest::fdStateBody(FdSerial, 12, 2)); });
        // Only documents 11 and 12 exist. The state reply set above carries FdSerial, 12 and the 2
        // that the comment calls two registrations.
        dev->drive.documents.insert(11, document(11));
        dev->drive.documents.insert(12, document(12));
        // An empty drive serial in the record, so the run must take FdSerial from the drive state
        // reply and save it.
        DocumentImport& p = procedure(registered(QByteArray()));
        int stateRead = 0;
        connect(&p, &DocumentImport::driveStateRead, &run->context, [&]() { ++stateRead; });
        importRange(11, 12);
        // The two registrations show in the archive as 11 where other tests have 1.
        QCOMPARE(readFile(archive(11, 12)), archiveBytes(11, {document(11), document(12)}));
        QCOMPARE(p.deviceRecord().fdNumber, FdSerial);
        QCOMPARE(stored().fdNumber, FdSerial);
        // The drive state is read exactly once in the run.
        QCOMPARE(stateRead, 1);
    }

    void markingFilterKeepsMarkedDocumentsAndTheRangeRead()
    {
        // Document 1 has only an unmarked item, 2 has an unmarked and a marked one, and 3 has no
        // item. One marked item is enough to keep a document.
        dev->drive.documents.insert(1, document(1, item(false)));
        dev->drive.documents.insert(2, document(2, item(false) + item(true)));
        dev->drive.documents.insert(3, document(3));
        procedure(registered());
        importRange(1, 3, true);
        QCOMPARE(readFile(archive(1, 3)), archiveBytes(1, {dev->drive.documents.value(2)}));
        QVERIFY(run->lines.contains("Подготовлено для записи 1 документов"));
        // The registry moves to the end of the range read (3), not to the last document kept (2).
        QCOMPARE(stored().lastImported, 3u);
    }

    void markingRunThatKeepsNothingMovesOn()
    {
        // No document has a marked item, so the filter keeps nothing.
        for (quint32 n = 1; n <= 3; ++n)
            dev->drive.documents.insert(n, document(n, item(false)));
        DocumentImport& p = procedure(registered());
        QList<uint> starts;
        connect(&p, &DocumentImport::nextStartChanged, &run->context, [&](uint first) { starts << first; });
        importRange(1, 3, true);
        // A run that keeps nothing still completes. It writes no file but moves the registry and
        // the next offer past the range, to 4, so the same documents are not read again.
        QCOMPARE(run->endings.last(), QString("Нет документов для записи"));
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
        QVERIFY(outputFiles().isEmpty());
        QCOMPARE(stored().lastImported, 3u);
        QVERIFY(guitest::readAll(guitest::registryFile()).contains("\"last_imported\": 3"));
        QCOMPARE(starts, QList<uint>{4});
        QCOMPARE(p.nextDocument(), 4u);
    }

    void stopDuringTheDownloadWritesWhatWasKept()
    {
        for (quint32 n = 1; n <= 10; ++n)
            dev->drive.documents.insert(n, document(n));
        // The semaphore starts empty, so the reply for document 3 waits until release() below, or
        // 20 s.
        auto held = std::make_shared<QSemaphore>();
        dev->drive.tweak = [held](quint32 id, FakeReply reply) {
            if (id == 3)
                held->tryAcquire(1, 20000);
            return reply;
        };
        DocumentImport& p = procedure(registered());
        p.start(out->path(), 1, 10, false);
        // Waiting until document 3 is requested puts the stop inside the download, after 1 and 2
        // have arrived.
        QTRY_VERIFY_WITH_TIMEOUT(dev->drive.openedIds().contains(3), 20000);
        // A second start while the run goes on starts nothing.
        p.start(out->path(), 1, 10, false);
        // Stop is only requested here. The held reply for 3 is still let through and kept.
        p.requestStop();
        QVERIFY(p.stopRequested());
        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(run->ends() == 1, 20000);
        // Command 1 is the information request, as deviceFaults' rows show. A single request
        // proves the second start sent nothing.
        QCOMPARE(dev->fake->requests(1).size(), 1);
        QCOMPARE(readFile(archive(1, 3)), archiveBytes(1, {document(1), document(2), document(3)}));
        // The stop line comes before the archive is prepared, and what was kept (1 to 3) is still
        // written and reported.
        QCOMPARE(run->tail(4), (QStringList{"Прерывание", "Подготовлено для записи 3 документов",
                                            "Сформирован файл " + archive(1, 3), "Импорт завершен"}));
        QCOMPARE(run->outcomes.first(), ImportSession::Stopped);
        QVERIFY(!dev->drive.openedIds().contains(4));
        // The stop request is cleared when the run ends, so a later start is not stopped at once.
        QVERIFY(!p.stopRequested());
    }

    void failedDownloadIsRetriedThenGivenUp()
    {
        for (quint32 n = 1; n <= 3; ++n)
            dev->drive.documents.insert(n, document(n));
        // Every request for document 2 fails with status 3. Document 1 is found by the search's
        // first probe and kept from it.
        dev->drive.tweak = [](quint32 id, FakeReply reply) { return id == 2 ? FakeReply::withStatus(3) : reply; };
        procedure(registered());
        importRange(1, 3);
        // One attempt for 2 plus the two retries from retryLimit. Document 3 is never reached.
        QCOMPARE(dev->drive.openedIds(), (QList<quint32>{1, 2, 2, 2}));
        // What was kept before the failure is still archived as 1 to 1, and the registry moves
        // only to 1.
        QCOMPARE(readFile(archive(1, 1)), archiveBytes(1, {document(1)}));
        QCOMPARE(run->endings.last(), QString("ФД 2 не загружен"));
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        QCOMPARE(run->lines.count("Ошибка: Ошибка выполнения операции"), 3);
        QCOMPARE(run->lines.count("Повторный запрос ФД 2"), 2);
        QCOMPARE(stored().lastImported, 1u);
    }

    void retriedDownloadStartsANewArchive()
    {
        for (quint32 n = 1; n <= 3; ++n)
            dev->drive.documents.insert(n, document(n));
        auto failures = std::make_shared<int>(0);
        // The counter is shared through the pointer, so every copy of the tweak sees the same
        // count. Only the first request for 3 closes the connection.
        dev->drive.tweak = [failures](quint32 id, FakeReply reply) {
            return id == 3 && (*failures)++ == 0 ? FakeReply::make(FakeReply::Close) : reply;
        };
        procedure(registered());
        importRange(1, 3);
        // The documents kept before the failed request go into their own archive, 1 to 2. The
        // retried document starts a new archive, 3 to 3, and the run still completes at 3.
        QCOMPARE(readFile(archive(1, 2)), archiveBytes(1, {document(1), document(2)}));
        QCOMPARE(readFile(archive(3, 3)), archiveBytes(1, {document(3)}));
        QCOMPARE(run->endings.last(), QString("Импорт завершен"));
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
        QCOMPARE(stored().lastImported, 3u);
    }

    void stopDuringTheRetryWaitEndsAtOnce()
    {
        dev->drive.documents.insert(1, document(1));
        dev->drive.documents.insert(2, document(2));
        auto count = std::make_shared<int>(0);
        // The first reply (document 1, from the search) passes, and every later one fails with
        // status 3.
        dev->drive.tweak = [count](quint32, FakeReply reply) {
            return (*count)++ == 0 ? reply : FakeReply::withStatus(3);
        };
        // A 60 s delay keeps the run in its wait long enough to stop it there. init restores 10 ms
        // for the next test.
        DocumentImport::retryDelayMs = 60000;
        DocumentImport& p = procedure(registered());
        p.start(out->path(), 1, 2, false);
        QTRY_VERIFY_WITH_TIMEOUT(run->lines.contains("Повторный запрос ФД 2"), 20000);
        // Document 1 came with the search, document 2 failed: the run waits to ask again.
        QVERIFY(p.isRunning());
        p.requestStop();
        // Stopping during the wait ends the run at once, without waiting out the delay: isRunning
        // is already false right after requestStop.
        QVERIFY(!p.isRunning());
        // The stop line is the only ending. No further ending follows the abandoned retry.
        QCOMPARE(run->endings, QStringList{"Прерывание"});
        QCOMPARE(run->outcomes.last(), ImportSession::Stopped);
        // Document 1, kept before the failure, is archived even on this stop.
        QVERIFY(QFileInfo::exists(archive(1, 1)));
    }

    void emptyEndReadsUpToTheDrivesLastDocument()
    {
        // A new device, the fields as the dialog offers them: first 0, last empty.
        for (quint32 n = 60; n <= 100; ++n)
            dev->drive.documents.insert(n, document(n));
        // A new device offers 0 (see nextDocument), and a last of 0 stands for no end given.
        DocumentImport& p = procedure(registered());
        QList<uint> ends;
        connect(&p, &DocumentImport::rangeEndChanged, &run->context, [&](uint last) { ends << last; });
        // The search still finds 60 from an offer of 0, and the end becomes the drive's last
        // document.
        importOffered(0);
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
        QCOMPARE(readFile(archive(60, 100)), archiveBytes(1, dev->drive.documents.values()));
        // rangeEndChanged reports the filled-in end once, with 100.
        QCOMPARE(ends, QList<uint>{100});
        QCOMPARE(stored().lastImported, 100u);
    }

    void killedWritersArchiveGoesAtTheNextStart()
    {
        // A run killed while it wrote its archive left the hidden temporary file of it, and so
        // did one of another drive into the same folder.
        const QString killed = killedwriter::leave(archive(1, 5));
        // An empty path would mean no leftover was made, and the test would prove nothing.
        QVERIFY(!killed.isEmpty());
        // A leftover of another drive's archive. Its name has the same hidden temporary shape with
        // another drive serial.
        const QString otherDrive = ".Arc_0000000000000001_3_4.crpt.0zz9q";
        writeFile(out->filePath(otherDrive), "cut short");
        // Another instance writes an archive into the folder at this moment.
        const QStringList before = allOutputFiles();
        // CreateNew with the file still open stands for the other instance in the middle of
        // writing. It is committed only after the run.
        WholeFile writing(archive(6, 7), WholeFile::CreateNew);
        QVERIFY(writing.open());
        QVERIFY(writing.write("at work") > 0);
        QStringList held = allOutputFiles();
        // Removing the names listed before leaves only the file the open writer added.
        for (const QString& name : before)
            held.removeOne(name);
        // Exactly one new file, the open writer's, which the run must not remove.
        QCOMPARE(held.size(), 1);
        // Not the temporary files of an archive.
        const QString fd = QString::fromLatin1(FdSerial);
        // Names close to an archive's temporary file that are not one: no suffix, a malformed
        // name, another prefix. All of them must stay.
        const QStringList foreign = {"notes.txt", ".Arc_" + fd + "_1_5.crpt", ".Arc_x.crpt.a1b2c",
                                     ".Umt_" + fd + "_1_1.crpt2.a1b2c"};
        for (const QString& name : foreign)
            writeFile(out->filePath(name), "x");

        for (quint32 n = 8; n <= 9; ++n)
            dev->drive.documents.insert(n, document(n));
        procedure(registered());
        importRange(8, 9);
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
        // After the run the folder holds the foreign files, the open writer's file and the new
        // archive. Both leftovers, this drive's and the other drive's, are gone.
        QStringList expected = foreign + held + QStringList{QFileInfo(archive(8, 9)).fileName()};
        QStringList files = allOutputFiles();
        expected.sort();
        files.sort();
        QCOMPARE(files, expected);
        // The other instance's archive is whole when it is done.
        QVERIFY(writing.commit());
        // Committing after the run gives the whole content, so the run left the writer's file
        // alone.
        QCOMPARE(readFile(archive(6, 7)), QByteArray("at work"));
    }

    void secondStartAsksTheDriveForNewDocuments()
    {
        for (quint32 n = 1; n <= 3; ++n)
            dev->drive.documents.insert(n, document(n));
        // The fake's lastDocument is raised to 5 below, together with the new documents.
        dev->lastDocument = 3;
        procedure(registered());
        importRange(1, 3);
        QCOMPARE(readFile(archive(1, 3)), archiveBytes(1, {document(1), document(2), document(3)}));
        // The till printed two receipts since; Start again with the fields the run left.
        dev->drive.documents.insert(4, document(4));
        dev->drive.documents.insert(5, document(5));
        // The fake's last document moves with the two new ones, so only a fresh drive state reply
        // can reveal them.
        dev->lastDocument = 5;
        // The end field still says 3, which is below the offered 4, yet the run reads 4 and 5 all
        // the same.
        importOffered(3);
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
        QCOMPARE(readFile(archive(4, 5)), archiveBytes(1, {document(4), document(5)}));
        QCOMPARE(stored().lastImported, 5u);
        // Command 104 is the drive state request, as deviceFaults' rows show. Two requests mean
        // each start asked the drive again rather than reusing the first answer.
        QCOMPARE(dev->fake->requests(104).size(), 2);
    }

    void archiveWrittenBeforeTheRegistryCountsAsWritten()
    {
        // The program went away after the archive was written and before the registry was.
        for (quint32 n = 1; n <= 3; ++n)
            dev->drive.documents.insert(n, document(n));
        // The archive already holds exactly the bytes this run would write.
        writeFile(archive(1, 3), archiveBytes(1, {document(1), document(2), document(3)}));
        procedure(registered());
        // A typed range of 1 to 3 matches the existing file. The run reports the file as formed
        // and completes, instead of failing on the name as it does in
        // existingArchiveNameIsExplained, where the bytes differ.
        importRange(1, 3);
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
        QCOMPARE(run->endings.last(), QString("Импорт завершен"));
        QVERIFY(run->lines.contains("Сформирован файл " + archive(1, 3)));
        QCOMPARE(stored().lastImported, 3u);
        // No second copy is made: the folder still holds the one archive.
        QCOMPARE(outputFiles(), QStringList{QFileInfo(archive(1, 3)).fileName()});
    }

    // Archives in the output folder that a run left without its registry noting them (a kill,
    // a failed save, then a new session): a run whose first document is the one offered does
    // not archive again what such an archive of this drive holds. Only archives whose names
    // and bytes agree count; a range typed by hand is left as typed.
    void offeredRangeStartsAfterWhatArchivesHold_data()
    {
        QTest::addColumn<QStringList>("names");       // in the output folder
        QTest::addColumn<QByteArrayList>("contents"); // of each
        QTest::addColumn<uint>("lastImported");       // the registry's, and its last document
        QTest::addColumn<int>("first");               // -1: as offered
        QTest::addColumn<uint>("driveFirst");         // the drive holds driveFirst..driveLast
        QTest::addColumn<uint>("driveLast");
        QTest::addColumn<QStringList>("held"); // "first-last" of the archives passed over
        QTest::addColumn<QString>("written");  // "first-last"; empty: none
        QTest::addColumn<uint>("stored");
        QTest::addColumn<QString>("ending");
        const QString fd = QString::fromLatin1(FdSerial);
        // Builds an archive name for a range, as archive() does, but relative to the folder.
        auto name = [fd](uint a, uint b) { return QStringLiteral("Arc_%1_%2_%3.crpt").arg(fd).arg(a).arg(b); };
        // The documents first to last: the bytes a whole archive of that range holds.
        auto docs = [](uint a, uint b) {
            QList<QByteArray> list;
            for (uint n = a; n <= b; ++n)
                list << document(n);
            return list;
        };
        const QByteArray oneToThree = archiveBytes(1, docs(1, 3));
        const QString done = "Импорт завершен";
        const QString none = "Нет документов для импорта";

        // lastImported is 0 and an archive of 1 to 3 exists. The offer skips to 4, the run writes
        // 4-5, and the registry reaches 5.
        QTest::newRow("killed after its archive") << QStringList{name(1, 3)} << QByteArrayList{oneToThree} << 0u << -1
                                                  << 1u << 5u << QStringList{"1-3"} << "4-5" << 5u << done;
        // lastImported 1 lies inside the archive's 1 to 3, and the run still starts after 3.
        QTest::newRow("the registry inside the archive") << QStringList{name(1, 3)} << QByteArrayList{oneToThree} << 1u
                                                         << -1 << 1u << 5u << QStringList{"1-3"} << "4-5" << 5u << done;
        // Consecutive archives are passed over one after the other, 1-2 then 3-3, so the run
        // starts at 4.
        QTest::newRow("two archives in a row")
            << QStringList{name(1, 2), name(3, 3)}
            << QByteArrayList{archiveBytes(1, docs(1, 2)), archiveBytes(1, docs(3, 3))} << 0u << -1 << 1u << 5u
            << QStringList{"1-2", "3-3"} << "4-5" << 5u << done;
        // The archive reaches the drive's last document, so nothing is written, yet the registry
        // is brought to 3.
        QTest::newRow("nothing new since the archive") << QStringList{name(1, 3)} << QByteArrayList{oneToThree} << 0u
                                                       << -1 << 1u << 3u << QStringList{"1-3"} << "" << 3u << none;
        // Fewer documents than its name says: a run without the marking filter cannot tell
        // the documents left out from documents lost (tested further in
        // archiveThatProvesNothingIsNoReasonToSkip).
        QTest::newRow("a marking run's archive")
            << QStringList{name(1, 3)} << QByteArrayList{archiveBytes(1, {document(2)})} << 0u << -1 << 1u << 5u
            << QStringList() << "1-5" << 5u << done;
        // The drive begins at 3, the archive 3-4 covers its start, and the run writes 5-5.
        QTest::newRow("the drive begins later")
            << QStringList{name(3, 4)} << QByteArrayList{archiveBytes(1, docs(3, 4))} << 0u << -1 << 3u << 5u
            << QStringList{"3-4"} << "5-5" << 5u << done;
        // A first document of 1 is typed, so the archive is not consulted and 1-5 is written
        // beside it.
        QTest::newRow("typed by hand") << QStringList{name(1, 3)} << QByteArrayList{oneToThree} << 0u << 1 << 1u << 5u
                                       << QStringList() << "1-5" << 5u << done;
        // Not an archive of this drive's documents 1 to 3.
        QTest::newRow("another registration") << QStringList{name(1, 3)} << QByteArrayList{archiveBytes(11, docs(1, 3))}
                                              << 0u << -1 << 1u << 5u << QStringList() << "1-5" << 5u << done;
        // The name says 1 to 2, but the archive holds three documents.
        QTest::newRow("more documents than its range") << QStringList{name(1, 2)} << QByteArrayList{oneToThree} << 0u
                                                       << -1 << 1u << 5u << QStringList() << "1-5" << 5u << done;
        // Holds documents 7 to 9 under a name of 1 to 3.
        QTest::newRow("documents of another range")
            << QStringList{name(1, 3)} << QByteArrayList{archiveBytes(1, docs(7, 9))} << 0u << -1 << 1u << 5u
            << QStringList() << "1-5" << 5u << done;
        // The same documents as 1-3, but 2 comes before 1.
        QTest::newRow("documents out of order")
            << QStringList{name(1, 3)} << QByteArrayList{archiveBytes(1, {document(2), document(1), document(3)})} << 0u
            << -1 << 1u << 5u << QStringList() << "1-5" << 5u << done;
        // The name reaches 9, past the drive's last document, 5.
        QTest::newRow("past the drive's last document")
            << QStringList{name(1, 9)} << QByteArrayList{archiveBytes(1, docs(1, 3))} << 0u << -1 << 1u << 5u
            << QStringList() << "1-5" << 5u << done;
        // The last three bytes are cut off.
        QTest::newRow("cut short") << QStringList{name(1, 3)} << QByteArrayList{oneToThree.chopped(3)} << 0u << -1 << 1u
                                   << 5u << QStringList() << "1-5" << 5u << done;
        // Four bytes at offset 16 are overwritten, which, going by the row name, puts offsets
        // outside the file.
        QTest::newRow("offsets out of the file")
            << QStringList{name(1, 3)} << QByteArrayList{QByteArray(oneToThree).replace(16, 4, "\xff\xff\xff\x7f")}
            << 0u << -1 << 1u << 5u << QStringList() << "1-5" << 5u << done;
        // Four bytes at offset 4 are overwritten, which, going by the row name, gives a count past
        // the file.
        QTest::newRow("a count past the file")
            << QStringList{name(1, 3)} << QByteArrayList{QByteArray(oneToThree).replace(4, 4, "\xff\xff\xff\xff")} << 0u
            << -1 << 1u << 5u << QStringList() << "1-5" << 5u << done;
        // Bytes that are no archive at all.
        QTest::newRow("not an archive") << QStringList{name(1, 3)} << QByteArrayList{"earlier run"} << 0u << -1 << 1u
                                        << 5u << QStringList() << "1-5" << 5u << done;
        // Whole and correct bytes, but another drive serial in the name.
        QTest::newRow("another drive's name")
            << QStringList{"Arc_0000000000000001_1_3.crpt"} << QByteArrayList{oneToThree} << 0u << -1 << 1u << 5u
            << QStringList() << "1-5" << 5u << done;
        // The leading zero in 01 makes a name that archive() never produces, so the file does not
        // count.
        QTest::newRow("a name this program never gives")
            << QStringList{"Arc_" + fd + "_01_3.crpt"} << QByteArrayList{oneToThree} << 0u << -1 << 1u << 5u
            << QStringList() << "1-5" << 5u << done;
    }
    void offeredRangeStartsAfterWhatArchivesHold()
    {
        QFETCH(QStringList, names);
        QFETCH(QByteArrayList, contents);
        QFETCH(uint, lastImported);
        QFETCH(int, first);
        QFETCH(uint, driveFirst);
        QFETCH(uint, driveLast);
        QFETCH(QStringList, held);
        QFETCH(QString, written);
        QFETCH(QString, ending);
        // The archives are written before the procedure exists, so they are there from its first
        // look at the folder.
        for (int i = 0; i < names.size(); ++i)
            writeFile(out->filePath(names.at(i)), contents.at(i));
        for (quint32 n = driveFirst; n <= driveLast; ++n)
            dev->drive.documents.insert(n, document(n));
        dev->lastDocument = driveLast;
        DeviceRecord record = registered();
        // Both registry counters are set to lastImported, as an earlier run would leave them.
        record.lastImported = record.lastDocument = lastImported;
        DocumentImport& p = procedure(record);
        // A first of -1 asks for the offered start. Otherwise the typed first is used, with an end
        // of 0 meaning no end given.
        if (first < 0)
            importOffered(0);
        else
            importRange(uint(first), 0);

        // The folder must end up holding exactly the archives put there and, if any, the one the
        // run wrote.
        QStringList expected = names;
        if (!written.isEmpty()) {
            const uint a = written.section('-', 0, 0).toUInt();
            const uint b = written.section('-', 1, 1).toUInt();
            QList<QByteArray> fresh;
            for (uint n = a; n <= b; ++n)
                fresh << document(n);
            QCOMPARE(readFile(archive(a, b)), archiveBytes(1, fresh));
            expected << QFileInfo(archive(a, b)).fileName();
        }
        // The archives put there are never altered, whether they were passed over or not.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(readFile(out->filePath(names.at(i))), contents.at(i));
        QStringList files = outputFiles();
        expected.sort();
        files.sort();
        QCOMPARE(files, expected);
        // Every archive passed over is reported with its range and path.
        for (const QString& range : held) {
            const uint a = range.section('-', 0, 0).toUInt();
            const uint b = range.section('-', 1, 1).toUInt();
            QVERIFY2(
                run->lines.contains(QStringLiteral("ФД с %1 по %2 уже в файле %3").arg(a).arg(b).arg(archive(a, b))),
                qPrintable(run->lines.join('\n')));
        }
        QCOMPARE(run->endings.last(), ending);
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
        QTEST(stored().lastImported, "stored");
        // The offer after the run follows the stored counter, one past it.
        QCOMPARE(p.nextDocument(), stored().lastImported + 1);
    }

    // An offered run skips only documents that an archive in the folder provably holds: each
    // block numbered, inside its name's range, and all of that range there, or, for a run
    // with the marking filter, each one marked. An archive that proves nothing is no reason
    // to skip; where it has the name the run must write, the run fails and names it. The
    // drive holds 1 to 5, the even ones marked.
    void archiveThatProvesNothingIsNoReasonToSkip_data()
    {
        QTest::addColumn<QString>("range");       // of the archive already there
        QTest::addColumn<QByteArray>("contents"); // of it
        QTest::addColumn<bool>("markedOnly");     // of the run
        QTest::addColumn<QString>("written");     // "first-last" the run writes; empty: none
        QTest::addColumn<bool>("counted");        // the run passed over the archive
        // Even documents carry a marked item, matching the drive the test fills.
        auto doc = [](quint32 n) { return document(n, item(n % 2 == 0)); };
        // A document that does not carry its number.
        auto bare = [](quint32 n, bool marked = false) {
            // The body holds only a text field with the number and, if asked, a marked item,
            // preceded by a header whose second field is the body's size.
            const QByteArray body = faketlv::text(1030, QByteArray::number(n)) + (marked ? item(true) : QByteArray());
            return fixtures::le(3, 2) + fixtures::le(quint32(body.size()), 2) + body;
        };
        // Documents 1 and 2, the first unmarked and the second marked.
        const QByteArray oneTwo = archiveBytes(1, {doc(1), doc(2)});
        // What a marking run over 1 to 5 keeps: the even documents.
        const QByteArray marked = archiveBytes(1, {doc(2), doc(4)});

        // Named 1-5 but holding only 1 and 2. It is not counted, so the run reads 1 to 5 and fails
        // on the name it must write.
        QTest::newRow("fewer documents than its name") << "1-5" << oneTwo << false << "" << false;
        // The numbers appear only as text, so nothing is proven, and the run writes 1-5 beside the
        // 1-3 file.
        QTest::newRow("blocks without a number")
            << "1-3" << archiveBytes(1, {bare(1), bare(2), bare(3)}) << false << "1-5" << false;
        // Without the filter, the run cannot tell left-out documents from lost ones, so the
        // archive proves nothing and the name 1-5 collides.
        QTest::newRow("a marking run's archive, a run without the filter") << "1-5" << marked << false << "" << false;
        // A marking run accepts a 1-3 archive holding only 2, since 1 and 3 are unmarked. It then
        // writes 4-5 with 4 alone.
        QTest::newRow("a marking run's archive, a marking run")
            << "1-3" << archiveBytes(1, {doc(2)}) << true << "4-5" << true;
        // An archive holding every document of its range also counts for a marking run.
        QTest::newRow("a whole archive, a marking run")
            << "1-3" << archiveBytes(1, {doc(1), doc(2), doc(3)}) << true << "4-5" << true;
        // The marked document 2 is missing from the 1-3 archive, so the archive proves nothing and
        // the run writes 1-5.
        QTest::newRow("an unmarked document left short, a marking run")
            << "1-3" << archiveBytes(1, {doc(1)}) << true << "1-5" << false;
        // The marked document 4 is missing from the 1-5 archive. The marking run must write 1-5
        // itself and fails on the name.
        QTest::newRow("the name the marking run must write") << "1-5" << oneTwo << true << "" << false;
        // Even a marked block proves nothing without its number.
        QTest::newRow("blocks without a number, a marking run")
            << "1-3" << archiveBytes(1, {bare(2, true)}) << true << "1-5" << false;
    }
    void archiveThatProvesNothingIsNoReasonToSkip()
    {
        QFETCH(QString, range);
        QFETCH(QByteArray, contents);
        QFETCH(bool, markedOnly);
        QFETCH(QString, written);
        QFETCH(bool, counted);
        auto bounds = [](const QString& r) {
            return qMakePair(r.section('-', 0, 0).toUInt(), r.section('-', 1, 1).toUInt());
        };
        const auto there = bounds(range);
        const QString path = archive(there.first, there.second);
        // The existing archive is written before the procedure exists.
        writeFile(path, contents);
        for (quint32 n = 1; n <= 5; ++n)
            dev->drive.documents.insert(n, document(n, item(n % 2 == 0)));
        dev->lastDocument = 5;
        DeviceRecord record = registered();
        DocumentImport& p = procedure(record);
        // An offered start for a new record, with the filter of the row.
        importOffered(0, markedOnly);

        // The existing archive keeps its bytes in every row, whether the run fails or not.
        QCOMPARE(readFile(path), contents);
        QCOMPARE(run->lines.contains(
                     QStringLiteral("ФД с %1 по %2 уже в файле %3").arg(there.first).arg(there.second).arg(path)),
                 counted);
        QStringList expected{QFileInfo(path).fileName()};
        if (written.isEmpty()) {
            // The run read the whole range and stops at the name it must write.
            QCOMPARE(run->outcomes.last(), ImportSession::Failed);
            QCOMPARE(run->endings.last(),
                     QStringLiteral("Ошибка создания файла %1: файл с таким именем уже существует").arg(path));
            // On failure the registry stays at 0.
            QCOMPARE(stored().lastImported, 0u);
        } else {
            const auto fresh = bounds(written);
            QList<QByteArray> kept;
            for (uint n = fresh.first; n <= fresh.second; ++n) {
                // A run without the filter keeps every document; with the filter, only the even
                // ones.
                if (!markedOnly || n % 2 == 0)
                    kept << dev->drive.documents.value(n);
            }
            QCOMPARE(readFile(archive(fresh.first, fresh.second)), archiveBytes(1, kept));
            expected << QFileInfo(archive(fresh.first, fresh.second)).fileName();
            QCOMPARE(run->outcomes.last(), ImportSession::Completed);
            QCOMPARE(run->endings.last(), QString("Импорт завершен"));
            QCOMPARE(stored().lastImported, 5u);
        }
        QStringList files = outputFiles();
        expected.sort();
        files.sort();
        QCOMPARE(files, expected);
        // With lastImported 0 the expected offer is 1, as in the never imported row of
        // nextDocument_data. Otherwise it is one past the stored counter.
        QCOMPARE(p.nextDocument(), stored().lastImported > 0 ? stored().lastImported + 1 : 1u);
    }

    // Another instance imported from the device and saved the registry after this one read
    // it: a run from the document offered starts after what the other one imported.
    void offeredRangeSeesAnotherInstancesProgress()
    {
        for (quint32 n = 1; n <= 5; ++n)
            dev->drive.documents.insert(n, document(n));
        dev->lastDocument = 5;
        DocumentImport& p = procedure(registered());
        // The offer is taken before the other instance saves.
        const uint offered = p.nextDocument();
        secondinstance::Instance other(guitest::dataFolder());
        QVERIFY(other.opened());
        // The other instance saves lastImported 3 for this register's serial and answers saved.
        QCOMPARE(other.ask("imported " + Serial + " 3"), QByteArray("saved"));
        QList<uint> starts;
        connect(&p, &DocumentImport::nextStartChanged, &run->context, [&](uint first) { starts << first; });
        // The other instance's save does not change the offer until a run starts.
        QCOMPARE(offered, p.nextDocument());
        importOffered(0);
        QCOMPARE(run->endings.last(), QString("Импорт завершен"));
        QCOMPARE(outputFiles(), QStringList{QFileInfo(archive(4, 5)).fileName()});
        QCOMPARE(readFile(archive(4, 5)), archiveBytes(1, {document(4), document(5)}));
        QCOMPARE(stored().lastImported, 5u);
        // The run first reports 4, one past the other instance's 3, then 6 after reading 4 and 5.
        QCOMPARE(starts, (QList<uint>{4, 6}));
    }

    // Another instance saves the device's notification count while this run downloads; the
    // run writes the registry back twice afterwards (a retry between) and keeps that count.
    void runKeepsWhatAnotherInstanceSavedMeanwhile()
    {
        for (quint32 n = 1; n <= 3; ++n)
            dev->drive.documents.insert(n, document(n));
        dev->lastDocument = 3;
        auto held = std::make_shared<QSemaphore>();
        auto failures = std::make_shared<int>(0);
        // Document 1's reply waits for release(). Document 2 closes the connection once, which
        // forces a retry and so a second archive and a second registry write.
        dev->drive.tweak = [held, failures](quint32 id, FakeReply reply) {
            if (id == 1)
                held->tryAcquire(1, 20000);
            return id == 2 && (*failures)++ == 0 ? FakeReply::make(FakeReply::Close) : reply;
        };
        DocumentImport& p = procedure(registered());
        secondinstance::Instance other(guitest::dataFolder());
        QVERIFY(other.opened());
        p.start(out->path(), 1, 3, false);
        QTRY_VERIFY_WITH_TIMEOUT(dev->drive.openedIds().contains(1), 20000);
        // The other instance saves 4 waiting notifications while the run is held at document 1.
        QCOMPARE(other.ask("waiting " + Serial + " 4"), QByteArray("saved"));
        held->release();
        QTRY_VERIFY_WITH_TIMEOUT(run->ends() == 1, 30000);
        QCOMPARE(run->endings.last(), QString("Импорт завершен"));
        QVERIFY(QFileInfo::exists(archive(1, 1)));
        QVERIFY(QFileInfo::exists(archive(2, 3)));
        QCOMPARE(stored().lastImported, 3u);
        // Both of the run's registry writes kept the other instance's 4, rather than writing back
        // the value read at the start.
        QCOMPARE(stored().waitingNotifications, quint16(4));
        // A separate database opened on the folder reads what is on disk, not this process's copy.
        DeviceDatabase reader;
        QVERIFY(reader.open(guitest::dataFolder()));
        QCOMPARE(reader.devices().first().waitingNotifications, quint16(4));
        QCOMPARE(reader.devices().first().lastImported, 3u);
    }

    // A user's own hidden copy of an archive is no leftover of a run.
    void usersHiddenArchiveCopyStays()
    {
        // A hidden name built like a leftover, but ending in .backup.
        const QString mine = ".Arc_" + QString::fromLatin1(FdSerial) + "_1_3.crpt.backup";
        writeFile(out->filePath(mine), "mine");
        dev->drive.documents.insert(1, document(1));
        procedure(registered());
        importRange(1, 1);
        QCOMPARE(run->outcomes.last(), ImportSession::Completed);
        // The run leaves the copy's bytes as they were.
        QCOMPARE(readFile(out->filePath(mine)), QByteArray("mine"));
    }

    void failedRegistrySaveFailsTheRun()
    {
        for (quint32 n = 1; n <= 3; ++n)
            dev->drive.documents.insert(n, document(n));
        // Registered first, because registering writes the registry file that is replaced below.
        procedure(registered());
        // "devices.json" cannot be replaced any more.
        QVERIFY(QFile::remove(guitest::registryFile()));
        // A directory in the file's place makes every save fail.
        QVERIFY(QDir().mkpath(guitest::registryFile()));
        importRange(1, 3);
        // The archive is still written before the registry save fails.
        QCOMPARE(readFile(archive(1, 3)), archiveBytes(1, {document(1), document(2), document(3)}));
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        // The ending names the document number that was left unsaved, 3.
        QCOMPARE(run->endings.last(), QString("Ошибка записи списка ККТ: Ошибка открытия файла. Номер последнего "
                                              "импортированного ФД (3) не сохранен"));
        QVERIFY(!run->lines.contains("Импорт завершен"));
        // Removes the directory so later tests can write the registry again.
        QVERIFY(QDir().rmdir(guitest::registryFile()));
    }

    void rangesWithoutDocuments_data()
    {
        QTest::addColumn<uint>("lastImported");
        QTest::addColumn<uint>("first");
        QTest::addColumn<uint>("last");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("outcome");
        // requests counts the requests that are not document opens; probes counts the document
        // opens.
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("probes");
        const int failed = ImportSession::Failed;
        const int done = ImportSession::Completed;
        const QString none = "Нет документов для импорта";
        // Fails before talking to the device at all.
        QTest::newRow("last below first")
            << 0u << 5u << 3u << "Начало интервала должно быть меньше или равно концу интервала" << failed << 0 << 0;
        // 150 to 200 lies past the drive's 100, so no document is opened, but the three other
        // requests still go out.
        QTest::newRow("beyond the drive") << 0u << 150u << 200u << none << done << 3 << 0;
        // Document 5 is opened once and found missing, and the run ends with no documents.
        QTest::newRow("one missing document") << 0u << 5u << 5u << none << done << 3 << 1;
        // The drive's last document as an earlier run read it (100) was imported already: the
        // drive is asked whether it holds anything new.
        QTest::newRow("nothing new since the last import") << 100u << 101u << 100u << none << done << 3 << 0;
        // With 100 already imported and no end given, the drive is asked and offers nothing new.
        QTest::newRow("nothing new, no end given") << 100u << 101u << 0u << none << done << 3 << 0;
        // An end past the drive also finds nothing beyond 100.
        QTest::newRow("nothing new, the end past the drive") << 100u << 101u << 500u << none << done << 3 << 0;
    }
    void rangesWithoutDocuments()
    {
        QFETCH(uint, lastImported);
        QFETCH(uint, first);
        QFETCH(uint, last);
        for (quint32 n = 60; n <= 100; ++n)
            dev->drive.documents.insert(n, document(n));
        DeviceRecord record = registered();
        record.lastImported = lastImported;
        record.lastDocument = lastImported;
        procedure(record);
        importRange(first, last);
        QTEST(run->endings.last(), "message");
        QTEST(int(run->outcomes.last()), "outcome");
        // Requests other than document opens: three in every row that reaches the device.
        QTEST(dev->fake->requests().size() - dev->drive.openedIds().size(), "requests");
        QTEST(dev->drive.openedIds().size(), "probes");
        QVERIFY(outputFiles().isEmpty());
        // The registry stays where it was in every row.
        QCOMPARE(stored().lastImported, lastImported);
    }

    void existingArchiveNameIsExplained()
    {
        for (quint32 n = 1; n <= 3; ++n)
            dev->drive.documents.insert(n, document(n));
        // Different bytes under the name the run must write.
        writeFile(archive(1, 3), "earlier run");
        procedure(registered());
        importRange(1, 3);
        QCOMPARE(run->endings.last(),
                 "Ошибка создания файла " + archive(1, 3) + ": файл с таким именем уже существует");
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        // The earlier file is never overwritten.
        QCOMPARE(readFile(archive(1, 3)), QByteArray("earlier run"));
        QCOMPARE(stored().lastImported, 0u);
    }

    void deviceFaults_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<FakeReply>("reply");
        QTest::addColumn<QString>("message");
        // The number of search requests, command 404, sent before the fault ends the run.
        QTest::addColumn<int>("searchProbes");
        FakeReply notJson = FakeReply::ok(faketlv::text(6, Serial));
        // The first request of the run fails, so no search request follows.
        QTest::newRow("information: connection lost")
            << 1 << FakeReply::make(FakeReply::Close) << "Ошибка: Ошибка сети" << 0;
        QTest::newRow("information: old firmware") << 1 << FakeReply::ok(guitest::infoBody(0x203A, 200, Serial))
                                                   << "Версия ККТ 2.58.200 не поддерживается.\nОбновите ПО ККТ" << 0;
        // A damaged reply to the drive state request.
        QTest::newRow("drive state: damaged reply")
            << 104 << FakeReply::make(FakeReply::BadCrc) << "Ошибка: Ошибка протокола передачи данных" << 0;
        // The drive state names a different drive serial from the record's, and the message quotes
        // it.
        QTest::newRow("drive state: another drive")
            << 104 << FakeReply::ok(guitest::fdStateBody("0000000000000001", 10))
            << "Зав.номера ФН не совпадают. (0000000000000001)" << 0;
        QTest::newRow("drive state: nothing in it") << 104 << FakeReply::ok() << "Ошибка формата ответа" << 0;
        // Statuses 3 and 5 each give their own message.
        QTest::newRow("registration: refused")
            << 406 << FakeReply::withStatus(3) << "Ошибка: Ошибка выполнения операции" << 0;
        QTest::newRow("registration: no data") << 406 << FakeReply::withStatus(5) << "Ошибка: Нет данных" << 0;
        // The first search request is refused, so exactly one search request is sent.
        QTest::newRow("search: refused") << 404 << FakeReply::withStatus(3) << "Ошибка: Ошибка выполнения операции"
                                         << 1;
    }
    void deviceFaults()
    {
        QFETCH(int, command);
        QFETCH(FakeReply, reply);
        QFETCH(QString, message);
        dev->drive.documents.insert(1, document(1));
        // Every request with this command gets the row's reply; other commands keep the fake's own
        // answers.
        dev->fake->setHandler(quint16(command), [reply](const FakeRequest&) { return reply; });
        procedure(registered());
        importRange(1, 10);
        QCOMPARE(run->endings.last(), message);
        QCOMPARE(run->outcomes.last(), ImportSession::Failed);
        // Faults before the search send no search request; a refused search sends exactly one.
        QTEST(dev->fake->requests(404).size(), "searchProbes");
        QVERIFY(outputFiles().isEmpty());
        QCOMPARE(stored().lastImported, 0u);
        // A drive state naming another drive does not overwrite the stored drive serial.
        QCOMPARE(stored().fdNumber, FdSerial);
    }

    void refreshLowersTheRangeEnd_data()
    {
        QTest::addColumn<uint>("before");
        QTest::addColumn<int>("after"); // -1: not changed
        // With no end, or with an end past the drive's last document (100), the end is lowered to
        // 100. An end of 40, already inside, is left as it is and no signal comes.
        QTest::newRow("none given") << 0u << 100;
        QTest::newRow("larger") << 500u << 100;
        QTest::newRow("smaller") << 40u << -1;
    }
    void refreshLowersTheRangeEnd()
    {
        QFETCH(uint, before);
        QFETCH(int, after);
        DocumentImport& p = procedure(registered());
        QList<uint> ends;
        connect(&p, &DocumentImport::rangeEndChanged, &run->context, [&](uint last) { ends << last; });
        const QByteArray registry = guitest::readAll(guitest::registryFile());
        // The refresh reads the drive state and starts no import.
        p.refresh(before);
        // A refresh reports false as its start kind and cannot be stopped.
        QCOMPARE(run->starts, QList<bool>{false});
        QVERIFY(!p.isStoppable());
        QTRY_VERIFY_WITH_TIMEOUT(run->ends() == 1, 20000);
        QCOMPARE(ends, after < 0 ? QList<uint>() : QList<uint>{uint(after)});
        // The log holds only the drive state lines: no version, registration or search lines.
        QCOMPARE(run->lines, (QStringList{"Запрос состояния ФН", "Информация о состоянии ФН обновлена"}));
        // The drive's last document from the refresh, 100, is kept in the procedure's record.
        QCOMPARE(p.deviceRecord().lastDocument, 100u);
        // A refresh never writes the registry.
        QCOMPARE(guitest::readAll(guitest::registryFile()), registry);
    }
};

// Runs the test class without creating a window.
VELMORA_TEST_GUILESS_MAIN(TestDocumentImport)
#include "tst_documentimport.moc"
