// The archive formats byte for byte from fixed inputs (the CRC-32 computed here bit by bit),
// the notification record walk and the temporary file of the confirmation phase.
#include "archive/archivefile.h"
#include "archive/fiscalarchive.h"
#include "archive/notificationarchive.h"
#include "archive/notificationrecord.h"
#include "archive/programtitle.h"
#include "fakemodelsnotifications.h"
#include "filetest.h"
#include "import/notificationphase.h"
#include "import/notificationtempfile.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Lets expected binary layouts be written as pairs of hex digits, one pair per byte, so "0300"
// gives the two bytes 3 and 0.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Reflected CRC-32, bit by bit.
quint32 referenceCrc32(const QByteArray& bytes)
{
    // Starts from all ones and inverts at the end, so an empty input gives 0. Each byte is folded
    // in low bit first with the reflected polynomial, which gives expected values that do not
    // depend on the archive code under test.
    quint32 crc = 0xFFFFFFFFu;
    for (char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    // The final inversion matches the common CRC-32, whose check value for "123456789" is
    // 0xCBF43926.
    return ~crc;
}

QByteArray le16(int v)
{
    // Low byte first: le16(300) gives 0x2C then 0x01, and only the low 16 bits of v are used.
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

QByteArray le32(quint32 v)
{
    // Low half first, so le32(70) is 46 00 00 00, and le32(4000000000) joins le16(0x2800) and
    // le16(0xEE6B).
    return le16(int(v & 0xFFFF)) + le16(int(v >> 16));
}

// "Отчет о реализации маркированного товара" in CP866.
const char* const TitleCp866 = "8ee2e7a5e220ae20e0a5a0aba8a7a0e6a8a820aca0e0aaa8e0aea2a0adadaea3ae20e2aea2a0e0a0";

} // namespace

// Each private slot is a test case. QtTest calls init before every case and cleanup after it, so
// each case writes into a directory of its own.
class TestArchives : public QObject
{
    Q_OBJECT

private:
    // Held through a pointer so that init can replace it with a fresh directory for each case.
    std::unique_ptr<QTemporaryDir> out;

private slots:
    // QTemporaryDir replaces the XXXXXX with random characters, so the directories of different
    // cases never collide under the test root.
    void init() { out = std::make_unique<QTemporaryDir>(testenv::root() + "/arc-XXXXXX"); }
    // Destroying the QTemporaryDir removes the directory together with everything the case left in
    // it.
    void cleanup() { out.reset(); }

    // ---- fiscal document archive ----

    void fiscalArchiveBytes()
    {
        // The expected bytes trace the layout: "CRPT", then the block count as le32, then one le32
        // offset per block counted from the first block, then the blocks themselves. Each block is
        // a le16 type, a le16 data length and the data.
        FiscalArchive archive;
        archive.start(FiscalArchive::registrationBlock(1, "REG"));
        // The registration block alone is no document, so the document count is the block count
        // less one.
        QVERIFY(!archive.hasDocuments());
        archive.append(hex("03000200aabb"));
        archive.append(hex("04000100cc"));
        archive.append(hex("05000000"));
        QCOMPARE(archive.blockCount(), 4);
        QCOMPARE(archive.documentCount(), 3);
        // The registration block is 2 + 2 + 3 = 7 bytes, the next block 6 and the one after it 5,
        // so the blocks start at 0, 7, 13 and 18.
        QCOMPARE(archive.blockOffsets(), (QList<int>{0, 7, 13, 18}));
        // The last document number is the first number given plus the document count less one: 40
        // + 3 - 1 = 42.
        QCOMPARE(archive.lastDocument(40), 42u);
        QCOMPARE(archive.bytes(), QByteArray("CRPT")
                                      + hex("04000000"
                                            "00000000070000000d00000012000000"
                                            "01000300524547"
                                            "03000200aabb"
                                            "04000100cc"
                                            "05000000"));
        // A new archive starts over from the registration block.
        archive.start(FiscalArchive::registrationBlock(2, "R"));
        // A registration count of 2 gives block type 0x0b. Only these two blocks remain, at
        // offsets 0 and 5.
        archive.append(hex("0700010001"));
        QCOMPARE(archive.bytes(), QByteArray("CRPT")
                                      + hex("02000000"
                                            "0000000005000000"
                                            "0b00010052"
                                            "0700010001"));
    }

    // Counts of 0 and 1 give block type 1. Any count from 2 on gives type 11, checked here at the
    // two ends, 2 and 255.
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
        // The expected block is the type, then the data length 2 as le16, then the data itself.
        QCOMPARE(FiscalArchive::registrationBlock(quint8(regCount), "ab"), le16(type) + hex("0200") + "ab");
    }

    void registrationDataBeyondItsLengthField()
    {
        // The data length must fit the le16 length field. Data of 0xFFFF bytes gives a block 4
        // bytes longer, one byte more gives an empty block, and empty data gives a bare header
        // with length 0.
        QCOMPARE(FiscalArchive::registrationBlock(1, QByteArray(0xFFFF, 'x')).size(), 0xFFFF + 4);
        QVERIFY(FiscalArchive::registrationBlock(1, QByteArray(0x10000, 'x')).isEmpty());
        QCOMPARE(FiscalArchive::registrationBlock(1, QByteArray()), hex("01000000"));
    }

    // Each row pins, for one drive serial, the fiscal archive name, the notification archive name
    // and the temporary file name, with 40 and 42 as the first and last numbers.
    void archiveNames_data()
    {
        QTest::addColumn<QByteArray>("fdNumber");
        QTest::addColumn<QString>("arc");
        QTest::addColumn<QString>("umt");
        QTest::addColumn<QString>("tmp");
        QTest::newRow("plain") << QByteArray("9999078900001234") << "Arc_9999078900001234_40_42.crpt"
                               << "Umt_9999078900001234_40_42.crpt2"
                               << "tmp_9999078900001234._crpt";
        QTest::newRow("no drive serial") << QByteArray() << "Arc__40_42.crpt"
                                         << "Umt__40_42.crpt2"
                                         << "tmp_._crpt";
        // Only the bytes before the first zero byte go into the names.
        QTest::newRow("cut at a zero byte") << QByteArray("12\0ab", 5) << "Arc_12_40_42.crpt"
                                            << "Umt_12_40_42.crpt2"
                                            << "tmp_12._crpt";
        // Dots, slashes, backslashes and the percent sign each become an underscore, so "../x/%1\"
        // gives "___x__1_" and the name stays in the given folder.
        QTest::newRow("no other folder") << QByteArray("../x/%1\\") << "Arc____x__1__40_42.crpt"
                                         << "Umt____x__1__40_42.crpt2"
                                         << "tmp____x__1_._crpt";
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
        // Each row gives the input bytes, whether the walk reaches their end, and the lengths of
        // the records found before it stops.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("whole");
        QTest::addColumn<QList<int>>("lengths"); // of the records read before the walk ended
        // A record starts with a le16 length that counts the whole record, header included, and
        // the content follows a 4-byte header. So "first" makes a 9-byte record and empty content
        // a 4-byte one.
        const QByteArray a = FakeNotificationDrive::record("first");
        const QByteArray b = FakeNotificationDrive::record(QByteArray());
        QTest::newRow("nothing") << QByteArray() << true << QList<int>();
        QTest::newRow("two records") << a + b << true << QList<int>{9, 4};
        // Each broken row stops the walk at the bad record and keeps the records before it. The
        // broken cases are a length of 0, a length of 3 that does not cover the header, a length
        // of 10 with only 5 bytes left, a 3-byte header and a lone byte.
        QTest::newRow("a length of 0") << a + hex("0000ffff") << false << QList<int>{9};
        QTest::newRow("a length below the header") << hex("0300ffffff") << false << QList<int>();
        QTest::newRow("a length past the end") << a + hex("0a00ffff01") << false << QList<int>{9};
        QTest::newRow("a header cut short") << a + hex("0900ff") << false << QList<int>{9};
        QTest::newRow("a single stray byte") << b + hex("09") << false << QList<int>{4};
        // The largest le16 length, 0xFFFF, makes a whole record when that many bytes follow.
        QTest::newRow("the longest record")
            << hex("ffff0000") + QByteArray(0xFFFF - 4, 'x') << true << QList<int>{0xFFFF};
    }
    void recordWalk()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, whole);
        QFETCH(QList<int>, lengths);
        QList<NotificationRecord> records;
        // The result tells whether the records cover every byte. The records before a break are
        // kept even when it is false.
        QCOMPARE(NotificationRecord::split(bytes, &records), whole);
        QList<int> got;
        int offset = 0;
        for (const NotificationRecord& r : records) {
            got << r.length();
            // Records must follow one another with no gap, the first at offset 0, and each
            // record's bytes are exactly its slice of the input.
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
        // crc is computed over the record and storedCrc is read from it; for a good record the two
        // are equal.
        QCOMPARE(good.crc(), FakeNotificationDrive::recordCrc(record));
        QCOMPARE(good.storedCrc(), good.crc());
        // The CRC covers the length and the content, not its own field.
        QByteArray spoilt = record;
        // Byte 6 lies in the content, so the computed CRC changes while the stored one does not.
        spoilt[6] = 'X';
        QVERIFY(!NotificationRecord::at(spoilt, 0).crcMatches());
        QByteArray otherCrc = record;
        // Byte 2 lies in the stored CRC field. Flipping its low bit leaves the computed CRC as it
        // was but breaks the match.
        otherCrc[2] = char(otherCrc[2] ^ 1);
        QCOMPARE(NotificationRecord::at(otherCrc, 0).crc(), good.crc());
        QVERIFY(!NotificationRecord::at(otherCrc, 0).crcMatches());
        // Outside the bytes there is no record.
        for (int offset : {-1, record.size(), record.size() - 3})
            QVERIFY(!NotificationRecord::at(record, offset).isValid());
        QVERIFY(!NotificationRecord::at(record, 0).bytes().isEmpty());
        // An invalid record has no bytes.
        QVERIFY(NotificationRecord::at(record, 40).bytes().isEmpty());
    }

    // ---- notification archive ----

    void notificationArchiveBytes()
    {
        const QByteArray a = FakeNotificationDrive::record("first");
        // With 300 content bytes, b's le16 length of 304 needs both bytes of the field.
        const QByteArray b = FakeNotificationDrive::record(QByteArray(300, 'n'));
        NotificationArchive::Info info;
        // 16 characters, padded with 4 spaces to fill a 20-byte field.
        info.regNumber = QStringLiteral("0000000001012345");
        info.fdNumber = "9999078900001234";
        info.kktFfdVersion = 4;
        info.confirmedNumbers = {70, 71};
        QByteArray file;
        // build returns the whole file: header, CRC-32, then body.
        QVERIFY(NotificationArchive::build(info, a + b, &file));

        // Pinned here because the program title is written into the header, so the expected bytes
        // hold it literally.
        QCOMPARE(importProgramTitle(), QStringLiteral("Velmora FDImport 3.9.58 (x32)"));
        // The header is fixed at 371 bytes. It holds the CP866 title padded to 66 bytes, the
        // program title padded to 256, the register number in 20 bytes and the drive serial in 16.
        // Then come the format version in one byte, and the first confirmed number, the last one
        // and their count, each as le32.
        const QByteArray header = hex(TitleCp866) + QByteArray(26, ' ') + "Velmora FDImport 3.9.58 (x32)"
                                  + QByteArray(256 - 29, ' ') + "0000000001012345    " + "9999078900001234" + hex("04")
                                  + le32(70) + le32(71) + le32(2);
        QCOMPARE(header.size(), 371);
        // Each record in the body gets a 4-byte prefix: type 201, written c900, then the record
        // length as le16.
        const QByteArray body = hex("c900") + le16(a.size()) + a + hex("c900") + le16(b.size()) + b;
        QCOMPARE(body.size(), a.size() + b.size() + 8);
        // The CRC-32 covers header and body together but is stored between them, so the body
        // starts at byte 375.
        QCOMPARE(file, header + le32(referenceCrc32(header + body)) + body);
        QCOMPARE(NotificationArchive::header(info), header);
    }

    // Rows check the header from byte 322 on, where the register number field starts after 66 +
    // 256 bytes.
    void headerFields_data()
    {
        QTest::addColumn<QString>("regNumber");
        QTest::addColumn<QByteArray>("fdNumber");
        QTest::addColumn<int>("ffd");
        QTest::addColumn<QList<uint>>("numbers");
        QTest::addColumn<QByteArray>("tail"); // bytes 322 to 370
        // Longer fields are cut to 20 and 16 bytes, and a format version of -1 is written as the
        // byte 0xff.
        QTest::newRow("long fields cut") << QString(25, QLatin1Char('7')) << QByteArray("12345678901234567890") << -1
                                         << QList<uint>{5}
                                         << QByteArray(20, '7') + "1234567890123456" + hex("ff") + le32(5) + le32(5)
                                                + le32(1);
        // The first and last numbers come from the two ends of the list, 1 and 3, and the count is
        // the list's length.
        QTest::newRow("empty fields padded") << QString() << QByteArray() << 0 << QList<uint>{1, 2, 3}
                                             << QByteArray(36, ' ') + hex("00") + le32(1) + le32(3) + le32(3);
        // The register number is encoded in CP866, one byte per character. A zero byte in the
        // drive serial is kept here, unlike in the file names.
        QTest::newRow("Cyrillic in CP866")
            << QStringLiteral("Рег №") << QByteArray("F\0", 2) << 2 << QList<uint>{4000000000u}
            << hex("90a5a320fc") + QByteArray(15, ' ') + QByteArray("F\0", 2) + QByteArray(14, ' ') + hex("02")
                   + le32(4000000000u) + le32(4000000000u) + le32(1);
        // An empty list gives zero for the first number, the last number and the count.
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
        // The int column is narrowed to qint8, so -1 becomes the byte 0xff in the header.
        info.kktFfdVersion = qint8(ffd);
        info.confirmedNumbers = numbers;
        // header gives the same bytes that build puts before the CRC, so it can be checked on its
        // own.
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
        // A stray byte after the record makes the walk fail, so nothing is built.
        QVERIFY(!NotificationArchive::build(info, record + hex("ff"), &file));
        // One record per confirmed number.
        QVERIFY(!NotificationArchive::build(info, record + record, &file));
        // No records at all for one confirmed number fails too.
        QVERIFY(!NotificationArchive::build(info, QByteArray(), &file));
        // A failed build leaves the output as it was.
        QCOMPARE(file, QByteArray("untouched"));
        QVERIFY(NotificationArchive::build(info, record, &file));
        // The 371 header bytes and 4 CRC bytes make 375, plus the 4-byte prefix of the one record.
        QCOMPARE(file.size(), 375 + 4 + record.size());
    }

    void fitToWidth()
    {
        // Pads with spaces or cuts to exactly the width. A value already of that width comes back
        // as it is.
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
        // With only the registration block nothing is written, not even an empty file.
        ArchiveResult nothing = archive.write(out->path(), "FD", 40);
        QCOMPARE(nothing.status, ArchiveResult::NothingToWrite);
        QVERIFY(QDir(out->path()).isEmpty());

        archive.append(hex("03000200aabb"));
        archive.append(hex("04000100cc"));
        const ArchiveResult result = archive.write(out->path(), "FD", 40);
        QCOMPARE(result.status, ArchiveResult::Written);
        // The name carries the first number, 40, and the last, 41, of the two documents.
        QCOMPARE(result.path, QDir(out->path()).absoluteFilePath("Arc_FD_40_41.crpt"));
        // The file holds exactly the bytes the archive reports.
        QCOMPARE(readFile(result.path), archive.bytes());
        QVERIFY(result.message.isEmpty());
    }

    void existingArchiveIsNeverReplaced()
    {
        // The name a single document numbered 40 would take.
        const QString path = QDir(out->path()).absoluteFilePath("Arc_FD_40_40.crpt");
        writeFile(path, "earlier run");
        FiscalArchive archive;
        archive.start(FiscalArchive::registrationBlock(1, "REG"));
        archive.append(hex("03000200aabb"));
        const ArchiveResult result = archive.write(out->path(), "FD", 40);
        // An existing file of that name is not overwritten. The result fails, names the path,
        // leaves the old bytes, and leaves no other file behind, hidden ones included.
        QCOMPARE(result.status, ArchiveResult::Failed);
        QCOMPARE(result.path, path);
        QCOMPARE(result.message,
                 QStringLiteral("Ошибка создания файла %1: файл с таким именем уже существует").arg(path));
        QCOMPARE(readFile(path), QByteArray("earlier run"));
        QCOMPARE(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Arc_FD_40_40.crpt"});

        // A folder that does not exist fails with the bare message, without the reason after the
        // colon.
        const ArchiveResult nowhere = archive.write(out->filePath("missing"), "FD", 40);
        QCOMPARE(nowhere.status, ArchiveResult::Failed);
        QCOMPARE(nowhere.message, QStringLiteral("Ошибка создания файла %1").arg(nowhere.path));
    }

    // ---- the confirmation phase and its archive ----

    // The journal of a phase confirming the given records, numbered from first.
    static NotificationTempFile::Journal journalFor(const QList<QByteArray>& records, uint first)
    {
        NotificationTempFile::Journal journal;
        journal.fdNumber = "FD";
        journal.regNumber = QStringLiteral("R1");
        journal.kktFfdVersion = 4;
        for (const QByteArray& record : records) {
            // Each record gets the next number and, at the same index, its CRC, so numbers and
            // crcs always have the same length.
            journal.numbers.append(first++);
            journal.crcs.append(FakeNotificationDrive::recordCrc(record));
        }
        return journal;
    }

    static NotificationArchive::Info infoOf(const NotificationTempFile::Journal& journal, int count)
    {
        NotificationArchive::Info info;
        info.fdNumber = journal.fdNumber;
        info.regNumber = journal.regNumber;
        info.kktFfdVersion = journal.kktFfdVersion;
        // Only the first count numbers are taken: those confirmed when the phase closed, which the
        // expected archive must list.
        info.confirmedNumbers = journal.numbers.mid(0, count);
        return info;
    }

    void notificationArchiveWritten()
    {
        const QByteArray a = FakeNotificationDrive::record("first");
        const QByteArray b = FakeNotificationDrive::record("second");
        const QByteArray c = FakeNotificationDrive::record("third");
        // Three may be confirmed; two were when the phase ends.
        const NotificationTempFile::Journal journal = journalFor({a, b, c}, 7);
        NotificationPhase phase;
        QStringList lines;
        QString message;
        // begin opens the temporary file for the drive serial in the folder. On failure, message
        // receives the reason.
        QVERIFY(phase.begin("S1", out->path(), journal, &lines, &message));
        QVERIFY(phase.append(a));
        QVERIFY(phase.append(b));
        // Appended records reach the temporary file at once.
        QCOMPARE(readFile(phase.path()), a + b);
        // close builds from the appended records and the journal's first two numbers, hence the
        // name 7_8.
        const ArchiveResult result = phase.close(&lines);
        QCOMPARE(result.status, ArchiveResult::Written);
        QCOMPARE(result.path, QDir(out->path()).absoluteFilePath("Umt_FD_7_8.crpt2"));
        QByteArray expected;
        QVERIFY(NotificationArchive::build(infoOf(journal, 2), a + b, &expected));
        QCOMPARE(readFile(result.path), expected);
        // The temporary file and its journal go once the archive is complete.
        QCOMPARE(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Umt_FD_7_8.crpt2"});
        // keptPath is empty when nothing had to be kept.
        QVERIFY(result.keptPath.isEmpty());
        QVERIFY(lines.isEmpty());
    }

    void nothingConfirmedWritesNoArchive()
    {
        NotificationPhase phase;
        QStringList lines;
        QString message;
        QVERIFY(phase.begin("S1", out->path(), journalFor({FakeNotificationDrive::record("x")}, 7), &lines, &message));
        const ArchiveResult result = phase.close(&lines);
        // Closing with no record appended writes no archive, and the temporary file goes too,
        // leaving the folder empty.
        QCOMPARE(result.status, ArchiveResult::NothingToWrite);
        QVERIFY(QDir(out->path()).isEmpty());
    }

    void refusedRecordLeavesTheArchive_data()
    {
        // Whether the refused record's bytes are cut off the temporary file or left in it.
        QTest::addColumn<bool>("cutBack");
        QTest::newRow("cut back") << true;
        QTest::newRow("left in the file") << false;
    }
    void refusedRecordLeavesTheArchive()
    {
        QFETCH(bool, cutBack);
        const QByteArray a = FakeNotificationDrive::record("first");
        const QByteArray b = FakeNotificationDrive::record("second");
        const NotificationTempFile::Journal journal = journalFor({a, b}, 7);
        NotificationPhase phase;
        QStringList lines;
        QString message;
        QVERIFY(phase.begin("S1", out->path(), journal, &lines, &message));
        QVERIFY(phase.append(a));
        // The size after a, where b starts, which is the size to cut back to.
        const qint64 before = phase.size();
        QVERIFY(phase.append(b));
        // The device refused b.
        QVERIFY(phase.withdraw(1, cutBack ? before : -1));
        QCOMPARE(readFile(phase.path()), cutBack ? a : a + b);
        const ArchiveResult result = phase.close(&lines);
        QCOMPARE(result.status, ArchiveResult::Written);
        QByteArray expected;
        QVERIFY(NotificationArchive::build(infoOf(journal, 1), a, &expected));
        // One confirmed number gives a name whose first and last numbers are both 7.
        QCOMPARE(readFile(QDir(out->path()).absoluteFilePath("Umt_FD_7_7.crpt2")), expected);
        QCOMPARE(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Umt_FD_7_7.crpt2"});
    }

    void failedNotificationArchiveKeepsTheRecords()
    {
        const QString archivePath = QDir(out->path()).absoluteFilePath("Umt_FD_7_8.crpt2");
        const QByteArray a = FakeNotificationDrive::record("first");
        const QByteArray b = FakeNotificationDrive::record("second");
        NotificationPhase phase;
        QStringList lines;
        QString message;
        QVERIFY(phase.begin("S1", out->path(), journalFor({a, b}, 7), &lines, &message));
        QVERIFY(phase.append(a));
        QVERIFY(phase.append(b));
        // A file of other bytes already has the name the phase's archive will take.
        writeFile(archivePath, "earlier");
        const QString temp = phase.path();
        const ArchiveResult result = phase.close(&lines);
        QCOMPARE(result.status, ArchiveResult::Failed);
        QCOMPARE(result.message, "Ошибка создания файла " + archivePath + ": файл с таким именем уже существует");
        // keptPath names the temporary file, still holding both records, with its journal beside
        // it.
        QCOMPARE(result.keptPath, temp);
        QCOMPARE(readFile(temp), a + b);
        QVERIFY(QFileInfo::exists(NotificationTempFile::journalPathOf(temp)));
        QCOMPARE(readFile(archivePath), QByteArray("earlier"));
        // A new phase of the drive cannot begin there while they wait for their archive.
        NotificationPhase next;
        // The new phase fails with the kept archive's message and leaves the kept records as they
        // were.
        QVERIFY(!next.begin("S1", out->path(), journalFor({a}, 9), &lines, &message));
        QCOMPARE(message, "Ошибка создания файла " + archivePath + ": файл с таким именем уже существует");
        QCOMPARE(readFile(temp), a + b);
    }

    void temporaryFileRemovedUnderThePhase()
    {
        // The records are still read through the file the phase holds.
        const QByteArray a = FakeNotificationDrive::record("x");
        NotificationPhase phase;
        QStringList lines;
        QString message;
        QVERIFY(phase.begin("S1", out->path(), journalFor({a}, 1), &lines, &message));
        QVERIFY(phase.append(a));
        // Deleting the path does not stop the archive: close still writes it, and no temporary
        // file remains.
        QVERIFY(QFile::remove(phase.path()));
        const ArchiveResult result = phase.close(&lines);
        QCOMPARE(result.status, ArchiveResult::Written);
        QCOMPARE(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Umt_FD_1_1.crpt2"});
    }

    // ---- temporary file ----

    void tempFileGathersRecords()
    {
        NotificationTempFile temp;
        QVERIFY(temp.open(out->path(), "FD1"));
        // The name is built from the drive serial, inside the folder given.
        QCOMPARE(temp.path(), QDir(out->path()).absoluteFilePath("tmp_FD1._crpt"));
        QVERIFY(temp.append("one"));
        // Each record is on disk as soon as it is appended.
        QCOMPARE(readFile(temp.path()), QByteArray("one"));
        QVERIFY(temp.append("two"));
        temp.close();
        // After close, appends fail and the file keeps what it had.
        QVERIFY(!temp.append("three"));
        QCOMPARE(readFile(temp.path()), QByteArray("onetwo"));
    }

    void leftoverIsNeverEmptied()
    {
        const QString path = out->filePath("tmp_FD1._crpt");
        writeFile(path, "confirmed earlier");
        NotificationTempFile temp;
        // A non-empty leftover is refused. It keeps its bytes, and no lock is held afterwards.
        QVERIFY(!temp.open(out->path(), "FD1"));
        QVERIFY(!temp.isLocked());
        QCOMPARE(readFile(path), QByteArray("confirmed earlier"));
        QCOMPARE(QDir(out->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tmp_FD1._crpt"});
        // An empty leftover is simply used.
        writeFile(path, QByteArray());
        QVERIFY(temp.open(out->path(), "FD1"));
    }

    void oneHolderAtATime()
    {
        NotificationTempFile first;
        // Locks are per folder and drive serial: a second holder is busy on FD1 but gets FD2.
        QCOMPARE(first.lock(out->path(), "FD1"), NotificationTempFile::Locked);
        NotificationTempFile second;
        QCOMPARE(second.lock(out->path(), "FD1"), NotificationTempFile::Busy);
        QCOMPARE(second.lock(out->path(), "FD2"), NotificationTempFile::Locked);
        // release frees FD1 for the holder that waited.
        first.release();
        QCOMPARE(second.lock(out->path(), "FD1"), NotificationTempFile::Locked);
        // Removed by its holder: whoever waited takes a new file, never the removed one.
        QVERIFY(second.remove());
        QVERIFY(!QFileInfo::exists(out->filePath("tmp_FD1._crpt")));
        // The next lock creates the file again.
        QCOMPARE(first.lock(out->path(), "FD1"), NotificationTempFile::Locked);
        QVERIFY(QFileInfo::exists(out->filePath("tmp_FD1._crpt")));
    }

    void journalKeepsWhatTheArchiveNeeds()
    {
        NotificationTempFile temp;
        QVERIFY(temp.open(out->path(), "FD1"));
        // The journal sits beside the temporary file, with _info in place of _crpt.
        QCOMPARE(temp.journalPath(), QDir(out->path()).absoluteFilePath("tmp_FD1._info"));
        NotificationTempFile::Journal written;
        // Values at the edges: a zero byte and bytes above 0x7F in the serial, a negative format
        // version, the largest 32-bit number and the largest 16-bit CRC.
        written.fdNumber = QByteArray("F\xC4\x00\xFF", 4);
        written.regNumber = QStringLiteral("Рег №1");
        written.kktFfdVersion = -2;
        written.numbers = {0, 7, 4294967295u};
        written.crcs = {1, 0xFFFF, 0x1234};
        // journalBytesWritten is a static running count, so the difference measures this one
        // write.
        const quint64 before = NotificationTempFile::journalBytesWritten();
        QVERIFY(temp.writeJournal(written));
        // A header of its own, then 9 bytes a notification.
        const qint64 header = 4 + 1 + 1 + 4 + 2 + QStringLiteral("Рег №1").toUtf8().size() + 2;
        // The header grows with the serial's bytes and the register number's UTF-8 bytes, 11 here.
        // That gives 4 + 1 + 1 + 4 + 2 + 11 + 2 = 25, plus 27 for three entries.
        QCOMPARE(QFileInfo(temp.journalPath()).size(), header + 3 * 9);
        QCOMPARE(NotificationTempFile::journalBytesWritten() - before, quint64(header + 3 * 9));
        NotificationTempFile::Journal read;
        QVERIFY(NotificationTempFile::readJournal(temp.journalPath(), &read));
        QCOMPARE(read.fdNumber, written.fdNumber);
        QCOMPARE(read.regNumber, written.regNumber);
        QCOMPARE(read.kktFfdVersion, written.kktFfdVersion);
        QCOMPARE(read.numbers, written.numbers);
        QCOMPARE(read.crcs, written.crcs);
        // With no withdrawal written, withdrawnFrom reads as -1.
        QCOMPARE(read.withdrawnFrom, -1);

        // A refusal is one entry more.
        QVERIFY(temp.withdraw(2));
        QVERIFY(temp.withdraw(1));
        QCOMPARE(QFileInfo(temp.journalPath()).size(), header + 5 * 9);
        QVERIFY(NotificationTempFile::readJournal(temp.journalPath(), &read));
        QCOMPARE(read.numbers, written.numbers);
        QCOMPARE(read.withdrawnFrom, 1);

        // Setting the records aside takes the journal along.
        QVERIFY(temp.append("x"));
        // setAside renames the records with ".1" before the extension and returns the new path.
        QCOMPARE(temp.setAside(), QDir(out->path()).absoluteFilePath("tmp_FD1.1._crpt"));
        QVERIFY(NotificationTempFile::readJournal(out->filePath("tmp_FD1.1._info"), &read));
        // The journal moves with the records, so none remains under the old name.
        QVERIFY(!QFileInfo::exists(temp.journalPath()));
    }

    void journalsThatAreNot_data()
    {
        QTest::addColumn<int>("cut");     // bytes cut off the end of a good journal
        QTest::addColumn<int>("damaged"); // a byte changed, from the start; -1 none
        QTest::addColumn<bool>("isJournal");
        QTest::addColumn<int>("numbers"); // numbers read when it is one
        // A good journal: header 4 + 1 + 1 + 1 + 2 + 1 + 2 = 12 bytes, two entries.
        QTest::newRow("whole") << 0 << -1 << true << 2;
        QTest::newRow("the last entry cut short") << 1 << -1 << true << 1;
        // This is byte 3 of the second entry: the first entry still reads, and the damaged entry
        // is dropped.
        QTest::newRow("the last entry damaged") << 0 << 12 + 9 + 3 << true << 1;
        // A damaged first entry still leaves a journal, but one with no numbers.
        QTest::newRow("the first entry damaged") << 0 << 12 << true << 0;
        // Byte 6 lies in the header, so the whole file is refused.
        QTest::newRow("the header damaged") << 0 << 6 << false << 0;
        // Cutting 19 bytes removes both entries and one header byte.
        QTest::newRow("the header cut short") << 2 * 9 + 1 << -1 << false << 0;
        // Byte 0 begins the magic.
        QTest::newRow("another magic") << 0 << 0 << false << 0;
    }
    void journalsThatAreNot()
    {
        QFETCH(int, cut);
        QFETCH(int, damaged);
        NotificationTempFile temp;
        QVERIFY(temp.open(out->path(), "FD"));
        NotificationTempFile::Journal good;
        good.fdNumber = "F";
        good.regNumber = QStringLiteral("R");
        good.numbers = {1, 2};
        good.crcs = {3, 4};
        QVERIFY(temp.writeJournal(good));
        QByteArray bytes = readFile(temp.journalPath());
        // 12 header bytes and two 9-byte entries.
        QCOMPARE(bytes.size(), 12 + 2 * 9);
        bytes.chop(cut);
        if (damaged >= 0)
            bytes[damaged] = char(bytes[damaged] ^ 0x40);
        writeFile(temp.journalPath(), bytes);
        NotificationTempFile::Journal read;
        // A marker that shows whether readJournal wrote into read.
        read.numbers = {99};
        QFETCH(bool, isJournal);
        QFETCH(int, numbers);
        QCOMPARE(NotificationTempFile::readJournal(temp.journalPath(), &read), isJournal);
        // A journal that is not one leaves what was given untouched.
        QCOMPARE(read.numbers, isJournal ? good.numbers.mid(0, numbers) : QList<uint>{99});
        // A file that does not exist is no journal.
        QVERIFY(!NotificationTempFile::readJournal(out->filePath("missing._info"), &read));
    }

    // The journal as the previous release wrote it, in JSON: numbers only, no record CRCs.
    void journalOfThePreviousRelease_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("isJournal");
        // The serial is UTF-8 text whose characters fit Latin-1; they come back as one byte each.
        const QByteArray good = "{\"fdnumber\":\"F\xC3\x84\",\"kkt_ffd_version\":-2,\"numbers\":[0,7,4294967295],"
                                "\"regnum\":\"R\xE2\x84\x96"
                                "1\"}";
        // Each bad row changes one thing in the good text. Numbers must be whole, non-negative
        // JSON numbers within 32 bits. The format version must fit a signed byte, so -2 is kept
        // and 128 refused. The serial must fit Latin-1, and the register number must be text.
        QTest::newRow("whole") << good << true;
        QTest::newRow("not JSON") << QByteArray("{\"fdnumber\":") << false;
        QTest::newRow("an array") << QByteArray("[1,2]") << false;
        QTest::newRow("no numbers") << QByteArray(R"({"fdnumber":"F","regnum":"R","kkt_ffd_version":4})") << false;
        QTest::newRow("a number as text") << QByteArray(good).replace("[0,7,", "[0,\"7\",") << false;
        QTest::newRow("a negative number") << QByteArray(good).replace("[0,7,", "[0,-7,") << false;
        QTest::newRow("a number past 32 bits") << QByteArray(good).replace("4294967295", "4294967296") << false;
        QTest::newRow("a fraction") << QByteArray(good).replace("[0,7,", "[0,7.5,") << false;
        QTest::newRow("a format version past 8 bits") << QByteArray(good).replace(":-2,", ":128,") << false;
        QTest::newRow("a drive serial past Latin-1") << QByteArray(good).replace("F\xC3\x84", "\xD0\x96") << false;
        QTest::newRow("a register number not text") << QByteArray(good).replace("\"R\xE2\x84\x96"
                                                                                "1\"",
                                                                                "5")
                                                    << false;
    }
    void journalOfThePreviousRelease()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, isJournal);
        const QString path = out->filePath("tmp_FD._info");
        writeFile(path, text);
        NotificationTempFile::Journal read;
        read.numbers = {99};
        // The same readJournal accepts this JSON form under the journal's name.
        QCOMPARE(NotificationTempFile::readJournal(path, &read), isJournal);
        if (!isJournal) {
            QCOMPARE(read.numbers, QList<uint>{99});
            return;
        }
        // Each character comes back as its Latin-1 byte, so two characters give two bytes.
        QCOMPARE(read.fdNumber, QByteArray("F\xC4"));
        QCOMPARE(read.regNumber, QStringLiteral("R№1"));
        QCOMPARE(read.kktFfdVersion, qint8(-2));
        QCOMPARE(read.numbers, (QList<uint>{0, 7, 4294967295u}));
        // Its records carry their own CRCs only.
        QVERIFY(read.crcs.isEmpty());
        // This format has no withdrawal entries, so nothing reads as withdrawn.
        QCOMPARE(read.withdrawnFrom, -1);
    }

    void sameArchiveTwiceCountsAsWritten()
    {
        const QString path = QDir(out->path()).absoluteFilePath("Umt_FD_7_7.crpt2");
        ArchiveResult result;
        result.path = path;
        // place writes the bytes to result.path and sets the status.
        NotificationArchive::place("archive bytes", result);
        QCOMPARE(result.status, ArchiveResult::Written);
        // The same bytes again: this archive exists already.
        ArchiveResult again;
        again.path = path;
        NotificationArchive::place("archive bytes", again);
        // An existing file with identical bytes counts as the archive already written, with no
        // message.
        QCOMPARE(again.status, ArchiveResult::Written);
        QVERIFY(again.message.isEmpty());
        // Other bytes under the name: refused, the file as it was.
        ArchiveResult other;
        other.path = path;
        NotificationArchive::place("other bytes!!", other);
        // Different bytes are refused, and the file is left as it was.
        QCOMPARE(other.status, ArchiveResult::Failed);
        QCOMPARE(other.message,
                 QStringLiteral("Ошибка создания файла %1: файл с таким именем уже существует").arg(path));
        QCOMPARE(readFile(path), QByteArray("archive bytes"));
    }

    void tempFileThatCannotBeOpened()
    {
        NotificationTempFile temp;
        // A folder that does not exist makes open fail. Nothing is locked, and appends fail.
        QVERIFY(!temp.open(out->filePath("no such folder"), "FD1"));
        QVERIFY(!temp.isLocked());
        QVERIFY(!temp.append("x"));
        // The path is still computed from the folder and the serial.
        QCOMPARE(temp.path(), QDir(out->filePath("no such folder")).absoluteFilePath("tmp_FD1._crpt"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestArchives)
#include "tst_archives.moc"
