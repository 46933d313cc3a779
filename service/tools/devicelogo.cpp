#include "devicelogo.h"

#include "core/le.h"
#include "core/rle.h"

#include <QImageReader>

namespace {

// A run-length packet stands for at most 127 bytes in two, so no bitmap larger than this
// can pack into the device's logo area; such images are refused before they are decoded.
constexpr qint64 MaxPackableBitmap = qint64(DeviceLogo::MaxDataSize) / 2 * 127;

bool widthFits(int width)
{
    return width > 0 && width <= DeviceLogo::MaxWidth && width % 8 == 0;
}

// Refuses an image by its declared size: a width the printer cannot take, a height the
// header cannot hold or a bitmap too large to pack.
int checkDimensions(const QSize& size)
{
    if (!widthFits(size.width()) || size.height() <= 0 || size.height() > 0xFFFF)
        return DeviceLogo::BadFormat;
    if (qint64(size.width() / 8) * size.height() > MaxPackableBitmap)
        return DeviceLogo::TooLarge;
    return DeviceLogo::Done;
}

} // namespace

void DeviceLogo::clear()
{
    *this = DeviceLogo();
}

int DeviceLogo::loadFromFile(const QString& path)
{
    QImageReader reader(path);
    // The declared size decides before anything is decoded, so a small file declaring a huge
    // picture never allocates it.
    const QSize declared = reader.size();
    if (!declared.isValid())
        return NotAnImage;
    const int refused = checkDimensions(declared);
    if (refused != Done)
        return refused;
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return NotAnImage;
    return loadFromImage(image);
}

int DeviceLogo::loadFromImage(const QImage& source)
{
    if (source.isNull())
        return NotAnImage;
    const int refused = checkDimensions(source.size());
    if (refused != Done)
        return refused;

    // A 1-bit image keeps its own pixel values whatever its palette; anything else is
    // dithered, which gives black pixels the value 1, the value of a printed dot.
    QImage mono;
    if (source.format() == QImage::Format_Mono)
        mono = source;
    else if (source.format() == QImage::Format_MonoLSB)
        mono = source.convertToFormat(QImage::Format_Mono);
    else
        mono = source.convertToFormat(QImage::Format_Mono, Qt::MonoOnly);
    if (mono.isNull())
        return NotAnImage;

    const int rowBytes = mono.width() / 8;
    const int rows = mono.height();
    QByteArray raw;
    raw.reserve(rowBytes * rows);
    for (int y = 0; y < rows; ++y)
        raw.append(reinterpret_cast<const char*>(mono.constScanLine(y)), rowBytes);

    DeviceLogo logo;
    logo.width = quint16(mono.width());
    logo.height = quint16(rows);
    logo.bitmap = raw;
    if (qint64(mono.width()) * rows <= MaxRawDots) {
        logo.size = quint16(raw.size());
    } else {
        logo.packed = rleEncode(reinterpret_cast<const uchar*>(raw.constData()), raw.size());
        if (logo.packed.size() > MaxDataSize)
            return TooLarge;
        logo.size = quint16(logo.packed.size());
        logo.flags = PackedFlag;
    }
    *this = logo;
    return Done;
}

int DeviceLogo::fromDeviceData(const QByteArray& data)
{
    if (data.size() < HeaderSize)
        return BadFormat;
    DeviceLogo logo;
    logo.size = le::u16(data, 0);
    logo.width = le::u16(data, 2);
    logo.height = le::u16(data, 4);
    logo.flags = le::u16(data, 6);
    if (logo.size > data.size() - HeaderSize)
        return BadFormat;
    if (logo.width > MaxWidth || logo.width % 8 != 0)
        return BadFormat;
    if (logo.size == 0 && logo.width == 0 && logo.height == 0) {
        *this = logo;
        return Done;
    }
    const QByteArray part = data.mid(HeaderSize, logo.size);
    if (le::u8(data, 6) & PackedFlag) {
        logo.packed = part;
        logo.bitmap = rleDecode(part);
        if (logo.bitmap.size() != logo.bitmapLength())
            return BadData;
    } else {
        // A raw part shorter than the bitmap it describes would be drawn from past its end.
        if (part.size() < logo.bitmapLength())
            return BadData;
        logo.bitmap = part;
    }
    *this = logo;
    return Done;
}

QByteArray DeviceLogo::toDeviceData() const
{
    QByteArray out;
    le::append16(out, size);
    le::append16(out, width);
    le::append16(out, height);
    le::append16(out, flags);
    out += (flags & PackedFlag) ? packed : bitmap;
    return out;
}

QImage DeviceLogo::toImage() const
{
    if (size == 0 || width == 0 || height == 0)
        return QImage();
    QImage image(width, height, QImage::Format_Mono);
    if (image.isNull())
        return image;
    image.setColorCount(2);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    image.fill(1);
    const int rowBytes = width / 8;
    for (int y = 0; y < height; ++y) {
        const qint64 offset = qint64(y) * rowBytes;
        // Rows the bitmap does not hold stay white.
        if (offset + rowBytes > bitmap.size())
            break;
        uchar* line = image.scanLine(y);
        for (int x = 0; x < rowBytes; ++x)
            line[x] = uchar(~quint8(bitmap.at(int(offset + x))));
    }
    return image;
}
