#pragma once

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>

// A file written whole or not at all.
//
// Replace: a regular file, or a name where nothing stands yet, is written into a temporary
// file in the same folder, which commit() renames over the target; on any failure, cancel()
// or destruction without commit() the target keeps what it had and the temporary file is
// removed. A symbolic link is followed, so the file it points to is replaced and the link
// stays. Anything else standing at the name (a device node, a FIFO, a link to one) is
// opened and written through directly and never replaced: the caller asked for that object.
//
// CreateNew: the file must not exist yet; it is written into a temporary file as above and
// appears under its name at commit() only if nothing has taken the name meanwhile. An
// existing file is never replaced, whatever it is.
//
// The temporary file is held (folderfiles.h) from its creation until it has its name or is
// removed: a hidden file of this naming that nobody holds was left by a writer that went
// away (a kill, a crash, a power cut) and may be removed.
//
// A name with characters the locale's file-name encoding cannot carry (bytes it could not
// decode come in as U+FFFD) is refused: it would be written under another name.
class WholeFile
{
public:
    enum Mode { Replace, CreateNew };

    explicit WholeFile(const QString& path, Mode mode = Replace);
    ~WholeFile();
    WholeFile(const WholeFile&) = delete;
    WholeFile& operator=(const WholeFile&) = delete;

    // Opens the temporary file (or the object written through). False with errorString().
    bool open();
    // Appends bytes; -1 with errorString() when not open or the write failed. A failed
    // write makes commit() fail.
    qint64 write(const QByteArray& data);
    // The open file for writers such as QTextStream; null before open().
    QIODevice* device();
    // Flushes, syncs and moves the file into place, then syncs the folder, so that the new
    // name outlasts a power cut too. False with errorString() when anything on the way
    // failed; the target is then as it was before open() (a write-through object may have
    // received part of the bytes), except when only the folder could not be synced: the new
    // file then stands under its name, but may not outlast a power cut.
    bool commit();
    // Drops what was written; the target stays as it was.
    void cancel();
    QString errorString() const { return error; }

    // True when the target is written through rather than replaced (known after open()).
    bool writesThrough() const { return direct; }

    // Off: commit() syncs neither the file nor its folder. Every reader still sees the old
    // file or the whole new one, but a power cut may lose the new one: for side files nothing
    // depends on. On by default.
    void setDurable(bool on) { durable = on; }

    // The hidden temporary names this writer gives the files whose names match names (a
    // regular expression of whole names, without anchors): exactly those, so that whoever
    // removes what a writer left asks here and never takes a user's file for it. A name longer
    // than 200 characters is cut in its temporary name, which then does not match.
    static QRegularExpression temporaryNames(const QString& names);

private:
    void fail(int errorNumber);
    void closeFile();
    bool placeNew();

    QString path;
    Mode mode;
    QByteArray target;    // the encoded name of the file that commit() puts in place
    QByteArray temporary; // the encoded name of the temporary file; empty when writing through
    QFile file;
    int fd = -1;
    bool direct = false;
    bool durable = true;
    bool failed = false;
    QString error;
};

// Writes data whole or not at all in the Replace mode; false with the error text.
bool writeWholeFile(const QString& path, const QByteArray& data, QString* errorText = nullptr);

// Gives a finished file its name in the same file system, as CreateNew does: whatever
// already stands at the name (a file, a link, a dangling link) is never replaced, and the
// rename fails instead. False with the error text.
bool renameWithoutReplacing(const QString& from, const QString& to, QString* errorText = nullptr);
