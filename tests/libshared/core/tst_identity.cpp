/*
 * Pins the application's version numbers and names, the data folder built from the ProgramData
 * variable, the unpacking of packed dates, and a CRC run over 32-bit words. The date and CRC cases
 * walk the edges: zero input, fields out of range, and byte counts that are not multiples of four.
 */
#include "core/appidentity.h"
#include "testenv.h"

#include <QtTest>

class TestIdentity : public QObject
{
    Q_OBJECT
private slots:
    void versionAndNames()
    {
        int v[4];
        AppIdentity::versionNumbers(v);
        // clientVersion holds 3, 9 and 58 (0x3A) of the four numbers, but not 365.
        QCOMPARE((QList<int>{v[0], v[1], v[2], v[3]}), (QList<int>{3, 9, 58, 365}));
        QCOMPARE(AppIdentity::clientVersion(), 0x0309003Au);
        QCOMPARE(AppIdentity::organizationName(), QString("Velmora Engineering"));
        QCOMPARE(AppIdentity::serviceAppName(), QString("Velmora Service"));
        QCOMPARE(AppIdentity::importAppName(), QString("Velmora FDImport"));
    }

    void dataDir()
    {
        // The variable is saved first and put back at the end, so later tests see the environment
        // they started with.
        const QByteArray saved = qgetenv("ProgramData");
        qputenv("ProgramData", "C:\\ProgramData");
        // The variable's value is used as it stands, backslashes included, and the two names are
        // joined to it with forward slashes.
        QCOMPARE(AppIdentity::dataDir("Velmora Service"),
                 QString("C:\\ProgramData/Velmora Engineering/Velmora Service"));
        // Without the variable the per-user data folder is the root, never "/".
        qunsetenv("ProgramData");
        const QString fallback = AppIdentity::dataDir("Velmora Service");
        QVERIFY(fallback.endsWith("/Velmora Engineering/Velmora Service"));
        QVERIFY(!fallback.startsWith("/Velmora Engineering"));
        qputenv("ProgramData", saved);
    }

    void dates_data()
    {
        QTest::addColumn<quint32>("packed");
        QTest::addColumn<QDateTime>("expected");
        // Zero unpacks to a null QDateTime rather than to any date.
        QTest::newRow("zero") << 0u << QDateTime();
        QTest::newRow("afternoon") << 0x306F036Du << QDateTime(QDate(2024, 3, 15), QTime(13, 45), Qt::LocalTime);
        // An impossible month or day zero makes the whole value null, while an hour or minute out
        // of range keeps the date and falls back to midnight.
        QTest::newRow("bad month") << 0x300F036Du << QDateTime();
        QTest::newRow("day zero") << 0x3060036Du << QDateTime();
        QTest::newRow("hour 31") << 0x306F07C0u << QDateTime(QDate(2024, 3, 15), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("minute 63") << 0x306F003Fu << QDateTime(QDate(2024, 3, 15), QTime(0, 0), Qt::LocalTime);
    }
    void dates()
    {
        QFETCH(quint32, packed);
        QFETCH(QDateTime, expected);
        QCOMPARE(unpackDateTime(packed), expected);
    }

    void packedDate()
    {
        // The high 16 bits of the afternoon value, taken alone, unpack to the same day.
        QCOMPARE(unpackDate(0x306F), QDate(2024, 3, 15));
        QVERIFY(unpackDate(0).isNull());
    }

    void wordCrc_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("word") << QByteArray::fromHex("01020304") << 0x1DABE74Fu;
        // Appending the CRC low byte first, here 4F E7 AB 1D for 0x1DABE74F, brings the running
        // value to zero.
        QTest::newRow("with own crc") << QByteArray::fromHex("010203044FE7AB1D") << 0u;
        QTest::newRow("tail 1") << QByteArray::fromHex("0102030405") << 0x0D7EC63Au;
        // One trailing byte counts as a whole word, with the byte at its low end and zeros above
        // it, so both rows agree.
        QTest::newRow("tail as word") << QByteArray::fromHex("0102030400000005") << 0x0D7EC63Au;
        // With no bytes, the seed comes back unchanged.
        QTest::newRow("empty") << QByteArray() << 0xFFFFFFFFu;
    }
    void wordCrc()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(quint32, expected);
        QCOMPARE(crc32Words(0xFFFFFFFF, bytes.constData(), quint32(bytes.size())), expected);
    }

    void wordCrcTails()
    {
        // Two and three trailing bytes fill the high end of one more word.
        const QByteArray head = QByteArray::fromHex("01020304");
        const quint32 base = crc32Words(0xFFFFFFFF, head.constData(), 4);
        const QByteArray two = head + QByteArray::fromHex("AABB");
        const QByteArray twoAsWord = head + QByteArray::fromHex("0000AABB");
        QCOMPARE(crc32Words(0xFFFFFFFF, two.constData(), 6), crc32Words(0xFFFFFFFF, twoAsWord.constData(), 8));
        const QByteArray three = head + QByteArray::fromHex("AABBCC");
        const QByteArray threeAsWord = head + QByteArray::fromHex("00AABBCC");
        QCOMPARE(crc32Words(0xFFFFFFFF, three.constData(), 7), crc32Words(0xFFFFFFFF, threeAsWord.constData(), 8));
        QVERIFY(base != 0);
    }
};

VELMORA_TEST_GUILESS_MAIN(TestIdentity)
#include "tst_identity.moc"
