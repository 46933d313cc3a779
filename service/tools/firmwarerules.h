#pragma once

#include "model/deviceversion.h"
#include "model/firmwareimage.h"

#include <QString>
#include <QtGlobal>

// What the firmware dialog accepts for a device. Its choice differs from the console tool's:
// an image of exactly the installed version and build may be chosen (a firmware can be
// installed again), the Kazakh mark must match the device's country, and the network
// interface is the one the device's own information reply names.
namespace firmwarerules {

// Builds below these take no firmware, or no boot loader, over the network.
constexpr int MinFirmwareBuild = 52;
constexpr int MinBootBuild = 83;

// (major << 12) | minor as the device's 16-bit version word.
quint16 versionWord(const DeviceVersion& device);

// Whether the identity holds what a firmware choice compares with: version word, build,
// flash bank and interface.
bool identityComplete(const DeviceVersion& device);

// Whether a sound image may replace the device's firmware: not a debug build, built for the
// bank the device does not run from, of the device's country and interface, and with a
// version word and a build each at least the installed ones.
bool suits(const FirmwareImage& image, const DeviceVersion& device);

// The best suitable image under the folder (subfolders included); empty when none suits.
QString findFirmware(const QString& folder, const DeviceVersion& device, FirmwareImage* chosen);

// "3.64.130 Lan", "3.65.12 WiFi Kz".
QString imageText(const FirmwareImage& image);

// "%1.%2.%3" of the version's bytes 0, 1 and 2.
QString bootVersionText(quint32 version);

// A boot-loader image is taken only when it is newer than the installed boot loader.
bool bootNewer(const BootImage& image, const DeviceVersion& device);

} // namespace firmwarerules
