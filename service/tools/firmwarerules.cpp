#include "firmwarerules.h"

namespace firmwarerules {

quint16 versionWord(const DeviceVersion& device)
{
    return quint16((device.major << 12) | (device.minor & 0xFFF));
}

bool identityComplete(const DeviceVersion& device)
{
    return versionWord(device) != 0 && device.build != 0 && device.flashBank != 0 && device.netInterface != 0;
}

bool suits(const FirmwareImage& image, const DeviceVersion& device)
{
    if (image.flags & FirmwareImage::DebugFlag)
        return false;
    // An image is only ever written into the bank the device does not run from.
    if (image.bank == device.flashBank)
        return false;
    if ((image.flags & FirmwareImage::KazakhFlag) ? device.country == 0 : device.country == 1)
        return false;
    if ((image.flags & FirmwareImage::WifiFlag) ? device.netInterface == 1 : device.netInterface == 2)
        return false;
    // Version and build are compared each on its own: a newer version word with an older
    // build is refused.
    return image.version >= versionWord(device) && int(image.build) >= device.build;
}

QString findFirmware(const QString& folder, const DeviceVersion& device, FirmwareImage* chosen)
{
    return findBestFirmware(
        folder, [&device](const FirmwareImage& image) { return suits(image, device); }, {}, chosen);
}

QString imageText(const FirmwareImage& image)
{
    QString text = QStringLiteral("%1.%2.%3").arg(image.version >> 12).arg(image.version & 0xFFF).arg(image.build);
    text += (image.flags & FirmwareImage::WifiFlag) ? QLatin1String(" WiFi") : QLatin1String(" Lan");
    if (image.flags & FirmwareImage::KazakhFlag)
        text += QLatin1String(" Kz");
    return text;
}

QString bootVersionText(quint32 version)
{
    return QStringLiteral("%1.%2.%3").arg(version & 0xFF).arg((version >> 8) & 0xFF).arg((version >> 16) & 0xFF);
}

bool bootNewer(const BootImage& image, const DeviceVersion& device)
{
    return image.version > device.bootVersion;
}

} // namespace firmwarerules
