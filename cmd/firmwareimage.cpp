/*
 * Reads and checks firmware image files and picks one for a device. load tests the file size,
 * reads the bytes and hands them to parse, which reads the little-endian header fields and
 * compares the stored word CRC. findFirmware runs load and firmwareFits over each .bin file.
 * reload repeats load on the chosen path and compares the result with the fields kept from the
 * search.
 */
#include "firmwareimage.h"

#include "appidentity.h"
#include "le.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

bool FirmwareImage::parse(const QByteArray& bytes, FirmwareImage* image)
{
    if (bytes.size() != Size)
        return false;
    FirmwareImage img;
    // The bank is 2 when the attribute bit is set and 1 otherwise, so a parsed image never has
    // bank 0.
    img.bank = (le::u32(bytes, AttributesOffset) & Bank2Attribute) ? 2 : 1;
    img.version = le::u16(bytes, VersionOffset);
    img.build = le::u16(bytes, BuildOffset);
    img.flags = le::u16(bytes, FlagsOffset);
    img.check = le::u32(bytes, CheckOffset);
    // The fields are written before the CRC is compared, so a caller sees them even when false
    // comes back.
    if (image)
        *image = img;
    return crc32Words(0xFFFFFFFFu, bytes.constData(), quint32(CheckOffset)) == img.check;
}

bool FirmwareImage::load(const QString& path, QByteArray* bytes, FirmwareImage* image)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() != Size)
        return false;
    // Read no more than an image: a file growing under us is still never loaded whole.
    QByteArray content = file.read(Size + 1);
    file.close();
    if (!parse(content, image))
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
    {
        // Opening once on its own separates a file that cannot be opened from one whose contents
        // no longer pass, which load alone would both report as false.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return NotOpened;
    }
    QByteArray content;
    FirmwareImage image;
    if (!load(path, &content, &image) || !image.sameAs(expected))
        return Changed;
    if (bytes)
        *bytes = content;
    return Reloaded;
}

bool firmwareFits(const FirmwareImage& image, const FirmwareTarget& target)
{
    // An image is only ever written into the bank the device does not run from.
    if (image.bank == target.bank)
        return false;
    if (image.flags & FirmwareImage::DebugFlag)
        return false;
    if ((image.flags & FirmwareImage::WifiFlag) != (target.flags & FirmwareImage::WifiFlag))
        return false;
    if (image.version < target.version || image.build < target.build)
        return false;
    return !(image.version == target.version && image.build == target.build);
}

QString findFirmware(const QString& folder, const FirmwareTarget& target,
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
        if (!FirmwareImage::load(path, nullptr, &image) || !firmwareFits(image, target))
            continue;
        // The first fitting image is always taken; after that only a strictly greater version, or
        // an equal version with a greater build, replaces it, so the earliest among equals stays.
        const bool better = bestPath.isEmpty() || image.version > best.version
                            || (image.version == best.version && image.build > best.build);
        if (better) {
            bestPath = path;
            best = image;
        }
    }
    // chosen is left untouched when nothing fits.
    if (chosen && !bestPath.isEmpty())
        *chosen = best;
    return bestPath;
}
