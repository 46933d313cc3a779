#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

// The records confirmed in one confirmation phase, gathered in "tmp_<drive serial>._crpt"
// of the output folder, one record after another, until the phase's archive is written.
// Each record is flushed as it comes, so that what the device has been told is confirmed
// survives a closed dialog or a failed archive.
class NotificationTempFile
{
public:
    static QString fileName(const QByteArray& fdNumber);

    // Opens the file for a new phase. A leftover file that holds records (of a phase whose
    // archive was never written) is first renamed aside (setAsidePath()), never emptied.
    // False when that rename or the opening fails.
    bool open(const QString& folder, const QByteArray& fdNumber);
    bool isOpen() const { return file.isOpen(); }
    // The file's absolute path, known from open() on, also when the opening failed.
    QString path() const { return filePath; }
    // Where the last open() put a leftover file; empty when there was none.
    QString setAsidePath() const { return setAside; }

    // Appends one record, flushes it and syncs it to the disk; false when not all of it
    // was written or it could not be synced.
    bool append(const QByteArray& record);
    // The file's size; -1 when it is not open.
    qint64 size() const;
    // Cuts the file back to size bytes (a record the device did not take); false on failure.
    bool truncate(qint64 size);
    void close();

private:
    QFile file;
    QString filePath;
    QString setAside;
};
