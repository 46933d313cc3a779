// Files decoded as a whole: the encoding decided on every line, and the files refused with
// the line that breaks them. One small fixture file per encoding case.
#include "common/textdecoding.h"
#include "testenv.h"

#include <QFile>
#include <QTextCodec>
#include <QtTest>

namespace {

// An unreadable or missing fixture gives an empty array, which the check in fixtures() turns into
// a failure instead of a test of empty input.
QByteArray fixture(const char* name)
{
    QFile file(QStringLiteral(VELMORA_ENCODING_FIXTURES "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds bytes in Windows-1251, which are not valid UTF-8 for Cyrillic text.
QByteArray cp1251(const QString& text)
{
    return QTextCodec::codecForName("Windows-1251")->fromUnicode(text);
}

const QString Header = QStringLiteral("name;intcode;barcode;price;dept\n");
// The two data rows that most fixtures decode to after the header.
const QString TwoRows = QStringLiteral("Молоко;1;;10;1\nХлеб;2;;20;1\n");

} // namespace

class TestTextDecoding : public QObject
{
    Q_OBJECT

private slots:
    void fixtures_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text"); // decoded; empty when refused
        QTest::addColumn<int>("line");     // the line a refusal names; 0: decoded
        QTest::newRow("UTF-8") << fixture("utf8.csv") << Header + TwoRows << 0;
        QTest::newRow("UTF-8 with a byte-order mark") << fixture("utf8-bom.csv") << Header + TwoRows << 0;
        QTest::newRow("UTF-16 with a byte-order mark") << fixture("utf16le.csv") << Header + TwoRows << 0;
        // This file also carries two more rows that must decode as Windows-1251, even though some
        // of their byte pairs read as UTF-8.
        QTest::newRow("Windows-1251 with byte pairs that read as UTF-8")
            << fixture("cp1251.csv") << Header + TwoRows + QStringLiteral("ЛЁД;3;;30;1\nТОВАР№1;4;;40;1\n") << 0;
        QTest::newRow("Windows-1251 with a NUL byte") << fixture("cp1251-nul.csv") << QString() << 3;
        QTest::newRow("UTF-8 with one Windows-1251 line") << fixture("mixed.csv") << QString() << 3;
        QTest::newRow("UTF-8 byte-order mark over Windows-1251") << fixture("bom-cp1251.csv") << QString() << 2;
    }
    void fixtures()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QFETCH(int, line);
        QVERIFY(!raw.isEmpty());
        // decoded.line is 0 for an accepted file; otherwise it is the line the refusal names, with
        // the reason in decoded.error.
        const DecodedText decoded = decodeTextFile(raw);
        // A refused file gives no text at all, not even the lines before the bad one.
        QCOMPARE(QString::fromUtf8(decoded.utf8), text);
        QCOMPARE(decoded.line, line);
        // ok() holds exactly when no line is named.
        QCOMPARE(decoded.ok(), line == 0);
        if (line > 0)
            QVERIFY2(decoded.error.startsWith(QStringLiteral("Строка %1:").arg(line)), qPrintable(decoded.error));
    }

    void edges_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("line");
        QTest::newRow("empty") << QByteArray() << QString() << 0;
        // Carriage returns are kept; decoding does not normalise line ends.
        QTest::newRow("ASCII") << QByteArray("a;b\r\nc;d") << "a;b\r\nc;d" << 0;
        QTest::newRow("UTF-8 without a last line feed") << QStringLiteral("a\nЯ").toUtf8() << "a\nЯ" << 0;
        // The length is passed explicitly so that the trailing NUL is part of the array; without
        // it the constructor would stop at the NUL.
        QTest::newRow("NUL on the last line, no line feed") << QByteArray("a\nb\nc\0", 6) << QString() << 3;
        QTest::newRow("NUL first, before a broken line") << QByteArray("a\0\n\xFF\n", 5) << QString() << 1;
        QTest::newRow("a UTF-8 sequence cut short at the end")
            << QStringLiteral("Я\n").toUtf8() + QByteArray("\xD0") << QString() << 2;
        QTest::newRow("a surrogate in UTF-8 form") << QStringLiteral("Я\n").toUtf8() + "\xED\xA0\x80" << QString() << 2;
        QTest::newRow("an overlong form") << QStringLiteral("Я\n").toUtf8() + "\xC0\xAF" << QString() << 2;
        QTest::newRow("Windows-1251 first, UTF-8 later")
            << cp1251(QStringLiteral("Хлеб\n")) + QStringLiteral("Соль\n").toUtf8() << QString() << 1;
        QTest::newRow("UTF-16 with a NUL character") << QTextCodec::codecForName("UTF-16LE")
                                                            ->fromUnicode(QStringLiteral("\xFEFF"
                                                                                         "a\nb")
                                                                          + QChar(0))
                                                     << QString() << 2;
        QTest::newRow("UTF-16 with a lone surrogate") << QTextCodec::codecForName("UTF-16BE")
                                                                 ->fromUnicode(QStringLiteral("\xFEFF"
                                                                                              "a\n"))
                                                             + QByteArray("\xDC\x00\x00\x62", 4)
                                                      << QString() << 2;
        QTest::newRow("UTF-16 cut inside a character") << QTextCodec::codecForName("UTF-16LE")
                                                                  ->fromUnicode(QStringLiteral("\xFEFF"
                                                                                               "a\nb"))
                                                              + QByteArray("c")
                                                       << QString() << 2;
    }
    void edges()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QString, text);
        QFETCH(int, line);
        const DecodedText decoded = decodeTextFile(raw);
        QCOMPARE(QString::fromUtf8(decoded.utf8), text);
        QCOMPARE(decoded.line, line);
        if (line > 0)
            QVERIFY2(decoded.error.startsWith(QStringLiteral("Строка %1:").arg(line)), qPrintable(decoded.error));
    }

    void controlCharactersBecomeBlanks()
    {
        // Tab, carriage return and 0x01 each become a space, which gives the count of 3; line
        // feeds stay, so "a\tb\r\n" becomes "a b \n".
        QByteArray utf8 = QStringLiteral("a\tb\r\nЯ\x01;\n\n").toUtf8();
        QCOMPARE(blankControlCharacters(utf8), 3);
        QCOMPARE(QString::fromUtf8(utf8), QStringLiteral("a b \nЯ ;\n\n"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestTextDecoding)
#include "tst_textdecoding.moc"
