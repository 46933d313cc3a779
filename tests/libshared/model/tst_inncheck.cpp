/*
 * Table tests for checkInnRu and checkInnKz, which take a NUL-terminated digit string and a flag
 * allowing an empty one. An empty string passes only when the flag is set; any other wrong length
 * or a non-digit character fails whatever the flag.
 */
#include "model/inncheck.h"
#include "testenv.h"

#include <QtTest>

class TestInnCheck : public QObject
{
    Q_OBJECT

private slots:
    void russian_data();
    void russian();
    void kazakh_data();
    void kazakh();
};

void TestInnCheck::russian_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<bool>("valid");
    QTest::newRow("10 valid") << QByteArray("1234567894") << false << true;
    QTest::newRow("10 bad check") << QByteArray("1234567890") << false << false;
    QTest::newRow("10 zeros") << QByteArray("0000000000") << false << true;
    // Sum mod 11 of 10 folds to 0.
    QTest::newRow("10 fold") << QByteArray("1000000010") << false << true;
    // Twelve-digit numbers carry two check digits; changing either the last digit or the one
    // before it must fail.
    QTest::newRow("12 valid") << QByteArray("123456789047") << false << true;
    QTest::newRow("12 bad second") << QByteArray("123456789048") << false << false;
    QTest::newRow("12 bad first") << QByteArray("123456789057") << false << false;
    QTest::newRow("11 digits") << QByteArray("12345678904") << false << false;
    QTest::newRow("11 digits allow") << QByteArray("12345678904") << true << false;
    // 'B' would weigh as 18 and make the check digit come out right.
    QTest::newRow("letter passing the sum") << QByteArray("B707083893") << true << false;
    // ':' follows '9' in ASCII, so subtracting '0' would give 10; it must still be rejected as a
    // non-digit.
    QTest::newRow("letter in 12") << QByteArray("12345678904:") << true << false;
    QTest::newRow("empty") << QByteArray("") << false << false;
    QTest::newRow("empty allow") << QByteArray("") << true << true;
}

void TestInnCheck::russian()
{
    QFETCH(QByteArray, number);
    QFETCH(bool, allowEmpty);
    QFETCH(bool, valid);
    QCOMPARE(checkInnRu(number.constData(), allowEmpty), valid);
}

void TestInnCheck::kazakh_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<bool>("valid");
    // A number passes on the first weighted pass, or on the second pass when the first gives 10.
    QTest::newRow("first pass") << QByteArray("111111111110") << false << true;
    QTest::newRow("second pass") << QByteArray("123456789013") << false << true;
    QTest::newRow("second pass wrong") << QByteArray("123456789010") << false << false;
    // When both passes give 10 the number fails whatever its last digit, shown here with 0 and 9.
    QTest::newRow("both passes 10, 0") << QByteArray("100000000280") << false << false;
    QTest::newRow("both passes 10, 9") << QByteArray("100000000289") << false << false;
    QTest::newRow("letter") << QByteArray("1111111a1110") << false << false;
    QTest::newRow("letter as check digit") << QByteArray("11111111111x") << false << false;
    // allowEmpty admits only the empty string, not a short one.
    QTest::newRow("10 digits") << QByteArray("1111111111") << true << false;
    QTest::newRow("empty") << QByteArray("") << false << false;
    QTest::newRow("empty allow") << QByteArray("") << true << true;
}

void TestInnCheck::kazakh()
{
    QFETCH(QByteArray, number);
    QFETCH(bool, allowEmpty);
    QFETCH(bool, valid);
    QCOMPARE(checkInnKz(number.constData(), allowEmpty), valid);
}

VELMORA_TEST_GUILESS_MAIN(TestInnCheck)
#include "tst_inncheck.moc"
