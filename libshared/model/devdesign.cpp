/*
 * Converts the receipt header and footer between raw 132-byte device-text fields and lists of
 * lines, using the block's converter only when the accessors are called. read and write copy raw
 * bytes: header at the start of a 512-byte region, footer 256 bytes in. DevDesign60 adds a second
 * region at QrOffset holding a flags byte, a size byte and the QR text.
 */
#include "devdesign.h"

#include "blockio.h"

namespace {

QStringList splitLines(const QString& text)
{
    // An empty text gives one empty line, not an empty list.
    return text.split(QLatin1Char('\n'));
}

QString joinLines(const QStringList& lines)
{
    // Trailing newlines are dropped, so {"A", "B", ""} is stored as "A\nB" and empty closing lines
    // take no space.
    QString text = lines.join(QLatin1Char('\n'));
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

} // namespace

QStringList DevDesign::headerLines() const
{
    return splitLines(fromDeviceText(conv, header, sizeof header));
}

void DevDesign::setHeaderLines(const QStringList& lines)
{
    toDeviceText(conv, joinLines(lines), header, sizeof header);
}

QStringList DevDesign::footerLines() const
{
    return splitLines(fromDeviceText(conv, footer, sizeof footer));
}

void DevDesign::setFooterLines(const QStringList& lines)
{
    toDeviceText(conv, joinLines(lines), footer, sizeof footer);
}

QString DevDesign::qrText() const
{
    return fromDeviceText(conv, qrCodeText, sizeof qrCodeText);
}

void DevDesign::setQrText(const QString& text)
{
    toDeviceText(conv, text, qrCodeText, sizeof qrCodeText);
}

void DevDesign::read(const QByteArray& image)
{
    // Bytes 132 to 255 and 388 to 511 of the region are neither read nor written.
    const QByteArray r = le::slice(image, Offset, 512);
    blockio::readRaw(r, 0, header, sizeof header);
    blockio::readRaw(r, 256, footer, sizeof footer);
}

void DevDesign::write(QByteArray& image)
{
    blockio::writeRaw(image, Offset, header, sizeof header);
    blockio::writeRaw(image, Offset + 256, footer, sizeof footer);
}

void DevDesign60::read(const QByteArray& image)
{
    DevDesign::read(image);
    const QByteArray r = le::slice(image, QrOffset, 256);
    // Flags and size are raw bytes of the region: past a short image they keep their value.
    blockio::readRaw(r, 0, &qrFlags, 1);
    blockio::readRaw(r, 1, &qrSize, 1);
    // The QR text starts 16 bytes into its region; bytes 2 to 15 are skipped both here and in
    // write.
    blockio::readRaw(r, 16, qrCodeText, sizeof qrCodeText);
}

void DevDesign60::write(QByteArray& image)
{
    DevDesign::write(image);
    blockio::put(image, QrOffset, qrFlags, 1);
    blockio::put(image, QrOffset + 1, qrSize, 1);
    blockio::writeRaw(image, QrOffset + 16, qrCodeText, sizeof qrCodeText);
}
