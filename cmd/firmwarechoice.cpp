/*
 * Decides which firmware images suit a device, and hands that test to a folder search.
 */
#include "firmwarechoice.h"

bool firmwareFits(const FirmwareImage& image, const FirmwareTarget& target)
{
    // An image is only ever written into the bank the device does not run from.
    if (image.bank == target.bank)
        return false;
    if (image.flags & FirmwareImage::DebugFlag)
        return false;
    if ((image.flags & FirmwareImage::WifiFlag) != (target.flags & FirmwareImage::WifiFlag))
        return false;
    // Both numbers are tested apart: against version 0x2040 build 60, an image 0x2041 build 59
    // fails on its build, while 0x2040 build 61 fits.
    if (image.version < target.version || image.build < target.build)
        return false;
    return !(image.version == target.version && image.build == target.build);
}

QString findFirmware(const QString& folder, const FirmwareTarget& target,
                     const std::function<void(const QString&)>& visited, FirmwareImage* chosen)
{
    return findBestFirmware(
        folder, [&target](const FirmwareImage& image) { return firmwareFits(image, target); }, visited, chosen);
}
