#pragma once

#include "archivefile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A marking-notification archive "Umt_<drive serial>_<first>_<last>.crpt2": a 371-byte
// header, the CRC-32 of header and body, and the body, one entry per confirmed notification
// record. Little-endian throughout.
//
// Header: title (66 bytes, CP866), program (256, CP866), registration number (20, CP866),
// fiscal-drive serial (16, as stored), int8 fiscal format version of the register, int32
// first and last confirmed number, int32 count of confirmed notifications. Every text field
// is cut to its width or padded with spaces. Body entry: int16 201, int16 L, the L bytes of
// the record unchanged.
class NotificationArchive
{
public:
    static constexpr int HeaderSize = 371;
    static constexpr int CrcSize = 4;
    static constexpr qint16 EntryType = 201;

    struct Info {
        QString regNumber;
        QByteArray fdNumber;
        qint8 kktFfdVersion = 0;
        // Numbers of the notifications confirmed, in confirmation order.
        QList<uint> confirmedNumbers;
    };

    // Cut to width or padded with spaces up to it.
    static QByteArray fitToWidth(const QByteArray& bytes, int width);

    static QByteArray header(const Info& info);
    // The whole file for the temporary file's records. False, out untouched, when a record
    // length there is below its header or runs past the end, or when the records are not
    // one per confirmed number.
    static bool build(const Info& info, const QByteArray& records, QByteArray* out);

    static QString fileName(const QByteArray& fdNumber, uint first, uint last);
    // The names of the drive's archives, as a regular expression.
    static QString fileNames(const QByteArray& fdNumber);

    // Puts the archive's bytes into a new file at result.path (placeArchiveFile). An existing
    // file that holds exactly these bytes is this archive already and counts as written.
    static void place(const QByteArray& bytes, ArchiveResult& result);
};
