/*
 * Checks the conversion between Unicode text and the single-byte text the device stores.
 * BomTextConv maps bytes 0x80 to 0xBF through a 64-entry table, and BomTextConvRu and
 * BomTextConvKz differ only in that table. Tests cover both directions per table, the positions
 * where the tables differ, the fixed-width field helpers toDeviceText and fromDeviceText with
 * cutting, NUL padding and reading that stops at NUL, characters outside the basic plane, and
 * copies of OwnedTextConv.
 */
#include "model/bomtextconv.h"
#include "testenv.h"

#include <QtTest>

class TestTextConv : public QObject
{
    Q_OBJECT

private slots:
    void encode_data();
    void encode();
    void decode_data();
    void decode();
    void tablesDifferOnlyInKazakhLetters();
    void fieldRoundTrip();
    void fieldCutAndPadding();
    void fieldReadStopsAtNul();
    void supplementaryCharacters();
    void copiesAreIndependent();
};

static QString kazakhWord()
{
    return QString::fromUtf8("Қазақ");
}

void TestTextConv::encode_data()
{
    QTest::addColumn<bool>("kz");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("kz word") << true << kazakhWord() << QByteArray::fromHex("8de0e7e09d");
    // The first and last letters have no byte in the Russian table, so they become '?' (0x3F)
    // while the middle three encode as usual.
    QTest::newRow("ru word") << false << kazakhWord() << QByteArray::fromHex("3fe0e7e03f");
    QTest::newRow("empty") << false << QString() << QByteArray();
    QTest::newRow("numero") << true << QString::fromUtf8("№") << QByteArray::fromHex("b9");
    QTest::newRow("ru Ќ") << false << QString::fromUtf8("Ќ") << QByteArray::fromHex("8d");
    // A character outside the table keeps its Windows-1251 byte, even one in 0x80..0xBF.
    QTest::newRow("kz Ќ") << true << QString::fromUtf8("Ќ") << QByteArray::fromHex("8d");
    QTest::newRow("kz І і") << true << QString::fromUtf8("Іі") << QByteArray::fromHex("b2b3");
    QTest::newRow("ascii cyr") << false << QString::fromUtf8("AБя") << QByteArray::fromHex("41c1ff");
}

void TestTextConv::encode()
{
    QFETCH(bool, kz);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    // Copying a derived converter into a plain BomTextConv keeps its table, so the Kazakh rows
    // still encode and decode Kazakh letters.
    const BomTextConv conv = kz ? BomTextConv(BomTextConvKz()) : BomTextConv(BomTextConvRu());
    QCOMPARE(conv.fromUnicode(text), bytes);
}

void TestTextConv::decode_data()
{
    QTest::addColumn<bool>("kz");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    // Byte 0x8D decodes differently in the two tables, while 0xB9 is the same in both.
    QTest::newRow("ru 8d") << false << QByteArray::fromHex("8d41") << QString::fromUtf8("ЌA");
    QTest::newRow("kz 8d") << true << QByteArray::fromHex("8d41") << QString::fromUtf8("ҚA");
    QTest::newRow("ru b9") << false << QByteArray::fromHex("b9") << QString::fromUtf8("№");
    QTest::newRow("kz b9") << true << QByteArray::fromHex("b9") << QString::fromUtf8("№");
    QTest::newRow("c0") << true << QByteArray::fromHex("c0") << QString::fromUtf8("А");
    QTest::newRow("ab") << false << QByteArray("AB") << QString("AB");
    // toUnicode takes a C string, so a leading NUL ends the text at once and gives an empty
    // string.
    QTest::newRow("leading nul") << false << QByteArray("\0AB", 3) << QString();
    QTest::newRow("kz bf") << true << QByteArray::fromHex("bf") << QString::fromUtf8("ү");
}

void TestTextConv::decode()
{
    QFETCH(bool, kz);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const BomTextConv conv = kz ? BomTextConv(BomTextConvKz()) : BomTextConv(BomTextConvRu());
    QCOMPARE(conv.toUnicode(bytes.constData()), text);
}

void TestTextConv::tablesDifferOnlyInKazakhLetters()
{
    const BomTextConvRu ru;
    const BomTextConvKz kz;
    // Both tables cover exactly bytes 0x80 to 0xBF, indexed from 0x80, and they differ at exactly
    // the sixteen listed codes.
    QCOMPARE(ru.table.size(), 64);
    QCOMPARE(kz.table.size(), 64);
    const QList<int> differ = {0x8D, 0x8E, 0x9D, 0x9E, 0xA1, 0xA2, 0xA3, 0xA5,
                               0xAA, 0xAF, 0xB4, 0xBA, 0xBC, 0xBD, 0xBE, 0xBF};
    for (int code = 0x80; code <= 0xBF; ++code)
        QCOMPARE(ru.table.at(code - 0x80) != kz.table.at(code - 0x80), differ.contains(code));
    QCOMPARE(ru.table.at(0x18), QChar(0));
    QCOMPARE(ru.table.at(0xA8 - 0x80), QChar(0x0401)); // Ё
}

void TestTextConv::fieldRoundTrip()
{
    const BomTextConvKz conv;
    // Twelve characters fill the twelve-byte field exactly, so no NUL is written and reading must
    // stop at the field size.
    const QString text = QString::fromUtf8("Қазақстан 12");
    QCOMPARE(text.size(), 12);
    char field[12];
    toDeviceText(&conv, text, field, sizeof field);
    QVERIFY(!memchr(field, 0, sizeof field));
    QCOMPARE(fromDeviceText(&conv, field, sizeof field), text);
}

void TestTextConv::fieldCutAndPadding()
{
    const BomTextConvRu conv;
    char field[12];
    memset(field, 'x', sizeof field);
    // Thirteen characters are cut to the field's twelve bytes; a shorter text then fills the rest
    // of the field with NULs, overwriting the earlier 'x' bytes.
    toDeviceText(&conv, QStringLiteral("ABCDEFGHIJKLM"), field, sizeof field);
    QCOMPARE(QByteArray(field, 12), QByteArray("ABCDEFGHIJKL"));
    toDeviceText(&conv, QStringLiteral("AB"), field, sizeof field);
    QCOMPARE(QByteArray(field, 12), QByteArray("AB\0\0\0\0\0\0\0\0\0\0", 12));
    // Without a converter the field is still Windows-1251, whatever the locale says.
    toDeviceText(nullptr, QString::fromUtf8("Жя"), field, sizeof field);
    // With no converter the same bytes read back as the same text, and the third byte shows the
    // NUL padding.
    QCOMPARE(QByteArray(field, 3), QByteArray("\xC6\xFF\0", 3));
    QCOMPARE(fromDeviceText(nullptr, field, sizeof field), QString::fromUtf8("Жя"));
}

void TestTextConv::fieldReadStopsAtNul()
{
    const BomTextConvRu conv;
    // Reading stops at the first NUL, even though more bytes follow inside the field.
    const char field[5] = {'A', 'B', 0, 'C', 'D'};
    QCOMPARE(fromDeviceText(&conv, field, sizeof field), QStringLiteral("AB"));
}

void TestTextConv::supplementaryCharacters()
{
    // A character outside the basic plane is two code units, so two bytes.
    const BomTextConvRu conv;
    const QString text = QStringLiteral("A") + QString::fromUcs4(U"\U0001F600") + QString::fromUtf8("Бү");
    const QByteArray bytes = conv.fromUnicode(text);
    // The emoji is two UTF-16 code units and becomes two '?' bytes, so five code units give five
    // bytes, and the last letter also becomes '?'.
    QCOMPARE(bytes.size(), text.size());
    QCOMPARE(bytes, QByteArray("A??\xC1?"));
    char field[3];
    // The field cut counts those bytes too: three bytes hold A and the emoji's two '?'.
    toDeviceText(&conv, text, field, sizeof field);
    QCOMPARE(QByteArray(field, 3), QByteArray("A??"));
}

void TestTextConv::copiesAreIndependent()
{
    // The temporary unique_ptr frees its converter at the end of this statement, so a must hold
    // its own copy; copying a then makes another, separate converter with the same table.
    OwnedTextConv a(std::make_unique<BomTextConvKz>().get());
    OwnedTextConv b = a;
    QVERIFY(a.get() != b.get());
    QCOMPARE(b->table, BomTextConvKz().table);
    // Copying an empty OwnedTextConv gives an empty one rather than creating a converter.
    OwnedTextConv none;
    OwnedTextConv c = none;
    QVERIFY(!c.get());
}

VELMORA_TEST_GUILESS_MAIN(TestTextConv)
#include "tst_textconv.moc"
