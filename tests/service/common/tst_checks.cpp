/*
 * Table-driven checks of the validation helpers: a CRC-16 routine, a UTF-8 well-formedness test, a
 * barcode check-digit test, and a registration-number check that ties a number to a serial and an
 * inn through that CRC. Each *_data slot builds rows that QtTest feeds one at a time to the slot
 * of the same name through QFETCH. Null and empty inputs are covered next to malformed ones.
 */
#include "common/checks.h"
#include "testenv.h"

#include <QtTest>

class TestChecks : public QObject
{
    Q_OBJECT

private slots:
    void crc16();
    void utf8_data();
    void utf8();
    void barcode_data();
    void barcode();
    void regNumber_data();
    void regNumber();
};

void TestChecks::crc16()
{
    const QByteArray digits("123456789");
    QCOMPARE(crc16Ccitt(reinterpret_cast<const uchar*>(digits.constData()), 9), quint16(0x29B1));
    // A zero-length input returns 0xFFFF, so the register starts at 0xFFFF and no final XOR is
    // applied.
    QCOMPARE(crc16Ccitt(nullptr, 0), quint16(0xFFFF));
}

void TestChecks::utf8_data()
{
    // Rows cover well-formed sequences of one to four bytes up to the highest code point. They
    // also cover each way a sequence is refused: overlong forms, surrogates, values above the
    // maximum, stray continuation bytes, a lead byte beyond four, and sequences cut short by the
    // end or by an ASCII byte. The last row is single-byte codepage text that is not valid UTF-8.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ascii") << QByteArray("name;price\r\n") << true;
    QTest::newRow("cyrillic") << QString::fromUtf8("Отдел 1").toUtf8() << true;
    QTest::newRow("three bytes") << QByteArray("\xE2\x82\xAC") << true;
    QTest::newRow("four bytes") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("highest") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("overlong two") << QByteArray("\xC0\x80") << false;
    QTest::newRow("overlong three") << QByteArray("\xE0\x80\xAF") << false;
    QTest::newRow("overlong four") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above max") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("lone continuation") << QByteArray("a\x80") << false;
    QTest::newRow("five-byte lead") << QByteArray("\xF8\x88\x80\x80\x80") << false;
    QTest::newRow("cut by the end") << QByteArray("ok\xD0") << false;
    QTest::newRow("cut in the middle") << QByteArray("\xE2\x82x") << false;
    QTest::newRow("windows-1251") << QByteArray("\xCE\xF2\xE4\xE5\xEB") << false;
}

void TestChecks::utf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    // isValidUtf8 takes only a C string, so it reads up to the terminating zero, and a null
    // pointer counts as valid.
    QCOMPARE(isValidUtf8(bytes.constData()), valid);
    QVERIFY(isValidUtf8(nullptr));
}

void TestChecks::barcode_data()
{
    // allowEmpty decides only the empty string. Lengths 8, 12, 13 and 14 with a correct check
    // digit pass, while other lengths, letters and blanks fail. The non-ASCII digit row shows that
    // only ASCII digits count, even when empty is allowed.
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("allowEmpty");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ean-13") << "4006381333931" << false << true;
    QTest::newRow("ean-13 wrong check") << "4006381333932" << false << false;
    QTest::newRow("ean-8") << "96385074" << false << true;
    QTest::newRow("ean-8 wrong check") << "96385075" << false << false;
    QTest::newRow("upc-a") << "036000291452" << false << true;
    QTest::newRow("gtin-14") << "10614141000415" << false << true;
    QTest::newRow("gtin-14 wrong") << "10614141000416" << false << false;
    QTest::newRow("9 digits") << "123456789" << false << false;
    QTest::newRow("10 digits") << "1234567890" << false << false;
    QTest::newRow("11 digits") << "12345678901" << false << false;
    QTest::newRow("15 digits") << "106141410004150" << false << false;
    QTest::newRow("letter") << "40063813339A1" << false << false;
    QTest::newRow("blank inside") << "4006381 33931" << false << false;
    QTest::newRow("empty refused") << "" << false << false;
    QTest::newRow("empty allowed") << "" << true << true;
    QTest::newRow("non-ascii digit") << QString::fromUtf8("400638133393١") << true << false;
}

void TestChecks::barcode()
{
    QFETCH(QString, code);
    QFETCH(bool, allowEmpty);
    QFETCH(bool, valid);
    QCOMPARE(isValidBarcode(code, allowEmpty), valid);
    // The same rows go through the C-string overload as UTF-8, so both overloads must agree,
    // including on the multi-byte digit.
    QCOMPARE(isValidBarcode(code.toUtf8().constData(), allowEmpty), valid);
}

void TestChecks::regNumber_data()
{
    // CRC-16/CCITT-FALSE of "0000000001" + "007707083893" + "00000000000123456789" is 29375.
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QByteArray>("serial");
    QTest::addColumn<QByteArray>("inn");
    QTest::addColumn<bool>("valid");
    // The number has 16 characters: the prefix 0000000001 and a six-character CRC field, here
    // 029375 for 29375.
    QTest::newRow("right") << QByteArray("0000000001029375") << QByteArray("0123456789") << QByteArray("7707083893")
                           << true;
    // Serial and inn are left-padded with zeros to 20 and 12 characters before hashing: 0123456789
    // becomes 00000000000123456789 and 7707083893 becomes 007707083893. Values already padded
    // therefore give the same CRC.
    QTest::newRow("serial padded alike") << QByteArray("0000000001029375") << QByteArray("00000000000123456789")
                                         << QByteArray("007707083893") << true;
    QTest::newRow("other crc") << QByteArray("0000000001029376") << QByteArray("0123456789") << QByteArray("7707083893")
                               << false;
    QTest::newRow("other inn") << QByteArray("0000000001029375") << QByteArray("0123456789") << QByteArray("7707083894")
                               << false;
    QTest::newRow("blanks before the crc")
        << QByteArray("0000000001 29375") << QByteArray("0123456789") << QByteArray("7707083893") << true;
    QTest::newRow("15 characters") << QByteArray("000000000129375") << QByteArray("0123456789")
                                   << QByteArray("7707083893") << false;
    QTest::newRow("17 characters") << QByteArray("00000000010029375") << QByteArray("0123456789")
                                   << QByteArray("7707083893") << false;
    QTest::newRow("inn of 13") << QByteArray("0000000001029375") << QByteArray("0123456789")
                               << QByteArray("1007707083893") << false;
    QTest::newRow("serial of 21") << QByteArray("0000000001029375") << QByteArray("100000000000123456789")
                                  << QByteArray("7707083893") << false;
}

void TestChecks::regNumber()
{
    QFETCH(QByteArray, number);
    QFETCH(QByteArray, serial);
    QFETCH(QByteArray, inn);
    QFETCH(bool, valid);
    QCOMPARE(isValidRegNumber(number.constData(), serial.constData(), inn.constData()), valid);
}

VELMORA_TEST_GUILESS_MAIN(TestChecks)
#include "tst_checks.moc"
