#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// A firmware image file of the console tool's update: exactly 475136 bytes, little-endian,
// closed by a word CRC over everything before it.
struct FirmwareImage {
    static constexpr qint64 Size = 475136;
    static constexpr int CheckOffset = 475132;
    static constexpr int AttributesOffset = 4;
    static constexpr int VersionOffset = 1024;
    static constexpr int BuildOffset = 1026;
    static constexpr int FlagsOffset = 1028;
    static constexpr quint32 Bank2Attribute = 0x80000;
    static constexpr quint16 DebugFlag = 0x1;
    static constexpr quint16 WifiFlag = 0x2;

    quint16 version = 0;   // major in the top 4 bits, minor in the low 12
    quint16 build = 0;
    quint16 flags = 0;
    quint8 bank = 0;       // the flash bank the image is built for, 1 or 2
    quint32 check = 0;

    // Size and check value; the fields are filled whenever the size is right.
    static bool parse(const QByteArray& bytes, FirmwareImage* image);
    // Reads a file whose size is tested first, so that a stray large file is never loaded;
    // false when it cannot be opened, has another size or fails its check value.
    static bool load(const QString& path, QByteArray* bytes, FirmwareImage* image);

    bool sameAs(const FirmwareImage& other) const;

    enum Reload { Reloaded, NotOpened, Changed };
    // Reads the chosen file once more for the upload: Changed when it is no longer the image
    // that passed the checks (another size, a broken check value or other header fields).
    static Reload reload(const QString& path, const FirmwareImage& expected, QByteArray* bytes);
};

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
