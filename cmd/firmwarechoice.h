#pragma once

#include "model/firmwareimage.h"

#include <QString>
#include <QtGlobal>

#include <functional>

// The device the image is meant for, as its information reply describes it.
struct FirmwareTarget {
    quint16 version = 0;
    quint16 build = 0;
    quint16 flags = 0;
    quint8 bank = 0;
};

// Whether an image may replace the device's firmware: built for the other flash bank, not a
// debug build, the same network interface (WiFi or not), and newer: version and build both at
// least the installed ones and not both equal. The Kazakh bit is left to the image's maker.
bool firmwareFits(const FirmwareImage& image, const FirmwareTarget& target);

// Walks `folder` and its subfolders (symlinked folders are not entered) for "*.bin" files in
// the iterator's order, calls `visited` with each path before testing it, and returns the
// path of the best fitting image: the greatest version, then the greatest build, the first
// one found among equals. Empty when none fits. `chosen` receives the chosen image's fields.
QString findFirmware(const QString& folder, const FirmwareTarget& target,
                     const std::function<void(const QString& path)>& visited = {}, FirmwareImage* chosen = nullptr);
