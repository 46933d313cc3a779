#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>

// Program images for the device's own upload: a fixed size and a trailing u32 check value,
// the word CRC (start 0xFFFFFFFF) of every byte before it. Files are tested by their size
// before they are read, so a stray large file is never loaded.
namespace deviceimage {

enum Read { Loaded, NotOpened, BadFormat };

// Reads a file of exactly `size` bytes; BadFormat for any other size.
Read readFile(const QString& path, qint64 size, QByteArray* bytes);
// Whether the last four bytes are the word CRC of the bytes before them.
bool checkValueMatches(const QByteArray& bytes);

} // namespace deviceimage

// A firmware image file: exactly 475136 bytes, little-endian.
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
    static constexpr quint16 KazakhFlag = 0x4;

    quint16 version = 0; // major in the top 4 bits, minor in the low 12
    quint16 build = 0;
    quint16 flags = 0;
    quint8 bank = 0; // the flash bank the image is built for, 1 or 2
    quint32 check = 0;

    // Size and check value; the fields are filled whenever the size is right.
    static bool parse(const QByteArray& bytes, FirmwareImage* image);
    // False when the file cannot be opened, has another size or fails its check value.
    static bool load(const QString& path, QByteArray* bytes, FirmwareImage* image);

    bool sameAs(const FirmwareImage& other) const;

    enum Reload { Reloaded, NotOpened, Changed };
    // Reads the chosen file once more for the upload: Changed when it is no longer the image
    // that passed the checks (another size, a broken check value or other header fields).
    static Reload reload(const QString& path, const FirmwareImage& expected, QByteArray* bytes);
};

// A boot-loader image file: exactly 49152 bytes, little-endian.
struct BootImage {
    static constexpr qint64 Size = 49152;
    static constexpr int CheckOffset = 49148;
    static constexpr int VersionOffset = 1024;

    quint32 version = 0; // bytes 0, 1 and 2 are the parts of the shown version
    quint32 check = 0;

    static bool parse(const QByteArray& bytes, BootImage* image);
    // NotOpened, BadFormat (size or check value) or Loaded.
    static deviceimage::Read load(const QString& path, QByteArray* bytes, BootImage* image);

    bool sameAs(const BootImage& other) const;

    static FirmwareImage::Reload reload(const QString& path, const BootImage& expected, QByteArray* bytes);
};

// Walks `folder` and its subfolders (symlinked folders are not entered) for "*.bin" files in
// the iterator's order, calls `visited` with each path before testing it, and returns the
// path of the best sound image that `fits` accepts: the greatest version word, then the
// greatest build, the first one found among equals. Empty when none fits. `chosen` receives
// the chosen image's fields.
QString findBestFirmware(const QString& folder, const std::function<bool(const FirmwareImage&)>& fits,
                         const std::function<void(const QString& path)>& visited = {}, FirmwareImage* chosen = nullptr);
