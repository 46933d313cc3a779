/*
 * Holds the version text and program names, derives the data folder path from them, unpacks the
 * device's packed dates and computes its word-fed CRC-32. The CRC table is built on first use
 * inside feedWord and kept for the process; crc32Words feeds it one little-endian word at a time.
 */
#include "appidentity.h"

#include <QStandardPaths>
#include <QStringList>
#include <QTime>

#include <array>
#include <cstdio>

namespace {
const char kVersionText[] = "3.9.58.365";

std::array<quint32, 256> makeWordTable()
{
    std::array<quint32, 256> table{};
    for (quint32 i = 0; i < 256; ++i) {
        // Each entry is byte i shifted through the polynomial eight times from the top of the
        // word, most significant bit first.
        quint32 c = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
        table[i] = c;
    }
    return table;
}

quint32 feedWord(quint32 crc, quint32 word)
{
    static const std::array<quint32, 256> table = makeWordTable();
    // The whole word is XORed in at once, then its four bytes are shifted out from the top, one
    // table step each.
    crc ^= word;
    for (int i = 0; i < 4; ++i)
        crc = (crc << 8) ^ table[crc >> 24];
    return crc;
}
} // namespace

QString AppIdentity::versionText()
{
    return QString::fromLatin1(kVersionText);
}

void AppIdentity::versionNumbers(int out[4])
{
    // Zeroed first, so numbers sscanf cannot read stay 0.
    out[0] = out[1] = out[2] = out[3] = 0;
    std::sscanf(kVersionText, "%d.%d.%d.%d", &out[0], &out[1], &out[2], &out[3]);
}

quint32 AppIdentity::clientVersion()
{
    static const quint32 version = [] {
        int v[4];
        versionNumbers(v);
        // Traced: 3, 9, 58 give 0x03000000 + 0x00090000 + 58 = 0x0309003A; the fourth number is
        // not used.
        return (quint32(v[0]) << 24) + (quint32(v[1]) << 16) + quint32(v[2]);
    }();
    return version;
}

QString AppIdentity::organizationName()
{
    return QStringLiteral("Velmora Engineering");
}

QString AppIdentity::serviceAppName()
{
    return QStringLiteral("Velmora Service");
}

QString AppIdentity::importAppName()
{
    return QStringLiteral("Velmora FDImport");
}

QString AppIdentity::dataDir(const QString& appName)
{
    QString root;
    if (qEnvironmentVariableIsSet("ProgramData"))
        root = qEnvironmentVariable("ProgramData");
    else
        root = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Joined with '/' whatever separator the root itself uses.
    return QStringList{root, organizationName(), appName}.join(QLatin1Char('/'));
}

QDate unpackDate(quint16 packed)
{
    if (packed == 0)
        return QDate();
    // The month has four bits and the year six, so fields that name no real day, such as month 0
    // or 13, give an invalid QDate.
    return QDate(2000 + ((packed >> 9) & 0x3F), (packed >> 5) & 0xF, packed & 0x1F);
}

QDateTime unpackDateTime(quint32 packed)
{
    if (packed == 0)
        return QDateTime();
    const QDate date = unpackDate(quint16(packed >> 16));
    if (!date.isValid())
        return QDateTime();
    // Hour from bits 6-10, minute from bits 0-5; an hour of 24-31 or a minute of 60-63 falls back
    // to midnight rather than voiding the date.
    QTime time(int((packed >> 6) & 0x1F), int(packed & 0x3F));
    if (!time.isValid())
        time = QTime(0, 0);
    return QDateTime(date, time, Qt::LocalTime);
}

quint32 crc32Words(quint32 crc, const void* data, quint32 length)
{
    const auto* p = static_cast<const uchar*>(data);
    if (!p)
        return crc;
    quint32 i = 0;
    for (; i + 4 <= length; i += 4)
        crc = feedWord(crc, quint32(p[i]) | quint32(p[i + 1]) << 8 | quint32(p[i + 2]) << 16 | quint32(p[i + 3]) << 24);
    const quint32 tail = length - i;
    // Traced: a single trailing 0xAB is fed as 0xAB000000, two bytes 0x12 0x34 as 0x34120000.
    if (tail == 1)
        crc = feedWord(crc, quint32(p[i]) << 24);
    else if (tail == 2)
        crc = feedWord(crc, quint32(p[i]) << 16 | quint32(p[i + 1]) << 24);
    else if (tail == 3)
        crc = feedWord(crc, quint32(p[i]) << 8 | quint32(p[i + 1]) << 16 | quint32(p[i + 2]) << 24);
    return crc;
}
