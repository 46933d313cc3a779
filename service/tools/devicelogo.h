#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QtGlobal>

// The receipt logo as the device stores it, the same bytes the device sends and takes and
// the profile keeps: an 8-byte header (u16 size of the data part, u16 width in dots, u16
// height in rows, u16 flags: bit 0 set when the data part is run-length packed) and the data
// part: the 1-bit bitmap, rows top down, width/8 bytes each, the leftmost dot in the high
// bit, a set bit printed black. Eight zero bytes are "no logo".
class DeviceLogo
{
public:
    enum Result {
        Done = 0,
        NotAnImage = -1, // the file is not a readable image
        BadFormat = -2,  // bad header, or a width the printer cannot take
        TooLarge = -3,   // the packed form does not fit the device
        BadData = -4,    // the data part does not hold width/8 x height bytes
    };

    static constexpr int HeaderSize = 8;
    static constexpr int MaxWidth = 384;
    // The device keeps at most 8192 bytes, header included.
    static constexpr int MaxDataSize = 8184;
    // The most dots a raw bitmap of MaxDataSize bytes holds; larger images are packed.
    static constexpr int MaxRawDots = 65479;
    static constexpr quint16 PackedFlag = 0x1;

    quint16 size = 0;
    quint16 width = 0;
    quint16 height = 0;
    quint16 flags = 0;
    QByteArray bitmap; // the raw bitmap whenever a logo is held
    QByteArray packed; // the packed data part when flags bit 0 is set

    DeviceLogo() = default;
    void clear();

    // Any image file Qt can read; the record changes only on Done.
    int loadFromFile(const QString& path);
    // The same for an image in memory.
    int loadFromImage(const QImage& image);
    // Device or profile bytes; the record changes only on Done (also for the empty logo).
    int fromDeviceData(const QByteArray& data);

    QByteArray toDeviceData() const;
    // The bitmap as the device prints it: a Format_Mono image (colour 0 black, colour 1
    // white); null when no logo is held.
    QImage toImage() const;

    bool isEmpty() const { return size == 0; }
    // Bytes of the raw bitmap the header calls for.
    qint64 bitmapLength() const { return qint64(width / 8) * height; }
};
