#pragma once

#include "archive/archivefile.h"
#include "notificationtempfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

// The confirmation phase of a drive's notifications, and the one place that decides what
// becomes of a phase that never wrote its archive (the window was closed, the program killed
// or the power cut): its records may have been confirmed to the device, which will not hand
// them out again.
//
// A phase lives in its output folder (the records file, its journal, the lock on the records
// file) and is remembered, while it is pending, in "pending_notifications.json" of the
// registry folder with the device serial, the drive serial and the folder, so that it is
// found again after the output folder was changed or the device was removed and added again.
//
// A pending phase is looked at when an import starts and again when a confirmation phase
// begins (the drive serial is known then). Its records become an archive while each is
// whole, its CRC-16 matches and the journal numbers it; records the journal marks as not
// confirmed are dropped (the device hands them out again). Only a damaged tail is set aside,
// as "tmp_<drive serial>.<n>._crpt"; a file whose records cannot become an archive is kept
// where it is, and a phase another instance holds is left alone. Every step can be repeated:
// an archive or a tail already written with the same bytes counts as written.
class NotificationPhase
{
public:
    struct Recovery {
        enum Status {
            Nothing,     // no pending phase there (any files of it are gone)
            Archived,    // its records are in an archive (maybe with a tail set aside)
            SetAside,    // damaged from its first record: set aside whole
            Kept,        // it stays where it is (message), maybe held by another instance
            Unreachable, // the folder is not there
        };
        Status status = Nothing;
        QStringList lines; // log lines, in order
        QString message;   // why it was kept
        QString archivePath;
    };

    // The pending phase of the drive in folder, decided once.
    static Recovery recover(const QString& folder, const QByteArray& fdNumber);
    // Every pending phase remembered for the device or its drive, then the drive's in folder
    // (when the drive is known). Lines go to *lines. False with *message when the phase in
    // folder is kept: no new phase can begin there.
    static bool recoverPending(const QByteArray& serial, const QByteArray& fdNumber, const QString& folder,
                               QStringList* lines, QString* message);

    NotificationPhase() = default;
    NotificationPhase(const NotificationPhase&) = delete;
    NotificationPhase& operator=(const NotificationPhase&) = delete;

    // Settles what is pending, then begins a phase of the drive in folder: its records file
    // locked, hidden leftovers of the drive removed, the journal of the notifications to
    // confirm written, the phase remembered. False with *message when it cannot begin; then
    // nothing may be confirmed.
    bool begin(const QByteArray& serial, const QString& folder, const NotificationTempFile::Journal& journal,
               QStringList* lines, QString* message);
    bool isOpen() const { return file.isLocked(); }
    QString path() const { return file.path(); }
    qint64 size() const { return file.size(); }
    // Appends a record to confirm; on the disk when true.
    bool append(const QByteArray& record);
    // The record at position (counted from 0) was not confirmed: the journal says so and the
    // file is cut back to sizeBefore. False when neither could be done.
    bool withdraw(int position, qint64 sizeBefore);
    // Ends the phase: its archive, made as for a pending one, then its files and its place go.
    // On a failure the files stay (keptPath) and the phase stays remembered.
    ArchiveResult close(QStringList* lines);

private:
    NotificationTempFile file;
    QByteArray fdNumber;
};
