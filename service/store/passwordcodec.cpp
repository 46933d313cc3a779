#include "passwordcodec.h"

#include "core/appidentity.h"

#include <QScopeGuard>
#include <QSettings>
#include <QtEndian>

#include <cstdlib>
#include <cstring>

namespace {

constexpr quint32 Delta = 0x9E3779B9u;

// The program's own key; the setting may name another.
constexpr char BuiltInKey[17] = "VelmoraSvcKey#16";

// Four little-endian key words; bytes after the first zero byte count as zero.
void keyWords(const void* key16, quint32 k[4])
{
    unsigned char bytes[16] = {};
    const auto* in = static_cast<const unsigned char*>(key16);
    for (int i = 0; i < 16 && in[i] != 0; ++i)
        bytes[i] = in[i];
    for (int i = 0; i < 4; ++i)
        k[i] = qFromLittleEndian<quint32>(bytes + 4 * i);
}

inline quint32 mx(quint32 sum, quint32 y, quint32 z, quint32 p, quint32 e, const quint32 k[4])
{
    return (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
}

void encipher(quint32* v, quint32 n, const quint32 k[4])
{
    quint32 rounds = 6 + 52 / n;
    quint32 sum = 0;
    quint32 z = v[n - 1];
    while (rounds-- > 0) {
        sum += Delta;
        const quint32 e = (sum >> 2) & 3;
        quint32 p = 0;
        for (; p < n - 1; ++p) {
            const quint32 y = v[p + 1];
            z = v[p] += mx(sum, y, z, p, e, k);
        }
        const quint32 y = v[0];
        z = v[n - 1] += mx(sum, y, z, p, e, k);
    }
}

void decipher(quint32* v, quint32 n, const quint32 k[4])
{
    quint32 rounds = 6 + 52 / n;
    quint32 sum = rounds * Delta;
    quint32 y = v[0];
    while (rounds-- > 0) {
        const quint32 e = (sum >> 2) & 3;
        quint32 p = n - 1;
        for (; p > 0; --p) {
            const quint32 z = v[p - 1];
            y = v[p] -= mx(sum, y, z, p, e, k);
        }
        const quint32 z = v[n - 1];
        y = v[0] -= mx(sum, y, z, p, e, k);
        sum -= Delta;
    }
}

// Overwrites memory that held plain text before it goes back; unlike a plain memset, the
// compiler never drops these writes as dead.
void wipe(void* data, size_t size)
{
    if (data && size > 0)
        explicit_bzero(data, size);
}

void wipe(QByteArray& bytes)
{
    if (!bytes.isEmpty())
        wipe(bytes.data(), size_t(bytes.size()));
}

// The words held plain text: they are wiped before the memory goes back.
void release(quint32* v, quint32 words)
{
    wipe(v, size_t(words) * sizeof(quint32));
    std::free(v);
}

// Bytes to little-endian words, the last one zero-padded, in a buffer of words more words.
quint32* toWords(const unsigned char* data, quint32 length, quint32 words)
{
    auto* v = static_cast<quint32*>(std::calloc(words, sizeof(quint32)));
    if (!v)
        return nullptr;
    for (quint32 i = 0; i < length; ++i)
        v[i / 4] |= quint32(data[i]) << (8 * (i % 4));
    return v;
}

// The first length bytes of the words, and a zero byte.
char* toBytes(const quint32* v, quint32 length)
{
    auto* out = static_cast<char*>(std::malloc(size_t(length) + 1));
    if (!out)
        return nullptr;
    for (quint32 i = 0; i < length; ++i)
        out[i] = char((v[i / 4] >> (8 * (i % 4))) & 0xFF);
    out[length] = 0;
    return out;
}

} // namespace

char* xxteaEncrypt(const void* data, int length, const void* key16, int* outLength)
{
    if (length <= 0 || !data || !key16 || length > (1 << 28))
        return nullptr;
    const quint32 plainWords = (quint32(length) + 3) / 4;
    const quint32 n = plainWords + 1;
    quint32* v = toWords(static_cast<const unsigned char*>(data), quint32(length), n);
    if (!v)
        return nullptr;
    v[n - 1] = quint32(length);
    quint32 k[4];
    keyWords(key16, k);
    encipher(v, n, k);
    char* out = toBytes(v, 4 * n);
    release(v, n);
    if (out && outLength)
        *outLength = int(4 * n);
    return out;
}

char* xxteaDecrypt(const void* data, int length, const void* key16, int* outLength)
{
    if (length <= 0 || !data || !key16 || length > (1 << 28))
        return nullptr;
    const quint32 n = (quint32(length) + 3) / 4;
    quint32* v = toWords(static_cast<const unsigned char*>(data), quint32(length), n);
    if (!v)
        return nullptr;
    quint32 k[4];
    keyWords(key16, k);
    if (n >= 2)
        decipher(v, n, k);
    // The length word must fit the words before it, with at most three bytes of padding.
    const quint32 m = v[n - 1];
    const quint32 b = 4 * (n - 1);
    char* out = nullptr;
    if (!(m < b - 3 || m > b))
        out = toBytes(v, m);
    release(v, n);
    if (out && outLength)
        *outLength = int(m);
    return out;
}

namespace velmora::db {

QByteArray passwordKey()
{
    const QSettings settings(AppIdentity::organizationName(), AppIdentity::serviceAppName());
    QByteArray key = settings.value(QStringLiteral("security/password-key")).toString().toUtf8();
    if (key.isEmpty())
        key = QByteArray(BuiltInKey, 16);
    return key.leftJustified(16, '\0', true);
}

// Every buffer that holds the password in the clear is wiped before it is released: the
// UTF-8 bytes going in, the deciphered bytes coming out, the cipher's words.
QString encodePassword(const QString& password)
{
    QByteArray plain = password.toUtf8();
    const auto wipePlain = qScopeGuard([&plain] { wipe(plain); });
    const QByteArray key = passwordKey();
    int length = 0;
    char* cipher = xxteaEncrypt(plain.constData(), plain.size(), key.constData(), &length);
    if (!cipher)
        return QString();
    const QByteArray stored = QByteArray(cipher, length).toBase64();
    std::free(cipher);
    return QString::fromLatin1(stored);
}

QString decodePassword(const QString& stored)
{
    const QByteArray cipher = QByteArray::fromBase64(stored.toUtf8());
    const QByteArray key = passwordKey();
    int length = 0;
    char* plain = xxteaDecrypt(cipher.constData(), cipher.size(), key.constData(), &length);
    if (!plain)
        return QString();
    const QString password = QString::fromUtf8(plain, length);
    wipe(plain, size_t(length));
    std::free(plain);
    return password;
}

} // namespace velmora::db
