/*
 * Loads firmware and boot-loader image files, tests their size and trailing check value, and picks
 * the newest fitting firmware in a folder. readFile and checkValueMatches serve both image types.
 * parse reads the header words, and load joins reading and parsing. reload repeats the whole test
 * on a chosen file and compares the result with the remembered fields through sameAs.
 */
#include "firmwareimage.h"

#include "core/appidentity.h"
#include "core/le.h"

#include <QDirIterator>
#include <QFile>

namespace deviceimage {

Read readFile(const QString& path, qint64 size, QByteArray* bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return NotOpened;
    if (file.size() != size)
        return BadFormat;
    // Read no more than an image: a file growing under us is still never loaded whole.
    const QByteArray content = file.read(size + 1);
    // A firmware file that grew past 475136 bytes returns 475137 here and is rejected, and one
    // that shrank returns fewer.
    if (content.size() != size)
        return BadFormat;
    if (bytes)
        *bytes = content;
    return Loaded;
}

bool checkValueMatches(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return false;
    const quint32 length = quint32(bytes.size() - 4);
    // For a 49152-byte boot image the CRC covers bytes 0 to 49147 and is compared with the
    // little-endian word at 49148.
    return crc32Words(0xFFFFFFFFu, bytes.constData(), length) == le::u32(bytes, length);
}

// Reads the file again and compares it with the image that passed the checks.
template <class Image>
FirmwareImage::Reload reload(const QString& path, const Image& expected, QByteArray* bytes)
{
    QByteArray content;
    switch (readFile(path, Image::Size, &content)) {
    case NotOpened:
        return FirmwareImage::NotOpened;
    case BadFormat:
        // A file that now has another size counts as Changed, not as a format error.
        return FirmwareImage::Changed;
    case Loaded:
        break;
    }
    Image image;
    if (!Image::parse(content, &image) || !image.sameAs(expected))
        return FirmwareImage::Changed;
    if (bytes)
        *bytes = content;
    return FirmwareImage::Reloaded;
}

} // namespace deviceimage

bool FirmwareImage::parse(const QByteArray& bytes, FirmwareImage* image)
{
    if (bytes.size() != Size)
        return false;
    FirmwareImage img;
    // Bit 0x80000 of the attribute word at byte 4 selects bank 2; any other value gives bank 1.
    img.bank = (le::u32(bytes, AttributesOffset) & Bank2Attribute) ? 2 : 1;
    img.version = le::u16(bytes, VersionOffset);
    img.build = le::u16(bytes, BuildOffset);
    img.flags = le::u16(bytes, FlagsOffset);
    img.check = le::u32(bytes, CheckOffset);
    if (image)
        *image = img;
    return deviceimage::checkValueMatches(bytes);
}

bool FirmwareImage::load(const QString& path, QByteArray* bytes, FirmwareImage* image)
{
    QByteArray content;
    // parse writes image before the check value is tested, so image may be filled even when load
    // returns false. bytes is set only on success.
    if (deviceimage::readFile(path, Size, &content) != deviceimage::Loaded || !parse(content, image))
        return false;
    if (bytes)
        *bytes = content;
    return true;
}

bool FirmwareImage::sameAs(const FirmwareImage& other) const
{
    return version == other.version && build == other.build && flags == other.flags && bank == other.bank
           && check == other.check;
}

FirmwareImage::Reload FirmwareImage::reload(const QString& path, const FirmwareImage& expected, QByteArray* bytes)
{
    return deviceimage::reload(path, expected, bytes);
}

bool BootImage::parse(const QByteArray& bytes, BootImage* image)
{
    if (bytes.size() != Size)
        return false;
    BootImage img;
    img.version = le::u32(bytes, VersionOffset);
    img.check = le::u32(bytes, CheckOffset);
    if (image)
        *image = img;
    return deviceimage::checkValueMatches(bytes);
}

deviceimage::Read BootImage::load(const QString& path, QByteArray* bytes, BootImage* image)
{
    QByteArray content;
    const deviceimage::Read read = deviceimage::readFile(path, Size, &content);
    if (read != deviceimage::Loaded)
        return read;
    // A failing check value is reported as BadFormat, the same as a wrong size.
    if (!parse(content, image))
        return deviceimage::BadFormat;
    if (bytes)
        *bytes = content;
    return deviceimage::Loaded;
}

bool BootImage::sameAs(const BootImage& other) const
{
    return version == other.version && check == other.check;
}

FirmwareImage::Reload BootImage::reload(const QString& path, const BootImage& expected, QByteArray* bytes)
{
    return deviceimage::reload(path, expected, bytes);
}

QString findBestFirmware(const QString& folder, const std::function<bool(const FirmwareImage&)>& fits,
                         const std::function<void(const QString&)>& visited, FirmwareImage* chosen)
{
    QString bestPath;
    FirmwareImage best;
    QDirIterator it(folder, {QStringLiteral("*.bin")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (visited)
            visited(path);
        FirmwareImage image;
        // fits is called without a null test, and files that fail to load never reach it.
        if (!FirmwareImage::load(path, nullptr, &image) || !fits(image))
            continue;
        // The whole version word is compared, so the major in the top bits decides first: 0x2001
        // beats 0x1FFF. On equal versions build 7 beats build 5, and an exact tie keeps the
        // earlier file.
        const bool better = bestPath.isEmpty() || image.version > best.version
                            || (image.version == best.version && image.build > best.build);
        if (better) {
            bestPath = path;
            best = image;
        }
    }
    if (chosen && !bestPath.isEmpty())
        *chosen = best;
    return bestPath;
}
