#pragma once

#include "archive/archivefile.h"
#include "notificationtempfile.h"

#include <QByteArray>
#include <QList>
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
    // A phase given up before it closed (the window went) leaves its files to the next import;
    // when they no longer stand where it looks, it closes now from what it holds instead.
    ~NotificationPhase();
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
    // Whether the records file and the journal still stand where the phase began them (the
    // very files, not merely files of those names). When they do not, nothing more may be
    // confirmed: *lines says what became of them (once).
    bool inPlace(QStringList* lines);
    // Appends a record to confirm; on the disk when true.
    bool append(const QByteArray& record);
    // The record at position (counted from 0) was not confirmed: the journal says so and the
    // file is cut back to sizeBefore. False when neither could be done.
    bool withdraw(int position, qint64 sizeBefore);
    // Ends the phase from what it holds (the journal it began with and the records appended
    // and not withdrawn), never from its files, which may be gone: the archive goes into the
    // output folder where it stands now, made again when it was removed, then the files go,
    // wherever they are, and the phase is forgotten. Where the archive cannot be placed, the
    // files stay while they stand in their place (keptPath, the phase still remembered);
    // otherwise it goes into ownFolder(). Lines say what the log must add.
    ArchiveResult close(QStringList* lines);

    // Where the archive of a phase goes when its output folder cannot take it and its files
    // no longer stand where the next import would find them: "notifications" in the
    // program's data folder.
    static QString ownFolder();

private:
    void report(QStringList* lines);

    NotificationTempFile file;
    QByteArray fdNumber;
    // What the phase holds: the journal it began with, the records appended and not
    // withdrawn, back to back, and where each begins.
    NotificationTempFile::Journal confirming;
    QByteArray held;
    QList<int> offsets;
    bool reported = false;
};
