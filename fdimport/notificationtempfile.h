#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

// The records confirmed in one confirmation phase, gathered in "tmp_<drive serial>._crpt"
// of the output folder, one record after another, until the phase's archive is written.
// Each record is synced to the disk before the device is asked to confirm it, so that what
// the device may have confirmed survives a closed window, a killed program or a power cut.
//
// Beside it, the journal "tmp_<drive serial>._info" holds what the archive needs besides
// the records (the drive serial, the registration number, the fiscal format version and the
// number of each record), so that an interrupted phase can still become its archive.
class NotificationTempFile
{
public:
    struct Journal {
        QByteArray fdNumber;
        QString regNumber;
        qint8 kktFfdVersion = 0;
        // The number of each record of the file, in order; it may name one record more than
        // the file holds (one whose confirmation was never asked for or was refused).
        QList<uint> numbers;
    };

    static QString fileName(const QByteArray& fdNumber);
    // The journal of a records file: "._crpt" at the end becomes "._info".
    static QString journalPathOf(const QString& recordsPath);
    // The first "<name>.<n>._crpt" beside a records file that is free, with its journal's
    // name; empty when there is none.
    static QString freeAsidePath(const QString& recordsPath);
    // Moves a records file and its journal to the first free name; the records file's new
    // path, empty when it could not be moved.
    static QString setAside(const QString& recordsPath);

    // Opens the file for a new phase. A leftover file that holds records (of a phase whose
    // archive was never written) is first set aside (setAsidePath()), never emptied.
    // False when that or the opening fails.
    bool open(const QString& folder, const QByteArray& fdNumber);
    bool isOpen() const { return file.isOpen(); }
    // The file's absolute path, known from open() on, also when the opening failed.
    QString path() const { return filePath; }
    QString journalPath() const { return journalPathOf(filePath); }
    // Where the last open() put a leftover file; empty when there was none.
    QString setAsidePath() const { return setAside_; }

    // Writes the journal whole; false when it could not be written.
    bool writeJournal(const Journal& journal) const;
    // The journal at path; false when it is missing or not a journal.
    static bool readJournal(const QString& path, Journal* journal);

    // Appends one record, flushes it and syncs it to the disk; false when not all of it
    // was written or it could not be synced.
    bool append(const QByteArray& record);
    // The file's size; -1 when it is not open.
    qint64 size() const;
    // Cuts the file back to size bytes (a record the device refused); false on failure.
    bool truncate(qint64 size);
    void close();

private:
    QFile file;
    QString filePath;
    QString setAside_;
};
