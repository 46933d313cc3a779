#pragma once

#include "archivefile.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A fiscal document archive "Arc_<drive serial>_<first>_<last>.crpt": the fiscal drive's
// registration data followed by the documents read out of it, each as the device delivered
// it. Layout, little-endian: "CRPT", int32 block count N, N int32 offsets counted from the
// start of the data area (the first is 0), then the blocks back to back. A block is u16
// document type, u16 body length and the body; block 0 is the registration block.
class FiscalArchive
{
public:
    static constexpr quint16 RegistrationReport = 1;         // fewer than 2 registrations
    static constexpr quint16 ChangedRegistrationReport = 11; // re-registration

    // The registration block of registration data read from the drive: type 1 below 2
    // registrations, 11 from 2 on. Empty when the data does not fit the 16-bit length.
    static QByteArray registrationBlock(quint8 regCount, const QByteArray& data);

    // Starts a new archive holding only the registration block.
    void start(const QByteArray& regBlock);
    // Adds a document exactly as the device delivered it (its type and length lead it).
    void append(const QByteArray& document);

    // Blocks, the registration block included.
    int blockCount() const { return offsets.size(); }
    int documentCount() const { return qMax(0, offsets.size() - 1); }
    bool hasDocuments() const { return offsets.size() > 1; }
    // The blocks as stored and where each starts.
    const QByteArray& dataArea() const { return data; }
    const QList<int>& blockOffsets() const { return offsets; }

    // The whole file.
    QByteArray bytes() const;
    // The archive's number of its last document when its first is `first`.
    uint lastDocument(uint first) const { return first + uint(documentCount()) - 1; }

    static QString fileName(const QByteArray& fdNumber, uint first, uint last);
    // The names of archives of any drive, as a regular expression.
    static QString fileNames();

    // Writes the archive into folder, named by the range of documents it was read from
    // (first to last), whole or not at all and never over another file; a file holding
    // exactly these bytes is this archive, written before. An archive without documents is
    // not written.
    ArchiveResult write(const QString& folder, const QByteArray& fdNumber, uint first, uint last) const;
    // The same, the range following from the documents held.
    ArchiveResult write(const QString& folder, const QByteArray& fdNumber, uint first) const
    {
        return write(folder, fdNumber, first, lastDocument(first));
    }

    // True when a document (u16 type, u16 length, its TLVs) holds a receipt item with a
    // product marking code. A length past the end of the bytes reads what is there.
    static bool hasMarkingCodes(const QByteArray& document);

    // Whether bytes provably are an archive of documents first to last read from the drive
    // whose registration block is regBlock, as write() makes one: "CRPT", offsets rising from 0
    // inside the data area, each block as long as its head says at least, block 0 exactly
    // regBlock, every document carrying its number (tag 1040) inside the range in rising
    // order, and every document of the range there. A run that keeps only marked documents
    // (markedOnly) writes fewer: for such a run an archive whose every document carries
    // marking codes holds its range too. Any bytes may come in.
    static bool holds(const QByteArray& bytes, const QByteArray& regBlock, uint first, uint last, bool markedOnly);

    // An archive file of the drive in a folder, and the range its name gives.
    struct Held {
        QString path; // absolute; empty: none
        uint first = 0;
        uint last = 0;
    };
    // The archive in folder that holds document `number` of the drive for a run that keeps
    // everything or (markedOnly) only marked documents: named as fileName() names it, its
    // range around number and ending at driveLast at the most, its bytes such an archive
    // (holds()). Of several, the one whose range goes furthest.
    static Held holding(const QString& folder, const QByteArray& fdNumber, const QByteArray& regBlock, uint number,
                        uint driveLast, bool markedOnly);

private:
    QByteArray data;
    QList<int> offsets;
};
