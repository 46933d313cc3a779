// The strict reading of the two shift replies: a damaged reply is refused whole with a reason,
// never shown as a shorter list.

#include "model/bomshift.h"
#include "model/shiftrecords.h"
#include "shiftfixtures.h"
#include "testenv.h"

#include <QtTest>

using namespace shiftfixtures;

namespace {

// Wraps raw record bytes as the reply carries them: Base64 text in the string member data of a
// JSON object.
QByteArray dataReply(const QByteArray& bytes)
{
    return "{\"data\":\"" + bytes.toBase64() + "\"}";
}

// A shift that differs from the default only in its number, so the decoded list can be compared by
// numbers alone.
Shift numbered(qint32 number)
{
    Shift s;
    s.number = number;
    return s;
}

} // namespace

class TestShiftRecords : public QObject
{
    Q_OBJECT

private slots:
    void records_data();
    void records();
    void documents_data();
    void documents();
};

void TestShiftRecords::records_data()
{
    QTest::addColumn<bool>("is56");
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<int>>("numbers"); // empty with ok false: refused
    QTest::addColumn<bool>("ok");
    const QByteArray three = legacyRecord(numbered(4)) + legacyRecord(numbered(-1)) + legacyRecord(numbered(5));
    // A record numbered -1 counts as an erased slot and is skipped, so three records give two
    // shifts.
    QTest::newRow("legacy, erased slot dropped") << false << dataReply(three) << QList<int>{4, 5} << true;
    // The prototype passed to the decoder decides the layout, so BomShift56 reads records built by
    // record56.
    QTest::newRow("2048-byte layout") << true << dataReply(record56(numbered(7)) + record56(numbered(8)))
                                      << QList<int>{7, 8} << true;
    QTest::newRow("no records") << false << dataReply(QByteArray()) << QList<int>{} << true;
    // 600 bytes end inside a legacy record, and that refuses the reply as a whole.
    QTest::newRow("cut inside a record") << false << dataReply(three.left(600)) << QList<int>{} << false;
    // Legacy bytes handed to the 2048-byte reader must fail rather than be read under the wrong
    // layout.
    QTest::newRow("legacy bytes read as 2048") << true << dataReply(three) << QList<int>{} << false;
    // '*' is not in the Base64 alphabet, so the decoder must refuse it rather than skip it.
    QTest::newRow("bad Base64") << false << QByteArray("{\"data\":\"AA*A\"}") << QList<int>{} << false;
    // data must be a Base64 string; null, a number, a missing member, a top-level array, broken
    // JSON and an empty reply are all refused.
    QTest::newRow("data null") << false << QByteArray("{\"data\":null}") << QList<int>{} << false;
    QTest::newRow("data a number") << false << QByteArray("{\"data\":12}") << QList<int>{} << false;
    QTest::newRow("no data") << false << QByteArray("{\"other\":\"\"}") << QList<int>{} << false;
    QTest::newRow("array") << false << QByteArray("[]") << QList<int>{} << false;
    QTest::newRow("not JSON") << false << QByteArray("{\"data\":") << QList<int>{} << false;
    QTest::newRow("empty") << false << QByteArray() << QList<int>{} << false;
}

void TestShiftRecords::records()
{
    QFETCH(bool, is56);
    QFETCH(QByteArray, reply);
    QFETCH(QList<int>, numbers);
    QFETCH(bool, ok);
    // The prototype fixes the record layout, and create() makes a seed entry of the same kind.
    const QSharedPointer<BomShift> prototype =
        is56 ? QSharedPointer<BomShift>(new BomShift56) : QSharedPointer<BomShift>(new BomShiftLegacy);
    // The list starts with one shift, so a failure must leave it as it is, and a success must
    // replace it rather than append to it; the no-records row ends empty.
    QList<QSharedPointer<BomShift>> shifts{prototype->create()};
    QString error;
    // decodeShiftRecords returns false and fills error on any refusal.
    QCOMPARE(decodeShiftRecords(*prototype, reply, &shifts, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        QCOMPARE(shifts.size(), 1); // untouched
        return;
    }
    QList<int> got;
    for (const auto& s : shifts)
        got << s->number();
    QCOMPARE(got, numbers);
}

void TestShiftRecords::documents_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QList<int>>("types");
    QTest::addColumn<bool>("ok");
    Document d;
    d.number = 12;
    const QByteArray data = document(d).toBase64();
    // The second document has an empty data string, which decodes to no bytes and is still
    // accepted with its type.
    QTest::newRow("two documents") << "[{\"type\":3,\"data\":\"" + data + "\"},{\"type\":2,\"data\":\"\"}]"
                                   << QList<int>{3, 2} << true;
    // Empty text counts as no documents here, unlike the records reply, which refuses it.
    QTest::newRow("no documents, no text") << QByteArray() << QList<int>{} << true;
    QTest::newRow("empty array") << QByteArray("[]") << QList<int>{} << true;
    QTest::newRow("object") << QByteArray("{\"type\":3}") << QList<int>{} << false;
    // The text ends inside the first element's data string, so the JSON itself is broken.
    QTest::newRow("cut text") << "[{\"type\":3,\"data\":\"" + data << QList<int>{} << false;
    // type must be a JSON number holding an integer: both the string "3" and 3.5 are refused.
    QTest::newRow("type a text") << "[{\"type\":\"3\",\"data\":\"" + data + "\"}]" << QList<int>{} << false;
    QTest::newRow("type a fraction") << "[{\"type\":3.5,\"data\":\"" + data + "\"}]" << QList<int>{} << false;
    QTest::newRow("no data") << QByteArray("[{\"type\":3}]") << QList<int>{} << false;
    // '-' is outside the standard Base64 alphabet, so this data is refused.
    QTest::newRow("bad Base64") << QByteArray("[{\"type\":3,\"data\":\"A-A=\"}]") << QList<int>{} << false;
    QTest::newRow("element a number") << QByteArray("[1]") << QList<int>{} << false;
    // One bad element refuses the whole array, even though the first element is valid.
    QTest::newRow("second element bad") << "[{\"type\":3,\"data\":\"" + data + "\"},null]" << QList<int>{} << false;
}

void TestShiftRecords::documents()
{
    QFETCH(QByteArray, reply);
    QFETCH(QList<int>, types);
    QFETCH(bool, ok);
    // Seeded with one document, so the check on failure has something to find unchanged; a success
    // replaces the list.
    QList<QSharedPointer<ShiftDocument>> documents{QSharedPointer<ShiftDocument>::create()};
    QString error;
    QCOMPARE(decodeShiftDocuments(reply, &documents, &error), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        QCOMPARE(documents.size(), 1); // untouched
        return;
    }
    QList<int> got;
    for (const auto& doc : documents)
        got << doc->type;
    QCOMPARE(got, types);
    // Only the first document carries a body, built from d with number 12, so reading that number
    // proves the Base64 data reached ShiftDocument.
    if (!types.isEmpty())
        QCOMPARE(documents.first()->number, 12u);
    // The console tool's lenient reading takes the same well-formed reply alike.
    QCOMPARE(readShiftDocuments(reply).size(), types.size());
}

VELMORA_TEST_GUILESS_MAIN(TestShiftRecords)
#include "tst_shiftrecords.moc"
