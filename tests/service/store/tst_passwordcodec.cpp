// The stored form of remembered passwords.
#include "store/passwordcodec.h"
#include "testenv.h"

#include <QSettings>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <cstdlib>

// The sanitizer's allocator lets a test look at every block just before it is released;
// without a sanitizer these are absent and the test that needs them is skipped.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*)) __attribute__((weak));
// With weak linkage both names resolve to null when no sanitizer runtime is linked in, which
// plainTextIsWipedBeforeRelease checks before calling either.
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*) __attribute__((weak));

namespace {

// Counts released blocks that still hold the watched bytes. The hook runs inside the
// allocator: it must not allocate.
struct ReleaseWatch {
    // Gates the hook, so blocks released outside the measured calls, including the test's own, are
    // ignored.
    std::atomic<bool> on{false};
    // Points into a buffer the test keeps alive for the whole watch, so the hook never reads
    // released memory through it.
    const char* needle = nullptr;
    size_t needleSize = 0;
    // Atomic because the hook may run on whichever thread releases a block.
    std::atomic<int> found{0};
} watch;

// Does nothing; the sanitizer installs both hooks in one call, so an allocation hook has to be
// supplied as well.
void onAllocate(const volatile void*, size_t) {}

void onRelease(const volatile void* block)
{
    // Releasing a null pointer still reaches the hook, and there are no bytes to scan.
    if (!watch.on.load() || !block)
        return;
    const auto* begin = const_cast<const char*>(static_cast<const volatile char*>(block));
    // Scans the block's whole usable size, not just what the program wrote, so a copy left in the
    // slack is found too.
    const char* end = begin + __sanitizer_get_allocated_size(block);
    // A block counts once, however many copies it holds.
    if (std::search(begin, end, watch.needle, watch.needle + watch.needleSize) != end)
        ++watch.found;
}

// XXTEA as its authors published it (Corrected Block TEA), kept apart from the code under
// test: encodes n words in place.
void referenceBtea(quint32* v, int n, const quint32 key[4])
{
    // The published XXTEA delta; sum grows by it once per round.
    const quint32 delta = 0x9e3779b9;
    quint32 y, z, sum = 0;
    unsigned p, e;
    // For the three-word block used below: 6 + 52 / 3 = 6 + 17 = 23 rounds.
    unsigned rounds = 6 + 52 / n;
    z = v[n - 1];
    do {
        sum += delta;
        e = (sum >> 2) & 3;
        // Each word is mixed with its successor; after the loop the last word wraps to v[0], with
        // p left at n - 1 for the key index.
        for (p = 0; p < unsigned(n - 1); p++) {
            y = v[p + 1];
            z = v[p] += (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)));
        }
        y = v[0];
        z = v[n - 1] += (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)));
    } while (--rounds);
}

// Wraps xxteaEncrypt. Its buffer comes from the C allocator and belongs to the caller, so it is
// copied into a QByteArray before std::free; a null result becomes an empty array.
QByteArray encrypt(const QByteArray& plain, const QByteArray& key)
{
    int length = -1;
    char* out = xxteaEncrypt(plain.constData(), plain.size(), key.constData(), &length);
    if (!out)
        return QByteArray();
    const QByteArray result(out, length);
    std::free(out);
    return result;
}

// Same as encrypt, but ok tells a refusal apart from a result that is legitimately empty.
QByteArray decrypt(const QByteArray& cipher, const QByteArray& key, bool* ok = nullptr)
{
    int length = -1;
    char* out = xxteaDecrypt(cipher.constData(), cipher.size(), key.constData(), &length);
    if (ok)
        *ok = out != nullptr;
    if (!out)
        return QByteArray();
    const QByteArray result(out, length);
    std::free(out);
    return result;
}

} // namespace

class TestPasswordCodec : public QObject
{
    Q_OBJECT
private slots:
    // Drops the security group after each test so a key set by keyFromTheSetting never reaches the
    // next test.
    void cleanup()
    {
        QSettings(QStringLiteral("Velmora Engineering"), QStringLiteral("Velmora Service")).remove("security");
    }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("storedLength");
        // Stored length: bytes padded to whole words, one length word, then base64. One byte: 4 +
        // 4 = 8 bytes, 12 characters; five bytes: 8 + 4 = 12 bytes, 16 characters.
        QTest::newRow("one byte") << "a" << 12;
        QTest::newRow("four bytes") << "abcd" << 12;
        QTest::newRow("five bytes") << "abcde" << 16;
        QTest::newRow("eight bytes") << "abcdefgh" << 16;
        // Six letters of two UTF-8 bytes each: 12 bytes plus the length word make 16, which base64
        // writes as 24 characters.
        QTest::newRow("cyrillic, two bytes each") << QString("пароль") << 24;
        // Fifteen bytes pad to 16, plus 4 make 20, which base64 writes as 28 characters.
        QTest::newRow("latin") << "S3cret-Pa$$w0rd" << 28;
        // An empty password stores as an empty string and decodes back to empty.
        QTest::newRow("empty") << "" << 0;
    }
    void roundTrip()
    {
        QFETCH(QString, password);
        QFETCH(int, storedLength);
        const QString stored = velmora::db::encodePassword(password);
        QCOMPARE(stored.size(), storedLength);
        // The stored text must differ from the password; only the empty case may equal it.
        QVERIFY(stored != password || password.isEmpty());
        QCOMPARE(velmora::db::decodePassword(stored), password);
    }

    void independentVector()
    {
        const QByteArray key = QByteArray::fromHex("0123456789abcdeffedcba9876543210");
        const QByteArray plain("Kassa-01");
        // The block: the plain words, then the length word.
        quint32 v[3] = {0x7373614B, 0x31302D61, 8};
        // The key bytes above taken four at a time, first byte lowest, the same order in which
        // expected is assembled from v below.
        quint32 k[4] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476};
        referenceBtea(v, 3, k);
        QByteArray expected;
        for (quint32 word : v) {
            // Each word goes out lowest byte first.
            for (int i = 0; i < 4; ++i)
                expected.append(char((word >> (8 * i)) & 0xFF));
        }
        // Matching a separate reference ties the codec to the published cipher and to this block
        // layout, not merely to its own decoder.
        QCOMPARE(encrypt(plain, key), expected);
        QCOMPARE(decrypt(expected, key), plain);
    }

    void lengthsAndRefusals()
    {
        const QByteArray key(16, 'k');
        int length = -1;
        // A zero-length input is refused on both sides.
        QVERIFY(!xxteaEncrypt("x", 0, key.constData(), &length));
        QVERIFY(!xxteaDecrypt("x", 0, key.constData(), &length));
        // Nine bytes pad to three words, plus the length word: 16 bytes.
        QCOMPARE(encrypt("123456789", key).size(), 16);
        // One word holds no length: never decodes.
        bool ok = true;
        decrypt(QByteArray::fromHex("01000000"), key, &ok);
        QVERIFY(!ok);
        // A length word that does not fit the words before it.
        const QByteArray cipher = encrypt("abcd", key);
        QByteArray tampered = cipher;
        // Byte 5 lies in the second of the two words; one flipped bit scrambles the whole
        // decrypted block, so the length word no longer fits.
        tampered[5] = char(tampered[5] ^ 0x40);
        decrypt(tampered, key, &ok);
        QVERIFY(!ok);
        // A key's bytes after its first zero byte count as zero.
        const QByteArray cut = QByteArray("ab") + QByteArray(1, '\0') + QByteArray("cdefghijklm");
        const QByteArray zeros = QByteArray("ab") + QByteArray(14, '\0');
        QCOMPARE(encrypt("hello", cut), encrypt("hello", zeros));
    }

    void garbageGivesEmptyText_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("not base64") << "*** ??? ***";
        QTest::newRow("three bytes") << "QUJD";
        QTest::newRow("four bytes") << "QUJDRA==";
        QTest::newRow("eight zero bytes") << "AAAAAAAAAAA=";
        QTest::newRow("other key") << "3q2+796tvu/erb7v";
    }
    void garbageGivesEmptyText()
    {
        QFETCH(QString, stored);
        QCOMPARE(velmora::db::decodePassword(stored), QString());
    }

    void charactersOutsideTheAlphabetAreSkipped()
    {
        const QString stored = velmora::db::encodePassword("секрет");
        QString broken = stored;
        broken.insert(4, "\r\n");
        broken.insert(9, " *");
        QCOMPARE(velmora::db::decodePassword(broken), QString("секрет"));
    }

    void plainTextIsWipedBeforeRelease()
    {
        // Without the weak symbols no hook can be installed, so the test is skipped rather than
        // failed.
        if (!__sanitizer_install_malloc_and_free_hooks || !__sanitizer_get_allocated_size)
            QSKIP("needs the sanitizer's allocator");
        // Static, so the hooks are installed once per process even when the test function runs
        // again.
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(onAllocate, onRelease) != 0;
        QVERIFY(installed);
        const QString password = QStringLiteral("секрет-Kassa-0417!");
        const QByteArray plain = password.toUtf8();
        velmora::db::passwordKey(); // the settings store is read once before watching
        // The needle is the UTF-8 form, the bytes the codec works on; plain stays alive until the
        // test ends.
        watch.needle = plain.constData();
        watch.needleSize = size_t(plain.size());

        // Each window covers one codec call, so a hit points at blocks that call released.
        watch.found = 0;
        watch.on = true;
        const QString stored = velmora::db::encodePassword(password);
        watch.on = false;
        QCOMPARE(watch.found.load(), 0);

        watch.on = true;
        const QString decoded = velmora::db::decodePassword(stored);
        watch.on = false;
        QCOMPARE(watch.found.load(), 0);
        // Compared only after the watch is off, so the comparison's own allocations are not
        // scanned.
        QCOMPARE(decoded, password);
    }

    void keyFromTheSetting()
    {
        const QString underDefault = velmora::db::encodePassword("password");
        QSettings settings(QStringLiteral("Velmora Engineering"), QStringLiteral("Velmora Service"));
        settings.setValue("security/password-key", "another key 16b!");
        settings.sync();
        // A 16-byte setting is used as it stands.
        QCOMPARE(velmora::db::passwordKey(), QByteArray("another key 16b!"));
        const QString underSetting = velmora::db::encodePassword("password");
        QVERIFY(underSetting != underDefault);
        QCOMPARE(velmora::db::decodePassword(underSetting), QString("password"));
        // The default key's text no longer decodes: decodePassword gives an empty string, as it
        // does for garbage.
        QCOMPARE(velmora::db::decodePassword(underDefault), QString());
        settings.setValue("security/password-key", "short");
        // A shorter setting is padded with zero bytes to 16.
        QCOMPARE(velmora::db::passwordKey(), QByteArray("short") + QByteArray(11, '\0'));
        settings.remove("security");
        // Removing the setting brings the default key back, and the first stored text decodes
        // again.
        QCOMPARE(velmora::db::decodePassword(underDefault), QString("password"));
    }
};

VELMORA_TEST_GUILESS_MAIN(TestPasswordCodec)
#include "tst_passwordcodec.moc"
