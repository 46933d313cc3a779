// The archive formats byte for byte from fixed inputs (the CRC-32 computed here bit by bit),
// the notification record walk and the temporary file of the confirmation phase.
#include "archivefile.h"
#include "fakemodelsnotifications.h"
#include "filetest.h"
#include "fiscalarchive.h"
#include "notificationarchive.h"
#include "notificationrecord.h"
#include "notificationtempfile.h"
#include "programtitle.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Reflected CRC-32, bit by bit.
quint32 referenceCrc32(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

QByteArray le32(quint32 v)
{
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}

// "Отчет о реализации маркированного товара" in CP866.
const char* const TitleCp866 = "8ee2e7a5e220ae20e0a5a0aba8a7a0e6a8a820aca0e0aaa8e0aea2a0adadaea3ae20e2aea2a0e0a0";

} // namespace

class TestArchives : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> out;

private slots:
    void init() { out = std::make_unique<QTemporaryDir>(testenv::root() + "/arc-XXXXXX"); }
    void cleanup() { out.reset(); }

    // ---- fiscal document archive ----

    void fiscalArchiveBytes()
    {
        FiscalArchive archive;
        archive.start(FiscalArchive::registrationBlock(1, "REG"));
        QVERIFY(!archive.hasDocuments());
        archive.append(hex("03000200aabb"));
        archive.append(hex("04000100cc"));
        archive.append(hex("05000000"));
        QCOMPARE(archive.blockCount(), 4);
        QCOMPARE(archive.documentCount(), 3);
        QCOMPARE(archive.blockOffsets(), (QList<int>{0, 7, 13, 18}));
        QCOMPARE(archive.lastDocument(40), 42u);
        QCOMPARE(archive.bytes(), QByteArray("CRPT") + hex("04000000"
                                                           "00000000070000000d00000012000000"
                                                           "01000300524547"
                                                           "03000200aabb"
                                                           "04000100cc"
                                                           "05000000"));
        // A new archive starts over from the registration block.
        archive.start(FiscalArchive::registrationBlock(2, "R"));
        archive.append(hex("0700010001"));
        QCOMPARE(archive.bytes(), QByteArray("CRPT") + hex("02000000" "0000000005000000" "0b00010052" "0700010001"));
    }

    void registrationBlockType_data()
    {
        QTest::addColumn<int>("regCount");
        QTest::addColumn<int>("type");
        QTest::newRow("none") << 0 << 1;
        QTest::newRow("one") << 1 << 1;
        QTest::newRow("two") << 2 << 11;
        QTest::newRow("many") << 255 << 11;
    }
    void registrationBlockType()
    {
        QFETCH(int, regCount);
        QFETCH(int, type);
        QCOMPARE(FiscalArchive::registrationBlock(quint8(regCount), "ab"), le16(type) + hex("0200") + "ab");
    }

    void registrationDataBeyondItsLengthField()
    {
        QCOMPARE(FiscalArchive::registrationBlock(1, QByteArray(0xFFFF, 'x')).size(), 0xFFFF + 4);
        QVERIFY(FiscalArchive::registrationBlock(1, QByteArray(0x10000, 'x')).isEmpty());
        QCOMPARE(FiscalArchive::registrationBlock(1, QByteArray()), hex("01000000"));
    }

    void archiveNames_data()
    {
        QTest::addColumn<QByteArray>("fdNumber");
        QTest::addColumn<QString>("arc");
        QTest::addColumn<QString>("umt");
        QTest::addColumn<QString>("tmp");
        QTest::newRow("plain") << QByteArray("9999078900001234") << "Arc_9999078900001234_40_42.crpt"
                               << "Umt_9999078900001234_40_42.crpt2" << "tmp_9999078900001234._crpt";
        QTest::newRow("no drive serial") << QByteArray() << "Arc__40_42.crpt" << "Umt__40_42.crpt2" << "tmp_._crpt";
        QTest::newRow("cut at a zero byte") << QByteArray("12\0ab", 5) << "Arc_12_40_42.crpt" << "Umt_12_40_42.crpt2"
                                            << "tmp_12._crpt";
        QTest::newRow("no other folder") << QByteArray("../x/%1\\") << "Arc____x__1__40_42.crpt"
                                         << "Umt____x__1__40_42.crpt2" << "tmp____x__1_._crpt";
    }
    void archiveNames()
    {
        QFETCH(QByteArray, fdNumber);
        QFETCH(QString, arc);
        QFETCH(QString, umt);
        QFETCH(QString, tmp);
        QCOMPARE(FiscalArchive::fileName(fdNumber, 40, 42), arc);
        QCOMPARE(NotificationArchive::fileName(fdNumber, 40, 42), umt);
        QCOMPARE(NotificationTempFile::fileName(fdNumber), tmp);
    }

    // ---- notification records ----

    void recordWalk_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QList<int>>("lengths"); // of the records read before the walk ended
        const QByteArray a = FakeNotificationDrive::record("first");
        const QByteArray b = FakeNotificationDrive::record(QByteArray());
        QTest::newRow("nothing") << QByteArray() << true << QList<int>();
        QTest::newRow("two records") << a + b << true << QList<int>{9, 4};
        QTest::newRow("a length of 0") << a + hex("0000ffff") << false << QList<int>{9};
        QTest::newRow("a length below the header") << hex("0300ffffff") << false << QList<int>();
        QTest::newRow("a length past the end") << a + hex("0a00ffff01") << false << QList<int>{9};
        QTest::newRow("a header cut short") << a + hex("0900ff") << false << QList<int>{9};
        QTest::newRow("a single stray byte") << b + hex("09") << false << QList<int>{4};
        QTest::newRow("the longest record") << hex("ffff0000") + QByteArray(0xFFFF - 4, 'x') << true
                                            << QList<int>{0xFFFF};
    }
    void recordWalk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QFETCH(QList<int>, lengths);
        QList<NotificationRecord> records;
        QCOMPARE(NotificationRecord::split(bytes, &records), whole);
        QList<int> got;
        int offset = 0;
        for (const NotificationRecord& r : records) {
            got << r.length();
            QCOMPARE(r.offset(), offset);
            QCOMPARE(r.bytes(), bytes.mid(offset, r.length()));
            offset += r.length();
        }
        QCOMPARE(got, lengths);
    }

    void recordCrc()
    {
        const QByteArray record = FakeNotificationDrive::record("payload");
        const NotificationRecord good = NotificationRecord::at(record, 0);
        QVERIFY(good.isValid());
        QVERIFY(good.crcMatches());
        QCOMPARE(good.crc(), FakeNotificationDrive::recordCrc(record));
        QCOMPARE(good.storedCrc(), good.crc());
        // The CRC covers the length and the content, not its own field.
        QByteArray spoilt = record;
        spoilt[6] = 'X';
        QVERIFY(!NotificationRecord::at(spoilt, 0).crcMatches());
        QByteArray otherCrc = record;
        otherCrc[2] = char(otherCrc[2] ^ 1);
        QCOMPARE(NotificationRecord::at(otherCrc, 0).crc(), good.crc());
        QVERIFY(!NotificationRecord::at(otherCrc, 0).crcMatches());
        // Outside the bytes there is no record.
        for (int offset : {-1, record.size(), record.size() - 3})
            QVERIFY(!NotificationRecord::at(record, offset).isValid());
        QVERIFY(!NotificationRecord::at(record, 0).bytes().isEmpty());
        QVERIFY(NotificationRecord::at(record, 40).bytes().isEmpty());
    }

    // ---- notification archive ----

    void notificationArchiveBytes()
    {
        const QByteArray a = FakeNotificationDrive::record("first");
        const QByteArray b = FakeNotificationDrive::record(QByteArray(300, 'n'));
        NotificationArchive::Info info;
        info.regNumber = QStringLiteral("0000000001012345");
        info.fdNumber = "9999078900001234";
        info.kktFfdVersion = 4;
        info.confirmedNumbers = {70, 71};
        QByteArray file;
        QVERIFY(NotificationArchive::build(info, a + b, &file));

        QCOMPARE(importProgramTitle(), QStringLiteral("Velmora FDImport 3.9.58 (x32)"));
        const QByteArray header = hex(TitleCp866) + QByteArray(26, ' ') + "Velmora FDImport 3.9.58 (x32)"
                                  + QByteArray(256 - 29, ' ') + "0000000001012345    " + "9999078900001234" + hex("04")
                                  + le32(70) + le32(71) + le32(2);
        QCOMPARE(header.size(), 371);
        const QByteArray body = hex("c900") + le16(a.size()) + a + hex("c900") + le16(b.size()) + b;
        QCOMPARE(body.size(), a.size() + b.size() + 8);
        QCOMPARE(file, header + le32(referenceCrc32(header + body)) + body);
        QCOMPARE(NotificationArchive::header(info), header);
    }

    void headerFields_data()
    {
        QTest::addColumn<QString>("regNumber");
        QTest::addColumn<QByteArray>("fdNumber");
        QTest::addColumn<int>("ffd");
        QTest::addColumn<QList<uint>>("numbers");
        QTest::addColumn<QByteArray>("tail"); // bytes 322 to 370
        QTest::newRow("long fields cut") << QString(25, QLatin1Char('7')) << QByteArray("12345678901234567890") << -1
                                         << QList<uint>{5} << QByteArray(20, '7') + "1234567890123456" + hex("ff")
                                                                  + le32(5) + le32(5) + le32(1);
        QTest::newRow("empty fields padded") << QString() << QByteArray() << 0 << QList<uint>{1, 2, 3}
                                             << QByteArray(36, ' ') + hex("00") + le32(1) + le32(3) + le32(3);
        QTest::newRow("Cyrillic in CP866") << QStringLiteral("Рег №") << QByteArray("F\0", 2) << 2
                                           << QList<uint>{4000000000u}
                                           << hex("90a5a320fc") + QByteArray(15, ' ') + QByteArray("F\0", 2)
                                                  + QByteArray(14, ' ') + hex("02") + le32(4000000000u)
                                                  + le32(4000000000u) + le32(1);
        QTest::newRow("nothing confirmed") << QString() << QByteArray() << 0 << QList<uint>()
                                           << QByteArray(36, ' ') + hex("00") + le32(0) + le32(0) + le32(0);
    }
    void headerFields()
    {
        QFETCH(QString, regNumber);
        QFETCH(QByteArray, fdNumber);
        QFETCH(int, ffd);
        QFETCH(QList<uint>, numbers);
        QFETCH(QByteArray, tail);
        NotificationArchive::Info info;
        info.regNumber = regNumber;
        info.fdNumber = fdNumber;
        info.kktFfdVersion = qint8(ffd);
        info.confirmedNumbers = numbers;
        const QByteArray header = NotificationArchive::header(info);
        QCOMPARE(header.size(), 371);
        QCOMPARE(header.mid(322), tail);
    }

    void brokenRecordsBuildNothing()
    {
        NotificationArchive::Info info;
        info.confirmedNumbers = {1};
        const QByteArray record = FakeNotificationDrive::record("a");
        QByteArray file("untouched");
        QVERIFY(!NotificationArchive::build(info, record + hex("ff"), &file));
        // One record per confirmed number.
        QVERIFY(!NotificationArchive::build(info, record + record, &file));
        QVERIFY(!NotificationArchive::build(info, QByteArray(), &file));
        QCOMPARE(file, QByteArray("untouched"));
        QVERIFY(NotificationArchive::build(info, record, &file));
        QCOMPARE(file.size(), 375 + 4 + record.size());
    }

    void fitToWidth()
    {
        QCOMPARE(NotificationArchive::fitToWidth("abc", 5), QByteArray("abc  "));
        QCOMPARE(NotificationArchive::fitToWidth("abcdef", 5), QByteArray("abcde"));
        QCOMPARE(NotificationArchive::fitToWidth(QByteArray(), 2), QByteArray("  "));
        QCOMPARE(NotificationArchive::fitToWidth("ab", 2), QByteArray("ab"));
    }

    // ---- writing the fiscal document archive ----

    void fiscalArchiveWritten()
    {
        FiscalArchive archive;
        archive.start(FiscalArchive::registrationBlock(1, "REG"));
        ArchiveResult nothing = archive.write(out->path(), "FD", 40);
        QCOMPARE(nothing.status, ArchiveResult::NothingToWrite);
        QVERIFY(QDir(out->path()).isEmpty());

        archive.append(hex("03000200aabb"));
        archive.append(hex("04000100cc"));
        const ArchiveResult result = archive.write(out->path(), "FD", 40);
        QCOMPARE(result.status, ArchiveResult::Written);
        QCOMPARE(result.path, QDir(out->path()).absoluteFilePath("Arc_FD_40_41.crpt"));
        QCOMPARE(readFile(result.path), archive.bytes());
        QVERIFY(result.message.isEmpty());
    }

    void existingArchiveIsNeverReplaced()
    {
        const QString path = QDir(out->path()).absoluteFilePath("Arc_FD_40_40.crpt");
        writeFile(path, "earlier run");
        FiscalArchive archive;
        archive.start(FiscalArchive::registrationBlock(1, "REG"));
        archive.append(hex("03000200aabb"));
        const ArchiveResult result = archive.write(out->path(), "FD", 40);
        QCOMPARE(result.status, ArchiveResult::Failed);
        QCOMPARE(result.path, path);
        QCOMPARE(result.message, QStringLiteral("Ошибка создания файла %1: файл с таким именем уже существует").arg(path));
        QCOMPARE(readFile(path), QByteArray("earlier run"));
        QCOMPARE(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Arc_FD_40_40.crpt"});

        const ArchiveResult nowhere = archive.write(out->filePath("missing"), "FD", 40);
        QCOMPARE(nowhere.status, ArchiveResult::Failed);
        QCOMPARE(nowhere.message, QStringLiteral("Ошибка создания файла %1").arg(nowhere.path));
    }

    // ---- writing the notification archive ----

    void notificationArchiveWritten()
    {
        const QByteArray a = FakeNotificationDrive::record("first");
        const QByteArray b = FakeNotificationDrive::record("second");
        NotificationTempFile temp;
        QVERIFY(temp.open(out->path(), "FD"));
        QVERIFY(temp.append(a));
        QVERIFY(temp.append(b));
        NotificationArchive::Info info;
        info.fdNumber = "FD";
        info.confirmedNumbers = {7, 8};
        const ArchiveResult result = NotificationArchive::write(info, out->path(), temp);
        QCOMPARE(result.status, ArchiveResult::Written);
        QCOMPARE(result.path, QDir(out->path()).absoluteFilePath("Umt_FD_7_8.crpt2"));
        QByteArray expected;
        QVERIFY(NotificationArchive::build(info, a + b, &expected));
        QCOMPARE(readFile(result.path), expected);
        // The temporary file goes once the archive is complete.
        QCOMPARE(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Umt_FD_7_8.crpt2"});
        QVERIFY(result.keptPath.isEmpty());
    }

    void nothingConfirmedWritesNoArchive()
    {
        NotificationTempFile temp;
        QVERIFY(temp.open(out->path(), "FD"));
        const ArchiveResult result = NotificationArchive::write(NotificationArchive::Info(), out->path(), temp);
        QCOMPARE(result.status, ArchiveResult::NothingToWrite);
        QVERIFY(QDir(out->path()).isEmpty());
    }

    void failedNotificationArchiveKeepsTheRecords_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("archive exists") << "exists" << "Ошибка создания файла %1: файл с таким именем уже существует";
        QTest::newRow("broken records") << "broken" << "Ошибка формата файла %2";
        QTest::newRow("a record missing") << "missing record" << "Ошибка формата файла %2";
    }
    void failedNotificationArchiveKeepsTheRecords()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const QString archivePath = QDir(out->path()).absoluteFilePath("Umt_FD_7_8.crpt2");
        const QByteArray a = FakeNotificationDrive::record("first");
        NotificationTempFile temp;
        QVERIFY(temp.open(out->path(), "FD"));
        QVERIFY(temp.append(a));
        if (fault != "missing record")
            QVERIFY(temp.append(fault == "broken" ? hex("0900") : a));
        if (fault == "exists")
            writeFile(archivePath, "earlier");
        NotificationArchive::Info info;
        info.fdNumber = "FD";
        info.confirmedNumbers = {7, 8};
        const QByteArray records = readFile(temp.path());
        const ArchiveResult result = NotificationArchive::write(info, out->path(), temp);
        QCOMPARE(result.status, ArchiveResult::Failed);
        QCOMPARE(result.message, QString(message).replace("%1", archivePath).replace("%2", temp.path()));
        QCOMPARE(result.keptPath, temp.path());
        QCOMPARE(readFile(temp.path()), records);
        QCOMPARE(readFile(archivePath), fault == "exists" ? QByteArray("earlier") : QByteArray("<missing>"));
        // The next phase keeps them aside.
        QVERIFY(temp.open(out->path(), "FD"));
        QCOMPARE(readFile(temp.setAsidePath()), records);
    }

    void temporaryFileGone()
    {
        NotificationTempFile temp;
        QVERIFY(temp.open(out->path(), "FD"));
        QVERIFY(temp.append(FakeNotificationDrive::record("x")));
        QVERIFY(QFile::remove(temp.path()));
        NotificationArchive::Info info;
        info.confirmedNumbers = {1};
        const ArchiveResult result = NotificationArchive::write(info, out->path(), temp);
        QCOMPARE(result.status, ArchiveResult::Failed);
        QCOMPARE(result.message, QStringLiteral("Ошибка открытия файла %1").arg(temp.path()));
        QVERIFY(QDir(out->path()).isEmpty());
    }

    // ---- temporary file ----

    void tempFileGathersRecords()
    {
        NotificationTempFile temp;
        QVERIFY(temp.open(out->path(), "FD1"));
        QCOMPARE(temp.path(), QDir(out->path()).absoluteFilePath("tmp_FD1._crpt"));
        QVERIFY(temp.setAsidePath().isEmpty());
        QVERIFY(temp.append("one"));
        // Each record is on disk as soon as it is appended.
        QCOMPARE(readFile(temp.path()), QByteArray("one"));
        QVERIFY(temp.append("two"));
        temp.close();
        QVERIFY(!temp.append("three"));
        QCOMPARE(readFile(temp.path()), QByteArray("onetwo"));
    }

    void leftoverIsSetAsideNeverEmptied()
    {
        const QString path = out->filePath("tmp_FD1._crpt");
        writeFile(path, "confirmed earlier");
        NotificationTempFile temp;
        QVERIFY(temp.open(out->path(), "FD1"));
        QCOMPARE(temp.setAsidePath(), QDir(out->path()).absoluteFilePath("tmp_FD1.1._crpt"));
        QCOMPARE(readFile(temp.setAsidePath()), QByteArray("confirmed earlier"));
        QCOMPARE(readFile(path), QByteArray());
        QVERIFY(temp.append("new"));
        // Opening again within the dialog sets the new records aside as well.
        QVERIFY(temp.open(out->path(), "FD1"));
        QCOMPARE(temp.setAsidePath(), QDir(out->path()).absoluteFilePath("tmp_FD1.2._crpt"));
        QCOMPARE(readFile(temp.setAsidePath()), QByteArray("new"));
        temp.close();
        // An empty leftover is simply used.
        QVERIFY(temp.open(out->path(), "FD1"));
        QVERIFY(temp.setAsidePath().isEmpty());
    }

    void journalKeepsWhatTheArchiveNeeds()
    {
        NotificationTempFile temp;
        QVERIFY(temp.open(out->path(), "FD1"));
        QCOMPARE(temp.journalPath(), QDir(out->path()).absoluteFilePath("tmp_FD1._info"));
        NotificationTempFile::Journal written;
        written.fdNumber = QByteArray("F\xC4\x00\xFF", 4);
        written.regNumber = QStringLiteral("Рег №1");
        written.kktFfdVersion = -2;
        written.numbers = {0, 7, 4294967295u};
        QVERIFY(temp.writeJournal(written));
        NotificationTempFile::Journal read;
        QVERIFY(NotificationTempFile::readJournal(temp.journalPath(), &read));
        QCOMPARE(read.fdNumber, written.fdNumber);
        QCOMPARE(read.regNumber, written.regNumber);
        QCOMPARE(read.kktFfdVersion, written.kktFfdVersion);
        QCOMPARE(read.numbers, written.numbers);

        // Setting the records aside takes the journal along.
        QVERIFY(temp.append("x"));
        QVERIFY(temp.open(out->path(), "FD1"));
        QCOMPARE(temp.setAsidePath(), QDir(out->path()).absoluteFilePath("tmp_FD1.1._crpt"));
        QVERIFY(NotificationTempFile::readJournal(out->filePath("tmp_FD1.1._info"), &read));
        QVERIFY(!QFileInfo::exists(temp.journalPath()));
    }

    void journalsThatAreNot_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray good = R"({"fdnumber":"F","regnum":"R","kkt_ffd_version":4,"numbers":[1,2]})";
        QTest::newRow("not JSON") << QByteArray("{\"fdnumber\":");
        QTest::newRow("an array") << QByteArray("[1,2]");
        QTest::newRow("no numbers") << QByteArray(R"({"fdnumber":"F","regnum":"R","kkt_ffd_version":4})");
        QTest::newRow("a number as text") << QByteArray(good).replace("[1,2]", "[1,\"2\"]");
        QTest::newRow("a negative number") << QByteArray(good).replace("[1,2]", "[1,-2]");
        QTest::newRow("a number past 32 bits") << QByteArray(good).replace("[1,2]", "[1,4294967296]");
        QTest::newRow("a fraction") << QByteArray(good).replace("[1,2]", "[1,2.5]");
        QTest::newRow("a format version past 8 bits") << QByteArray(good).replace(":4,", ":128,");
        QTest::newRow("a drive serial past Latin-1") << QByteArray(good).replace("\"F\"", "\"Ж\"");
        QTest::newRow("a register number not text") << QByteArray(good).replace("\"R\"", "5");
    }
    void journalsThatAreNot()
    {
        QFETCH(QByteArray, text);
        const QString path = out->filePath("tmp_FD._info");
        writeFile(path, text);
        NotificationTempFile::Journal read;
        read.numbers = {99};
        QVERIFY(!NotificationTempFile::readJournal(path, &read));
        QCOMPARE(read.numbers, QList<uint>{99});
        QVERIFY(!NotificationTempFile::readJournal(out->filePath("missing._info"), &read));
    }

    void sameArchiveTwiceCountsAsWritten()
    {
        const QString path = QDir(out->path()).absoluteFilePath("Umt_FD_7_7.crpt2");
        ArchiveResult result;
        result.path = path;
        NotificationArchive::place("archive bytes", result);
        QCOMPARE(result.status, ArchiveResult::Written);
        // The same bytes again: this archive exists already.
        ArchiveResult again;
        again.path = path;
        NotificationArchive::place("archive bytes", again);
        QCOMPARE(again.status, ArchiveResult::Written);
        QVERIFY(again.message.isEmpty());
        // Other bytes under the name: refused, the file as it was.
        ArchiveResult other;
        other.path = path;
        NotificationArchive::place("other bytes!!", other);
        QCOMPARE(other.status, ArchiveResult::Failed);
        QCOMPARE(other.message, QStringLiteral("Ошибка создания файла %1: файл с таким именем уже существует").arg(path));
        QCOMPARE(readFile(path), QByteArray("archive bytes"));
    }

    void tempFileThatCannotBeOpened()
    {
        NotificationTempFile temp;
        QVERIFY(!temp.open(out->filePath("no such folder"), "FD1"));
        QVERIFY(!temp.isOpen());
        QVERIFY(!temp.append("x"));
        QCOMPARE(temp.path(), QDir(out->filePath("no such folder")).absoluteFilePath("tmp_FD1._crpt"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestArchives)
#include "tst_archives.moc"
