/*
 * Keeps the device list in memory and reconciles it with devices.json, which other instances may
 * save meanwhile. Each change here edits list and its parallel origin, while base stays the file
 * as last read or written, so base to list is exactly what this instance changed. save() takes the
 * lock, rereads the file through readForSave(), puts that difference onto it in mergedOnto(),
 * writes the result whole and settles list, base and origin onto it. reload() merges the same way
 * without writing, and keepUnreadableFile() copies an unreadable file aside before anything may
 * replace it.
 */
#include "devicedatabase.h"

#include "core/folderfiles.h"
#include "core/logging.h"
#include "core/wholefile.h"
#include "keptcopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPair>
#include <QVector>

namespace {

const char* const FileName = "devices.json";
const char* const FolderName = "devices";
const char* const LockName = "devices.json.lock";
// Another instance holds the lock only while it reads and replaces the file.
constexpr int LockWaitMs = 10000;

// Each record's serial as stored, and how many records before it have the same.
QList<QPair<QByteArray, int>> keysOf(const QList<DeviceRecord>& records)
{
    QList<QPair<QByteArray, int>> keys;
    QHash<QByteArray, int> seen;
    for (const DeviceRecord& record : records) {
        const QByteArray serial = record.storedSerial();
        // seen[serial] starts at 0 for a new serial; example: serials A, B, A give (A,0), (B,0),
        // (A,1), so records of one serial are told apart by their order among themselves only.
        keys.append(qMakePair(serial, seen[serial]++));
    }
    return keys;
}

} // namespace

DeviceDatabase* DeviceDatabase::self = nullptr;

DeviceDatabase::DeviceDatabase(QObject* parent) : QObject(parent) {}

DeviceDatabase::~DeviceDatabase()
{
    // Only the registry made by instance() clears the pointer; deleting any other DeviceDatabase
    // leaves it alone.
    if (self == this)
        self = nullptr;
}

DeviceDatabase* DeviceDatabase::instance()
{
    if (!self) {
        self = new DeviceDatabase;
        qAddPostRoutine([] {
            delete self;
            self = nullptr;
        });
    }
    return self;
}

QString DeviceDatabase::errorText(int code)
{
    switch (code) {
    case FolderError:
        return QStringLiteral("Ошибка при открытии базы данных");
    case NotOpen:
        return QStringLiteral("База данных не открыта");
    case FileOpenError:
        return QStringLiteral("Ошибка открытия файла");
    case FormatError:
        return QStringLiteral("Ошибка формата файла");
    case WriteError:
        return QStringLiteral("Ошибка записи файла");
    case NotFound:
        return QStringLiteral("Запись не найдена");
    case NotUnique:
        return QStringLiteral("Запись не уникальна");
    default:
        return QString();
    }
}

bool DeviceDatabase::fail(int code)
{
    lastError = code;
    return false;
}

QString DeviceDatabase::filePath() const
{
    return registryFolder.isEmpty() ? QString() : QDir(registryFolder).filePath(QLatin1String(FileName));
}

QString DeviceDatabase::lockPath() const
{
    return registryFolder.isEmpty() ? QString() : QDir(registryFolder).filePath(QLatin1String(LockName));
}

bool DeviceDatabase::open(const QString& dataFolder)
{
    VLOG_FUNC();
    lastError = NoError;
    const QString path = QDir(dataFolder).filePath(QLatin1String(FolderName));
    QDir().mkpath(path);
    if (!QFileInfo(path).isDir())
        return fail(FolderError);
    registryFolder = path;
    // The registry and the files beside it are saved whole: a program that went away while
    // it saved one left its hidden temporary file, which nobody holds any more.
    removeUnheldFiles(path, WholeFile::temporaryNames(QStringLiteral("[^/]+\\.json")));
    // settle() runs even when load() fails, so base and origin always match list; a failed load
    // appends nothing to list.
    const bool loaded = load(list);
    settle(list);
    return loaded;
}

int DeviceDatabase::readRecords(QList<DeviceRecord>* records, bool* missing, QByteArray* text) const
{
    QFile file(filePath());
    *missing = !file.exists();
    if (*missing)
        return NoError;
    if (!file.open(QIODevice::ReadOnly))
        return FileOpenError;
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got even after a device error, so the error state, not the
    // byte count, decides whether the file was read whole.
    const bool readWhole = file.error() == QFileDevice::NoError;
    file.close();
    if (!readWhole)
        return FileOpenError;
    Json json;
    // Only a parse failure or a top-level value that is no array is a FormatError; an element that
    // is no object still appends a record, left empty by fromJson().
    if (!velmora::parseJson(bytes, json) || !json.is_array()) {
        if (text)
            *text = bytes;
        return FormatError;
    }
    for (const Json& element : json) {
        DeviceRecord record;
        record.fromJson(element);
        records->append(record);
    }
    return NoError;
}

bool DeviceDatabase::load(QList<DeviceRecord>& out)
{
    VLOG_FUNC();
    lastError = NoError;
    if (registryFolder.isEmpty())
        return fail(NotOpen);
    QList<DeviceRecord> read;
    bool missing = false;
    const int code = readRecords(&read, &missing);
    if (code != NoError) {
        // Any read or parse error copies the file aside first; read reaches out only after the
        // whole file parsed, so on failure out is unchanged.
        keepUnreadableFile();
        return fail(code);
    }
    out.append(read);
    return true;
}

bool DeviceDatabase::reload()
{
    VLOG_FUNC();
    lastError = NoError;
    if (registryFolder.isEmpty())
        return fail(NotOpen);
    QList<DeviceRecord> found;
    bool missing = false;
    const int code = readRecords(&found, &missing);
    // Tested before code because a missing file reports NoError; reload() then leaves list, base
    // and origin untouched.
    if (missing)
        return true;
    if (code != NoError)
        return fail(code);
    QList<int> origins;
    // origins gives each merged record's position in found, and found becomes base, so changes not
    // yet saved here (records added with -1, records removed, fields changed) still differ from
    // base and reach the file at the next save.
    list = mergedOnto(found, &origins);
    base = found;
    origin = origins;
    return true;
}

void DeviceDatabase::keepUnreadableFile()
{
    // The next save would replace the file: keep what it holds under a name of its own.
    const QString path = filePath();
    // When no copy can be made, writeRefused stops every later save() and writeFile() for the rest
    // of the session.
    const QString copy = keepUnreadableCopy(path);
    if (!copy.isEmpty()) {
        keptCopy = copy;
        VLOG_WARNING(QStringLiteral("unreadable registry kept as %1").arg(copy));
        return;
    }
    VLOG_ERROR(QStringLiteral("unreadable registry %1 could not be kept; it will not be written").arg(path));
    writeRefused = true;
}

bool DeviceDatabase::save()
{
    VLOG_FUNC();
    lastError = NoError;
    if (registryFolder.isEmpty())
        return fail(NotOpen);
    if (writeRefused)
        return fail(WriteError);
    // Held from the read in readForSave() until writeRecords() has replaced the file, so no other
    // instance taking the same lock can save in between; waiting past LockWaitMs fails with
    // FileOpenError.
    const AdvisoryLock lock(lockPath(), LockWaitMs);
    if (!lock.isHeld())
        return fail(FileOpenError);
    QList<DeviceRecord> found;
    if (!readForSave(&found))
        return false;
    QList<int> origins;
    const QList<DeviceRecord> merged = mergedOnto(found, &origins);
    if (!writeRecords(merged))
        return false;
    // list, base and origin change only after a full write; any earlier failure leaves them as
    // they were.
    settle(merged);
    return true;
}

bool DeviceDatabase::readForSave(QList<DeviceRecord>* found)
{
    QByteArray text;
    bool missing = false;
    const int code = readRecords(found, &missing, &text);
    // Removed by hand, or never written: what this instance knows is written whole.
    if (missing) {
        *found = base;
        return true;
    }
    if (code == NoError)
        return true;
    if (code == FileOpenError) {
        // Replacing a file nobody can read would lose whatever it holds.
        VLOG_ERROR(QStringLiteral("%1 cannot be read; it is not written").arg(filePath()));
        return fail(FileOpenError);
    }
    // No registry any more: kept aside unless it is the very file already kept, and replaced
    // by what this instance knows.
    QFile kept(keptCopy);
    // A broken file whose bytes equal the copy already kept is not copied again, so repeated saves
    // do not pile up .bad1, .bad2 and so on.
    if (keptCopy.isEmpty() || !kept.open(QIODevice::ReadOnly) || kept.readAll() != text)
        keepUnreadableFile();
    if (writeRefused)
        return fail(WriteError);
    *found = base;
    return true;
}

QList<DeviceRecord> DeviceDatabase::mergedOnto(const QList<DeviceRecord>& found, QList<int>* origins) const
{
    QHash<QPair<QByteArray, int>, int> foundAt;
    const QList<QPair<QByteArray, int>> foundKeys = keysOf(found);
    for (int k = 0; k < foundKeys.size(); ++k)
        foundAt.insert(foundKeys.at(k), k);
    // Which record of base each found one is, and where each record of base stands in list.
    QVector<int> baseOf(found.size(), -1);
    const QList<QPair<QByteArray, int>> baseKeys = keysOf(base);
    for (int i = 0; i < baseKeys.size(); ++i) {
        const auto k = foundAt.constFind(baseKeys.at(i));
        if (k != foundAt.constEnd())
            baseOf[*k] = i;
    }
    // keptAt[i] is the position in list of base record i, or -1 when this instance removed it;
    // origin values outside base are skipped.
    QVector<int> keptAt(base.size(), -1);
    for (int j = 0; j < list.size(); ++j)
        if (origin.at(j) >= 0 && origin.at(j) < base.size())
            keptAt[origin.at(j)] = j;

    QList<DeviceRecord> out;
    origins->clear();
    // Example: base A, B; list A' with origin 0 (B removed here, A changed); found A, B, C. baseOf
    // is 0, 1, -1 and keptAt 0, -1, so out is merged(A, A', A) and then C as found, with origins 0
    // and 2, and B is dropped.
    for (int k = 0; k < found.size(); ++k) {
        const int i = baseOf.at(k);
        if (i >= 0 && keptAt.at(i) < 0)
            continue; // removed here
        out.append(i < 0 ? found.at(k) : DeviceRecord::merged(base.at(i), list.at(keptAt.at(i)), found.at(k)));
        origins->append(k);
    }
    // A record of base that the file no longer holds was removed by another instance, and
    // stays removed. Records added here are appended; one that another instance added too
    // takes what was given here.
    for (int j = 0; j < list.size(); ++j) {
        if (origin.at(j) >= 0)
            continue;
        const DeviceRecord& added = list.at(j);
        int same = -1;
        // Only records the file gained since base (baseOf < 0) can match; a match is merged with
        // an empty base, so each field of added that differs from a default record wins.
        for (int m = 0; m < out.size() && same < 0; ++m)
            if (origins->at(m) >= 0 && baseOf.at(origins->at(m)) < 0
                && out.at(m).storedSerial() == added.storedSerial())
                same = m;
        if (same >= 0) {
            out[same] = DeviceRecord::merged(DeviceRecord(), added, out.at(same));
        } else {
            out.append(added);
            origins->append(-1);
        }
    }
    return out;
}

void DeviceDatabase::settle(const QList<DeviceRecord>& records)
{
    // origin becomes 0, 1, 2 and so on, so nothing counts as changed until list is edited again.
    list = records;
    base = records;
    origin.clear();
    for (int i = 0; i < records.size(); ++i)
        origin.append(i);
}

QByteArray DeviceDatabase::serialize(const QList<DeviceRecord>& records)
{
    Json array = Json::array();
    for (const DeviceRecord& record : records)
        array.push_back(record.toJson());
    // Texts that are not UTF-8 are replaced rather than failing the whole file.
    const std::string text = array.dump(1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), int(text.size()));
}

bool DeviceDatabase::writeFile(const QList<DeviceRecord>& records)
{
    VLOG_FUNC();
    lastError = NoError;
    if (registryFolder.isEmpty())
        return fail(NotOpen);
    if (writeRefused)
        return fail(WriteError);
    const AdvisoryLock lock(lockPath(), LockWaitMs);
    if (!lock.isHeld())
        return fail(FileOpenError);
    // Writes the list as given, without merging what other instances saved, and leaves list, base
    // and origin here unchanged.
    return writeRecords(records);
}

bool DeviceDatabase::writeRecords(const QList<DeviceRecord>& records)
{
    const QByteArray bytes = serialize(records);
    // Written beside the file and renamed over it: a failed write leaves the old file whole.
    WholeFile file(filePath());
    if (!file.open()) {
        VLOG_ERROR(file.errorString());
        return fail(FileOpenError);
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        VLOG_ERROR(file.errorString());
        return fail(WriteError);
    }
    return true;
}

bool DeviceDatabase::add(const DeviceRecord& record)
{
    VLOG_FUNC();
    lastError = NoError;
    // Compares whole serial bytes against list only, not the file; a record another instance added
    // with the same serial is merged with this one inside save().
    if (indexOfSerial(record.serial) >= 0)
        return fail(NotUnique);
    list.append(record);
    // -1 marks the record as added here, so mergedOnto() appends it; origin must stay parallel to
    // list.
    origin.append(-1);
    if (!save()) {
        list.removeLast();
        origin.removeLast();
        return false;
    }
    return true;
}

bool DeviceDatabase::update(const DeviceRecord& record)
{
    lastError = NoError;
    const int i = indexOfSerial(record.serial);
    if (i < 0)
        return fail(NotFound);
    // origin is untouched, so the next save compares this record with its base copy and writes
    // only the fields that differ.
    list[i] = record;
    return true;
}

bool DeviceDatabase::remove(const QByteArray& serial)
{
    lastError = NoError;
    const int i = indexOfSerial(serial);
    if (i < 0)
        return fail(NotFound);
    // The base copy stays; with no origin pointing at it, mergedOnto() drops it from the file at
    // the next save.
    list.removeAt(i);
    origin.removeAt(i);
    return true;
}

int DeviceDatabase::indexOfSerial(const QByteArray& serial) const
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).serial == serial)
            return i;
    return -1;
}

int DeviceDatabase::indexOfAddress(const QByteArray& address) const
{
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).ipAddress == address)
            return i;
    return -1;
}
