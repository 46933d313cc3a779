#pragma once

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The files of one confirmation phase of a drive in an output folder: the records confirmed,
// gathered in "tmp_<drive serial>._crpt" one after another until the phase's archive is
// written, and beside it the journal "tmp_<drive serial>._info" with what the archive needs
// besides the records.
//
// An instance holds the records file locked (an advisory lock on the file itself) from
// lock() to release(): another instance, or another window of this one, finds it busy and
// leaves it alone. A kill releases the lock with the process. It holds the folder, and the
// journal it wrote, open as well: what it holds is known for the same files wherever they
// were moved, and whether the names still stand for them.
//
// The journal is written whole when the phase begins: the drive serial, the registration
// number, the fiscal format version, and the number and CRC-16 of every notification the
// phase may confirm, in order; the records file's records pair with them from the first on.
// Afterwards it only grows, by a mark when records were not confirmed after all. Layout,
// little-endian: "VJN1", int8 format version, u8 length and the drive serial's bytes, u16
// length and the registration number in UTF-8, u16 CRC-16 of these header bytes; then
// entries of 9 bytes: u8 kind ('N' a notification: u32 number, u16 CRC-16 of its record;
// 'W' records from u32 position on were not confirmed, u16 0), u16 CRC-16 of the 7 bytes
// before it. An entry cut short or damaged ends the journal.
//
// A phase the previous release left behind has its journal in JSON (numbers only, rewritten
// whole before each record): it is read too, so that its records still become their archive.
class NotificationTempFile
{
public:
    struct Journal {
        QByteArray fdNumber;
        QString regNumber;
        qint8 kktFfdVersion = 0;
        // The number and record CRC-16 of each notification the phase may confirm, in order.
        QList<uint> numbers;
        QList<quint16> crcs;
        // Records from this position on were not confirmed; -1 when all were.
        int withdrawnFrom = -1;
        // A journal of the previous release: numbers only, no CRCs and no marks. Its records
        // count while each is whole and its CRC matches.
        bool numbersOnly = false;
    };

    // Where a file (or the folder) of the phase stands now.
    struct Whereabouts {
        enum State {
            InPlace, // under its own name
            Moved,   // under another name, path
            Gone,    // under no name (removed, or replaced by another file)
        };
        State state = Gone;
        QString path; // where it stands; empty when gone
    };

    enum LockResult {
        Locked,      // the file is this instance's (created empty when it was missing)
        Busy,        // another instance holds it
        Unavailable, // it could not be opened or created
    };

    NotificationTempFile() = default;
    ~NotificationTempFile();
    NotificationTempFile(const NotificationTempFile&) = delete;
    NotificationTempFile& operator=(const NotificationTempFile&) = delete;

    static QString fileName(const QByteArray& fdNumber);
    // The journal of a records file: "._crpt" at the end becomes "._info".
    static QString journalPathOf(const QString& recordsPath);
    // The first "<name>.<n>._crpt" beside a records file that is free, with its journal's
    // name; empty when there is none.
    static QString freeAsidePath(const QString& recordsPath);
    // The names of the hidden files the whole-file writer leaves of the drive's phase when
    // the program goes away mid-write (".tmp_<drive>._info.*", ".tmp_<drive>.<n>._crpt.*",
    // ".Umt_<drive>_<first>_<last>.crpt2.*").
    static QRegularExpression hiddenLeftovers(const QByteArray& fdNumber);
    // Whether folder holds anything of the drive's phase: a records file, a journal or hidden
    // leftovers.
    static bool anythingIn(const QString& folder, const QByteArray& fdNumber);

    LockResult lock(const QString& folder, const QByteArray& fdNumber);
    bool isLocked() const { return handle >= 0; }
    // Locked, and empty: a new phase's file. False (released) when it holds records.
    bool open(const QString& folder, const QByteArray& fdNumber);
    QString folder() const { return folderPath; }
    // The records file's absolute path, known from lock() on, also when it failed.
    QString path() const { return filePath; }
    QString journalPath() const { return journalPathOf(filePath); }

    // The records; false when they could not be read.
    bool readRecords(QByteArray* records) const;
    // The file's size; -1 when it is not locked.
    qint64 size() const;

    // Writes the journal whole and makes its name, and the records file's, durable; the
    // journal stays open from then on.
    bool writeJournal(const Journal& journal);
    // The journal at path; false when it is missing or not a journal.
    static bool readJournal(const QString& path, Journal* journal);
    // Marks in the journal that records from position on were not confirmed.
    bool withdraw(int position) const;

    // Whether the records file and the journal written still stand under their names: the
    // very files held, not merely files of those names. For every record, so cheap.
    bool inPlace() const;
    Whereabouts folderWhereabouts() const;
    Whereabouts recordsWhereabouts() const;
    // Without a journal written by this instance: the file under the journal's name.
    Whereabouts journalWhereabouts() const;

    // Appends one record and syncs it to the disk; false when not all of it was written or it
    // could not be synced.
    bool append(const QByteArray& record);
    // Cuts the file back to size bytes; false on failure.
    bool truncate(qint64 size);

    // Empties the records file, removes the journal, then the records file, wherever each
    // stands now, makes that durable and releases the lock. Call it only once whatever they
    // hold is kept elsewhere.
    bool remove();
    // Renames the journal and the records file to the first free aside name and releases the
    // lock; the records file's new path, empty when it could not be renamed.
    QString setAside();
    void release();
    void close() { release(); }

    // Bytes written to journals by this process.
    static quint64 journalBytesWritten();

private:
    // Device and inode of a held file.
    struct Identity {
        bool known = false;
        quint64 device = 0;
        quint64 inode = 0;
    };

    int handle = -1;
    int folderHandle = -1;
    int journalHandle = -1;
    Identity recordsIdentity;
    Identity journalIdentity;
    QString folderPath;
    QString filePath;
    // The encoded names, looked at for every record.
    QByteArray encodedPath;
    QByteArray encodedJournal;
};
