/*
 * Fills a DeviceVersion either from the information reply's JSON, using tag names from the main
 * TLV dictionary, or from a version text. It also formats the version back to text and decides
 * which major, minor and build combinations are supported. Both fill paths reset every field
 * first, so nothing survives from an earlier parse; only fromJson sets valid.
 */
#include "deviceversion.h"

#include "core/tags.h"
#include "core/tlvdictionary.h"
#include "core/tlvfieldcodec.h"
#include "core/tlvparser.h"

#include <QRegularExpression>

void DeviceVersion::clear()
{
    *this = DeviceVersion();
}

void DeviceVersion::parse(const QString& text)
{
    clear();
    parseVersion(text, major, minor, build);
}

void DeviceVersion::fromJson(const Json& info)
{
    clear();
    const TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
    // The version word packs the major into its top 4 bits and the minor into the low 12.
    if (info.is_object()) {
        const auto it = info.find("version");
        qint64 v = 0;
        if (it != info.end() && jsonToInteger<qint64>(*it, v)) {
            // Only the low 16 bits count. Example: 12352 (0x3040) gives major 3, minor 64.
            const quint16 word = quint16(v);
            major = word >> 12;
            minor = word & 0xFFF;
        }
    }
    build = codec.value<int>(info, tags::Build, 0);
    flags = codec.value<quint32>(info, tags::Flags, 0);
    debug = (flags & 0x01) != 0;
    // After fromJson the interface is never unknown: flag bit 1 means Wi-Fi, otherwise wired.
    netInterface = (flags & 0x02) ? 2 : 1;
    country = countryFromFlags(flags);
    flashBank = codec.value<int>(info, tags::FlashBank, 0);
    flashSize = codec.value<int>(info, tags::FlashSize, 0);
    goodsCount = codec.value<int>(info, tags::GoodsCount, 0);
    serial = codec.string(info, tags::Serial);
    bootVersion = codec.value<quint32>(info, tags::BootVersion, 0);
    // Set even when every key is missing, leaving all numbers 0.
    valid = true;
}

QString DeviceVersion::toString() const
{
    QString text =
        QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(build == 0 ? QStringLiteral("*") : QString::number(build));
    if (debug)
        text += QLatin1Char('d');
    if (netInterface == 1)
        text += QLatin1String(" Lan");
    else if (netInterface == 2)
        text += QLatin1String(" WiFi");
    if (country == 1)
        text += QLatin1String(" Kz");
    return text;
}

void parseVersion(const QString& text, int& major, int& minor, int& build)
{
    // The third group also accepts one non-digit, so "2.60.*" matches with build 0.
    static const QRegularExpression pattern(QStringLiteral("(\\d+)\\.(\\d+)\\.(\\d+|\\D)"));
    major = minor = build = 0;
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return;
    // toInt gives 0 for a non-number and for a number too long for an int.
    major = m.captured(1).toInt();
    minor = m.captured(2).toInt();
    build = m.captured(3).toInt();
}

bool isSupportedVersion(int major, int minor, int build)
{
    // Major 2 needs minor 54 to 63 and a build above 45 or unknown: 2.60.45 is rejected, 2.60.46
    // accepted. Major 3 has an upper bound on the minor only.
    if (major == 2)
        return minor >= 54 && minor <= 63 && (build > 45 || build == 0);
    if (major == 3)
        return minor <= 65;
    return false;
}

bool isSupportedVersion(const QString& text)
{
    int major = 0, minor = 0, build = 0;
    parseVersion(text, major, minor, build);
    return isSupportedVersion(major, minor, build);
}

QString defaultDeviceVersion()
{
    return QStringLiteral("3.64.120");
}

int countryFromFlags(quint32 flags)
{
    // Example: flags 0x05 gives 1.
    return (flags >> 2) & 1;
}
