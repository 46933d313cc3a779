#pragma once

#include "devicerecord.h"

#include <QList>
#include <QObject>
#include <QString>

// The import tool's registry of cash registers, kept whole in "devices.json" in the
// "devices" folder of the data folder. One process-wide object (instance()); every change
// reaches the file through add() or save(), and nothing is saved at exit.
//
// Other instances of the program may save the same file meanwhile. The registry keeps the
// list as it last read or wrote the file beside the list it works on; a save reads the file
// again under the lock beside it ("devices.json.lock") and puts onto what it finds only what
// this instance changed since: records added here are appended, records removed here are
// removed, fields changed here are changed, and every other record and field stays as found.
// Records are known by their serial (and, among records of one serial, by their order).
class DeviceDatabase : public QObject
{
    Q_OBJECT

public:
    enum Error {
        NoError = 0,
        FolderError = 1,   // the registry folder cannot be created
        NotOpen = 2,       // no registry folder set
        FileOpenError = 3, // "devices.json" cannot be opened
        FormatError = 4,   // the file's text is not a JSON array
        WriteError = 5,    // the file could not be written whole
        NotFound = 6,      // no record has the serial
        NotUnique = 7,     // a record with the serial exists
    };

    explicit DeviceDatabase(QObject* parent = nullptr);
    ~DeviceDatabase() override;

    // The process-wide registry, made on first use and deleted with the application object.
    static DeviceDatabase* instance();

    // Creates dataFolder/"devices" when missing, makes it the registry folder, removes the
    // temporary files of saves that never ended there (nobody holds them) and loads the file
    // into devices().
    bool open(const QString& dataFolder);
    // Appends the file's records to list; a missing file adds nothing and is no error. A
    // file that cannot be read or parsed leaves list as it was and is first copied aside
    // (keptCopyPath()), so that no later save can destroy what it holds.
    bool load(QList<DeviceRecord>& list);
    // Writes what this instance changed into the file as it stands now (above), whole or not
    // at all; the list then holds what was written. A file that cannot be read is not
    // written; one that is no registry is copied aside first, as load() does, and replaced by
    // the list. A save that fails changes nothing here.
    bool save();
    // Reads the file again and takes what other instances saved since this one last read or
    // wrote it; changes made here and not yet saved stay. A missing file changes nothing; a
    // file that cannot be read or parsed changes nothing and gives load()'s error. Writes
    // nothing.
    bool reload();
    // Replaces the file with list, whole or not at all, under the lock.
    bool writeFile(const QList<DeviceRecord>& list);
    // Appends a record with a new serial and saves. When the save fails the record is taken
    // out again and false comes back with the save's error.
    bool add(const DeviceRecord& record);
    // Replaces the first record with the same serial; does not save.
    bool update(const DeviceRecord& record);
    // Removes the first record with the serial; does not save.
    bool remove(const QByteArray& serial);

    int indexOfSerial(const QByteArray& serial) const;
    int indexOfAddress(const QByteArray& address) const;

    int error() const { return lastError; }
    QString errorString() const { return errorText(lastError); }
    static QString errorText(int code);

    const QList<DeviceRecord>& devices() const { return list; }
    // The registry folder; empty until open() succeeded.
    QString folder() const { return registryFolder; }
    QString filePath() const;
    // The lock file every save holds from reading the file to replacing it.
    QString lockPath() const;
    // Where an unreadable "devices.json" was copied to; empty when none was. When it could
    // not be copied, writing the file is refused for the rest of the session.
    QString keptCopyPath() const { return keptCopy; }

    // The file's bytes for a list: a pretty-printed JSON array, indent one blank, keys in
    // ascending order, no line end after the closing bracket.
    static QByteArray serialize(const QList<DeviceRecord>& list);

private:
    bool fail(int code);
    void keepUnreadableFile();
    // The file's records: NoError, also for a missing file (*missing); FileOpenError when it
    // cannot be read; FormatError when it is no JSON array, its bytes in *text.
    int readRecords(QList<DeviceRecord>* records, bool* missing, QByteArray* text = nullptr) const;
    // The file's records for a save to merge onto; false with the error when it must not be
    // written.
    bool readForSave(QList<DeviceRecord>* found);
    // What this instance changed (base to list) put onto found; origins gets, for each record,
    // its position in found, -1 for one only this instance has.
    QList<DeviceRecord> mergedOnto(const QList<DeviceRecord>& found, QList<int>* origins) const;
    bool writeRecords(const QList<DeviceRecord>& records);
    // The list becomes what the file holds.
    void settle(const QList<DeviceRecord>& records);

    int lastError = NoError;
    QString registryFolder;
    QList<DeviceRecord> list;
    // The list as this instance last read or wrote the file, and where each record of list
    // stands in it (-1: added here).
    QList<DeviceRecord> base;
    QList<int> origin;
    QString keptCopy;
    bool writeRefused = false;

    static DeviceDatabase* self;
};
