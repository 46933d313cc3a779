#include "bomtextconv.h"

#include <QTextCodec>

#include <core/codepages.h>
#include <cstring>

namespace {

// Always the named code page: the locale's codec differs between machines and would change
// what is written into a device field. A Qt build without the code page would otherwise
// crash here; Latin-1 keeps one byte per character so that every field still has its size.
QByteArray encode1251(const QString& text)
{
    QTextCodec* const codec = codepages::windows1251();
    return codec ? codec->fromUnicode(text) : text.toLatin1();
}

QByteArray encode1251(const QChar* c, int n)
{
    QTextCodec* const codec = codepages::windows1251();
    return codec ? codec->fromUnicode(c, n) : QString(c, n).toLatin1();
}

QString decode1251(const char* data, int n)
{
    QTextCodec* const codec = codepages::windows1251();
    return codec ? codec->toUnicode(data, n) : QString::fromLatin1(data, n);
}

QString ruTable()
{
    QString t(64, QChar(0));
    char bytes[64];
    for (int k = 0; k < 64; ++k)
        bytes[k] = char(0x80 + k);
    const QString decoded = decode1251(bytes, 64);
    for (int k = 0; k < 64 && k < decoded.size(); ++k)
        t[k] = decoded.at(k);
    // The one code Windows-1251 leaves undefined.
    t[0x18] = QChar(0);
    return t;
}

QString kzTable()
{
    QString t = ruTable();
    static const struct {
        int code;
        ushort unicode;
    } kazakh[] = {
        {0x8D, 0x049A}, {0x8E, 0x04BA}, {0x9D, 0x049B}, {0x9E, 0x04BB}, {0xA1, 0x04B0}, {0xA2, 0x04B1},
        {0xA3, 0x04D8}, {0xA5, 0x04E8}, {0xAA, 0x0492}, {0xAF, 0x04AE}, {0xB4, 0x04E9}, {0xBA, 0x0493},
        {0xBC, 0x04D9}, {0xBD, 0x04A2}, {0xBE, 0x04A3}, {0xBF, 0x04AF},
    };
    for (const auto& k : kazakh)
        t[k.code - 0x80] = QChar(k.unicode);
    return t;
}

} // namespace

BomTextConvRu::BomTextConvRu() : BomTextConv(ruTable()) {}

BomTextConvKz::BomTextConvKz() : BomTextConv(kzTable()) {}

QByteArray BomTextConv::fromUnicode(const QString& text) const
{
    QByteArray plain = encode1251(text);
    // Characters outside the basic plane come out of the codec as one byte per character,
    // not per code unit; then every code unit is encoded alone so that positions still match.
    if (plain.size() != text.size()) {
        plain.clear();
        for (const QChar c : text) {
            const QByteArray one = c.isSurrogate() ? QByteArray() : encode1251(&c, 1);
            plain.append(one.size() == 1 ? one.at(0) : '?');
        }
    }
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const int k = table.indexOf(text.at(i));
        out.append(k >= 0 && k < 64 ? char(0x80 + k) : plain.at(i));
    }
    return out;
}

QString BomTextConv::toUnicode(const char* text) const
{
    if (!text)
        return QString();
    const int n = int(std::strlen(text));
    // Windows-1251 is a one-byte-one-character code page, so a fixed table is exact.
    static const QString low = [] {
        char all[256];
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        QString s = decode1251(all, 256);
        if (s.size() != 256)
            s = QString(256, QChar::ReplacementCharacter);
        return s;
    }();
    QString out;
    out.reserve(n);
    for (int i = 0; i < n; ++i) {
        const auto b = uchar(text[i]);
        out.append(b >= 0x80 && b <= 0xBF && b - 0x80 < table.size() ? table.at(b - 0x80) : low.at(b));
    }
    return out;
}

QString fromDeviceText(const BomTextConv* conv, const char* data, int size)
{
    if (!data || size <= 0)
        return QString();
    QByteArray field(data, size);
    const int nul = field.indexOf('\0');
    if (nul >= 0)
        field.truncate(nul);
    if (conv)
        return conv->toUnicode(field.constData());
    return decode1251(field.constData(), field.size());
}

void toDeviceText(const BomTextConv* conv, const QString& text, char* dst, int size)
{
    if (!dst || size <= 0)
        return;
    QByteArray encoded = conv ? conv->fromUnicode(text) : encode1251(text);
    const int nul = encoded.indexOf('\0');
    if (nul >= 0)
        encoded.truncate(nul);
    const int n = qMin(encoded.size(), size);
    std::memcpy(dst, encoded.constData(), size_t(n));
    std::memset(dst + n, 0, size_t(size - n));
}
