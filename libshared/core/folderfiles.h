#pragma once

#include <QByteArray>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Files of ours in a folder: a name made durable, a file held while it is written, and the
// files of a writer that went away removed.
//
// A file is held by an advisory lock on the whole file (flock) taken on one opening of it:
// it lasts while any descriptor of that opening stays open and goes with the process, so a
// kill, a crash or a power cut leaves the file held by nobody. Every other opening, in this
// process or another, finds a held file held. A file system without such locks holds
// nothing, and nothing there is ever taken for abandoned.

// Makes the names just created, renamed or removed in folder durable: a new name outlasts a
// power cut only once its folder is synced. True as well where the file system offers no
// folder sync (it refuses it as unsupported) or the folder cannot be opened to read: nothing
// more can be done for the names there. False with errno when the sync failed.
bool syncFolder(const QString& folder);

// Holds the file open as fd, without waiting. False with errno when it could not be held:
// EWOULDBLOCK when another opening holds it.
bool holdFile(int fd);

// Whether name (encoded) still stands for the file open as fd: nobody removed, renamed or
// replaced it since it was opened.
bool stillNamed(int fd, const QByteArray& name);

// Removes from folder the regular files whose names match ours and that nobody holds: what
// writers of ours left when they went away before their file was done. Files that are held,
// links, folders and every other name stay. The names removed.
QStringList removeUnheldFiles(const QString& folder, const QRegularExpression& ours);

// The lock of a file that several instances read, change and replace whole: held from before
// the file is read until its new content has its name, so that no instance writes over what
// another saved meanwhile. It is a lock file beside the shared file, held as above; the lock
// file is made when missing and never removed, since one removed while held would let a
// second holder in. A file system without such locks holds nothing, and the lock then counts
// as held: nothing better can be done there.
class AdvisoryLock
{
public:
    // Takes the lock at path, waiting up to waitMs while another opening holds it.
    explicit AdvisoryLock(const QString& path, int waitMs = 10000);
    ~AdvisoryLock();
    AdvisoryLock(const AdvisoryLock&) = delete;
    AdvisoryLock& operator=(const AdvisoryLock&) = delete;

    bool isHeld() const { return held; }

private:
    int fd = -1;
    bool held = false;
};
