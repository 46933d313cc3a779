/*
 * Checks the byte layouts built by the registration helpers and the names given to codes. These
 * are the parameter block, the request body that wraps a block, the JSON task that carries a
 * block, the edit body of two numbers, and the lookups that turn bit masks and reason codes into
 * text. The slots share no state and can run in any order.
 */
#include "core/json.h"
#include "registration/registrationblock.h"
#include "registration/regvocabulary.h"
#include "testenv.h"

#include <QtTest>

class TestRegistrationBlock : public QObject
{
    Q_OBJECT

private slots:
    void block();
    void requestBody();
    void taskBody();
    void editBody_data();
    void editBody();
    void names();
};

void TestRegistrationBlock::block()
{
    RegistrationParams params;
    params.regReason = 2;
    params.taxcode = 0x13;
    params.fdMode = 0x21;
    params.fdExtMode = 0xE3;
    params.agents = 0x41;
    params.userNumber = 15;
    params.regReasonExt = 0x80000001u; // not part of the block
    const QByteArray block =
        registrationBlock(params, QStringLiteral("0000000001012345"), QStringLiteral("7707083893"));
    // Six parameter bytes, then the 16-character number with its NUL (17), then the 10-digit INN
    // with its NUL (11), which is 34 bytes in all.
    QCOMPARE(block.size(), 6 + 17 + 11);
    // The byte order is regReason, taxcode, fdMode, fdExtMode, agents, userNumber, with 15 written
    // as 0x0F; regReasonExt does not appear anywhere in the block.
    QCOMPARE(block.left(6), QByteArray("\x02\x13\x21\xE3\x41\x0F", 6));
    QCOMPARE(block.mid(6), QByteArray("0000000001012345\0"
                                      "7707083893\0",
                                      28));

    // Values wider than a byte keep their low byte; texts go as UTF-8.
    params.userNumber = 0x101;
    // An empty number still writes its terminating NUL, so the texts begin with a zero byte.
    const QByteArray wide = registrationBlock(params, QString(), QStringLiteral("ИНН"));
    // 0x101 keeps only its low byte, 0x01.
    QCOMPARE(wide.at(5), char(1));
    QCOMPARE(wide.mid(6), QByteArray("\0", 1) + QStringLiteral("ИНН").toUtf8() + QByteArray("\0", 1));
}

void TestRegistrationBlock::requestBody()
{
    const QByteArray block(34, 'x');
    const QByteArray body = registrationRequestBody(block, 0x80200001u);
    // A 4-byte header, the 34-byte block and an 8-byte trailer make 46.
    QCOMPARE(body.size(), 46);
    // Both 16-bit header fields are low byte first: 0x0C, then the block length 34 as 0x22 0x00.
    QCOMPARE(body.left(4), QByteArray("\x0C\x00\x22\x00", 4));
    QCOMPARE(body.mid(4, 34), block);
    // The trailer record is 0xA7 with length 4, then 0x80200001 low byte first: 01 00 20 80.
    QCOMPARE(body.mid(38), QByteArray("\xA7\x00\x04\x00\x01\x00\x20\x80", 8));

    // A zero extended reason still sends the trailer, with four zero bytes.
    QCOMPARE(registrationRequestBody(block, 0).right(4), QByteArray(4, '\0'));
    // A block the length field cannot carry is never half sent.
    QVERIFY(registrationRequestBody(QByteArray(0x10000, 'x'), 0).isEmpty());
}

void TestRegistrationBlock::taskBody()
{
    const QByteArray block("\x00\x01\x02\xFF", 4);
    const QByteArray text = registrationTaskBody(block);
    // The task text is compact JSON, with no spaces or line breaks.
    QVERIFY(!text.contains(' '));
    QVERIFY(!text.contains('\n'));
    const Json task = velmora::parseJson(text);
    QVERIFY(task.is_object());
    // The task has exactly two keys, task_type and body.
    QCOMPARE(task.size(), size_t(2));
    QCOMPARE(QString::fromStdString(task.value("task_type", "")), QStringLiteral("raw_registration"));
    // The body survives base64 unchanged, including its zero and 0xFF bytes.
    QCOMPARE(QByteArray::fromBase64(QByteArray::fromStdString(task.value("body", ""))), block);
}

void TestRegistrationBlock::editBody_data()
{
    QTest::addColumn<QString>("regNumber");
    QTest::addColumn<QString>("fdNumber");
    QTest::addColumn<QByteArray>("body");
    // Each number is followed by a NUL: 16 + 1 + 16 + 1 = 34 bytes.
    QTest::newRow("two 16-digit numbers") << QStringLiteral("0000000001012345") << QStringLiteral("9999078900012345")
                                          << QByteArray("0000000001012345\0"
                                                        "9999078900012345\0",
                                                        34);
    // An empty registration number leaves only its NUL: 1 + 17 = 18 bytes.
    QTest::newRow("empty registration number") << QString() << QStringLiteral("9999078900012345")
                                               << QByteArray("\0"
                                                             "9999078900012345\0",
                                                             18);
    // Two empty numbers give just the two terminators.
    QTest::newRow("both empty") << QString() << QString() << QByteArray(2, '\0');
}

void TestRegistrationBlock::editBody()
{
    QFETCH(QString, regNumber);
    QFETCH(QString, fdNumber);
    QFETCH(QByteArray, body);
    QCOMPARE(editRegistrationBody(regNumber, fdNumber), body);
}

void TestRegistrationBlock::names()
{
    // 0x21 sets bits 0 and 5; their names are joined with ", " in bit order.
    QCOMPARE(joinedNames(namesOfBits(workModeNames(), 0x21)), QStringLiteral("ШИФРОВАНИЕ, ПРИМЕН. В ИНТЕРНЕТ"));
    QCOMPARE(joinedNames(namesOfBits(taxSystemNames(), 0x08)), QStringLiteral("ЕНВД"));
    // A mask with no named bit set gives "-".
    QCOMPARE(joinedNames(namesOfBits(agentTypeNames(), 0)), QStringLiteral("-"));
    // Bits beyond the names are not named.
    QCOMPARE(joinedNames(namesOfBits(agentTypeNames(), 0xFFFFFF80u)), QStringLiteral("-"));
    // Reason codes 0 to 4 have names; 5 gives an empty string.
    QCOMPARE(regReasonName(0), QStringLiteral("РЕГИСТРАЦИЯ"));
    QCOMPARE(regReasonName(4), QStringLiteral("СМЕНА НАСТРОЕК"));
    QVERIFY(regReasonName(5).isEmpty());
}

VELMORA_TEST_GUILESS_MAIN(TestRegistrationBlock)
#include "tst_registrationblock.moc"
