// Splitting the shift-read reply into records.

#include "cmdfixtures.h"
#include "model/bomshift.h"
#include "model/shiftrecords.h"
#include "testenv.h"

#include <QIODevice>
#include <QtTest>

namespace {

// A record class that takes nothing from the data: the split must not spin on it.
class StuckShift : public BomShiftLegacy
{
public:
    QSharedPointer<BomShift> create() const override { return QSharedPointer<StuckShift>::create(); }
    void read(QIODevice*) override {}
};

} // namespace

class TestShiftRecords : public QObject
{
    Q_OBJECT

private slots:
    void keepsValidRecordsInOrder();
    void shortLastRecord();
    void recordThatReadsNothing();
};

void TestShiftRecords::keepsValidRecordsInOrder()
{
    cmdfixtures::Shift a, erased, b;
    a.number = 9;
    erased.number = -1;
    b.number = 2;
    const QByteArray data =
        cmdfixtures::legacyRecord(a) + cmdfixtures::legacyRecord(erased) + cmdfixtures::legacyRecord(b);
    QList<int> seen;
    const auto list = readShiftRecords(BomShiftLegacy(), data, [&seen](const BomShift& s) { seen << s.number(); });
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(0)->number(), 9);
    QCOMPARE(list.at(1)->number(), 2);
    QCOMPARE(seen, (QList<int>{9, 2}));
}

void TestShiftRecords::shortLastRecord()
{
    cmdfixtures::Shift a;
    a.number = 4;
    a.first = 0x1234;
    a.cash = cmdfixtures::raw(5);
    // A reply cut inside the second record: what is there is read, the rest reads as zero.
    const QByteArray data = cmdfixtures::record56(a) + cmdfixtures::record56(a).left(20);
    const auto list = readShiftRecords(BomShift56(), data);
    QCOMPARE(list.size(), 2);
    QCOMPARE(list.at(1)->number(), 4);
    QCOMPARE(list.at(1)->firstDocAddress(), quint32(0x1234));
    QCOMPARE(list.at(0)->cashInDrawer(), 5.0);
    QCOMPARE(list.at(1)->cashInDrawer(), 0.0);
}

void TestShiftRecords::recordThatReadsNothing()
{
    cmdfixtures::Shift a;
    a.number = 1;
    QCOMPARE(readShiftRecords(StuckShift(), cmdfixtures::legacyRecord(a)).size(), 0);
}

VELMORA_TEST_GUILESS_MAIN(TestShiftRecords)
#include "tst_shiftrecords.moc"
