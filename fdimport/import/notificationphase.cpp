#include "notificationphase.h"

#include "archive/notificationarchive.h"
#include "archive/notificationrecord.h"
#include "core/appidentity.h"
#include "core/folderfiles.h"
#include "core/json.h"
#include "core/logging.h"
#include "core/wholefile.h"
#include "registry/devicedatabase.h"
#include "registry/keptcopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <limits>

namespace {

// ---- where pending phases live ----

// A phase that began and has not yet become its archive.
struct Place {
    QByteArray serial;
    QByteArray fdNumber;
    QString folder;
};

QString placesPath()
{
    const QString registry = DeviceDatabase::instance()->folder();
    return registry.isEmpty() ? QString() : QDir(registry).filePath(QStringLiteral("pending_notifications.json"));
}

// The places the file names; *damaged when it holds anything else (it cannot be read, is not
// a JSON array, or has an element the program never writes), whose places are read all the
// same.
QList<Place> readPlaces(const QString& path, bool* damaged)
{
    QList<Place> places;
    *damaged = false;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return places;
    QFile f(path);
    Json json;
    if (!info.isFile() || !f.open(QIODevice::ReadOnly) || !velmora::parseJson(f.readAll(), json)
        || f.error() != QFileDevice::NoError || !json.is_array()) {
        *damaged = true;
        return places;
    }
    for (const Json& element : json) {
        Place place;
        const auto folder = element.is_object() ? element.find("folder") : element.end();
        if (!element.is_object() || !velmora::latin1Bytes(element, "serial", &place.serial)
            || !velmora::latin1Bytes(element, "fdnumber", &place.fdNumber) || folder == element.end()
            || !folder->is_string()) {
            *damaged = true;
            continue;
        }
        place.folder = QString::fromStdString(folder->get<std::string>());
        places.append(place);
    }
    return places;
}

bool writePlaces(const QString& path, const QList<Place>& places)
{
    Json array = Json::array();
    for (const Place& place : places) {
        Json element = Json::object();
        element["serial"] = velmora::latin1Text(place.serial);
        element["fdnumber"] = velmora::latin1Text(place.fdNumber);
        element["folder"] = place.folder.toStdString();
        array.push_back(element);
    }
    QString error;
    if (writeWholeFile(path, velmora::dumpJsonBytes(array), &error))
        return true;
    VLOG_ERROR(QStringLiteral("%1: %2").arg(path, error));
    return false;
}

// The list of places is read, changed and replaced under the lock beside it, so that two
// instances do not lose each other's places. A lock that cannot be had within its wait is
// logged by the lock; the list is still kept, as well as can be done without it.
QString placesLockPath(const QString& path)
{
    return path + QStringLiteral(".lock");
}

// The places, read while the list is held. A damaged list is kept aside first, as a damaged
// registry is, and rebuilt from the places it still names, with a line saying so: no write
// destroys what it held. False when it could not be kept aside; then it must not be written.
bool loadPlaces(const QString& path, QList<Place>* places, QStringList* lines)
{
    bool damaged = false;
    *places = readPlaces(path, &damaged);
    if (!damaged)
        return true;
    const QString copy = keepUnreadableCopy(path);
    if (copy.isEmpty()) {
        VLOG_ERROR(QStringLiteral("damaged %1 could not be kept; it will not be written").arg(path));
        return false;
    }
    VLOG_WARNING(QStringLiteral("damaged %1 kept as %2").arg(path, copy));
    lines->append(QStringLiteral("Файл %1 поврежден. Файл сохранен как %2").arg(path, copy));
    writePlaces(path, *places);
    return true;
}

bool samePlace(const QString& folder, const QByteArray& fdNumber, const Place& place)
{
    return QDir::cleanPath(QDir(folder).absolutePath()) == QDir::cleanPath(QDir(place.folder).absolutePath())
           && archiveNamePart(fdNumber) == archiveNamePart(place.fdNumber);
}

void remember(const QByteArray& serial, const QByteArray& fdNumber, const QString& folder, QStringList* lines)
{
    const QString path = placesPath();
    if (path.isEmpty())
        return;
    const AdvisoryLock hold(placesLockPath(path));
    QList<Place> places;
    if (!loadPlaces(path, &places, lines))
        return;
    for (const Place& place : qAsConst(places))
        if (samePlace(folder, fdNumber, place) && place.serial == serial)
            return;
    places.append(Place{serial, fdNumber, QDir(folder).absolutePath()});
    writePlaces(path, places);
}

void forget(const QByteArray& fdNumber, const QString& folder, QStringList* lines)
{
    const QString path = placesPath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    const AdvisoryLock hold(placesLockPath(path));
    QList<Place> places;
    if (!loadPlaces(path, &places, lines))
        return;
    const int before = places.size();
    places.erase(std::remove_if(places.begin(), places.end(),
                                [&](const Place& place) { return samePlace(folder, fdNumber, place); }),
                 places.end());
    if (places.size() != before)
        writePlaces(path, places);
}

// The places of the device, or of its drive when that is known.
QList<Place> placesOf(const QByteArray& serial, const QByteArray& fdNumber, QStringList* lines)
{
    QList<Place> found;
    const QString path = placesPath();
    if (path.isEmpty())
        return found;
    QList<Place> places;
    {
        const AdvisoryLock hold(placesLockPath(path));
        loadPlaces(path, &places, lines);
    }
    for (const Place& place : qAsConst(places))
        if (place.serial == serial
            || (!fdNumber.isEmpty() && archiveNamePart(place.fdNumber) == archiveNamePart(fdNumber)))
            found.append(place);
    return found;
}

// ---- what a pending phase comes to ----

QString busyMessage(const QString& path)
{
    return QStringLiteral("Файл %1 занят другим экземпляром программы").arg(path);
}

// What the log says of confirmed records kept in their file because their archive could not
// be placed at archivePath: the next import is promised only where it will archive them.
QString keptAdvice(const QString& recordsPath, const QString& archivePath)
{
    const QFileInfo existing(archivePath);
    if (existing.exists() || existing.isSymLink())
        return QStringLiteral("Подтвержденные уведомления сохранены в файле %1. Имя архива занято файлом %2: "
                              "переместите его из папки, и уведомления будут записаны в архив при следующем импорте")
            .arg(recordsPath, archivePath);
    return QStringLiteral("Подтвержденные уведомления сохранены в файле %1; следующий импорт в эту папку снова "
                          "попытается записать их в архив")
        .arg(recordsPath);
}

// Nobody else writes the drive's hidden files in the folder while its records file is locked
// here, and a writer at work holds its file: any there that nobody holds are left by a
// program that went away.
void removeHiddenLeftovers(const QString& folder, const QByteArray& fdNumber)
{
    removeUnheldFiles(folder, NotificationTempFile::hiddenLeftovers(fdNumber));
}

// The records file of the drive in folder, locked; false with *message when another instance
// holds it or it cannot be had (unavailable, "%1" the file).
bool lockPhaseFile(NotificationTempFile& file, const QString& folder, const QByteArray& fdNumber,
                   const QString& unavailable, QString* message)
{
    switch (file.lock(folder, fdNumber)) {
    case NotificationTempFile::Locked:
        return true;
    case NotificationTempFile::Busy:
        *message = busyMessage(file.path());
        return false;
    case NotificationTempFile::Unavailable:
        break;
    }
    *message = unavailable.arg(file.path());
    return false;
}

// A file set aside before that holds exactly the tail: an earlier recovery that went away.
QString asideHolding(const QString& recordsPath, const QByteArray& tail)
{
    const QString stem = recordsPath.left(recordsPath.size() - QStringLiteral("._crpt").size());
    for (int n = 1; n < 1000; ++n) {
        const QString aside = QStringLiteral("%1.%2._crpt").arg(stem).arg(n);
        const QFileInfo info(aside);
        if (!info.isFile() || info.isSymLink() || info.size() != tail.size())
            continue;
        QFile f(aside);
        if (f.open(QIODevice::ReadOnly) && f.readAll() == tail)
            return aside;
    }
    return QString();
}

// Decides what the records and the journal of a locked phase file come to, and releases it.
NotificationPhase::Recovery settle(NotificationTempFile& file, const QByteArray& fdNumber)
{
    using Recovery = NotificationPhase::Recovery;
    Recovery out;
    const QString path = file.path();
    const QString folder = file.folder();
    // The file stays where it is, for the reason given.
    const auto keep = [&](const QString& message) {
        file.release();
        out.status = Recovery::Kept;
        out.message = message;
        return out;
    };
    removeHiddenLeftovers(folder, fdNumber);
    QByteArray records;
    if (!file.readRecords(&records))
        return keep(QStringLiteral("Ошибка открытия файла %1").arg(path));
    if (records.isEmpty()) {
        // A journal alone: its first record never reached the file, so nothing was confirmed.
        file.remove();
        return out;
    }

    NotificationTempFile::Journal journal;
    const bool numbered = NotificationTempFile::readJournal(file.journalPath(), &journal)
                          && archiveNamePart(journal.fdNumber) == archiveNamePart(fdNumber);
    // The records that become the archive: each whole, its CRC matching, named by the journal
    // with that CRC (a journal of numbers only names no CRCs), and not marked as not confirmed.
    int usable = 0;
    int used = 0;
    if (numbered) {
        const int limit =
            journal.withdrawnFrom >= 0 ? qMin(journal.numbers.size(), journal.withdrawnFrom) : journal.numbers.size();
        while (usable < limit) {
            const NotificationRecord record = NotificationRecord::at(records, used);
            if (!record.crcMatches() || (!journal.numbersOnly && record.storedCrc() != journal.crcs.value(usable)))
                break;
            used += record.length();
            ++usable;
        }
    }
    // What follows them was refused by the device, which hands it out again: it is dropped.
    const bool refusedTail = numbered && journal.withdrawnFrom >= 0 && usable == journal.withdrawnFrom;

    if (usable == 0) {
        if (refusedTail) {
            file.remove();
            return out;
        }
        if (!numbered && NotificationRecord::at(records, 0).crcMatches()) {
            // Sound records whose numbers are lost: no archive can be made, and they are not
            // set aside without one. Nothing of the drive is imported into the folder while
            // they are there: the user has to move them away.
            return keep(QStringLiteral("Номера уведомлений файла %1 неизвестны, архив не сформирован.\n"
                                       "Уведомления этого файла не попадут ни в один архив. Чтобы продолжить "
                                       "импорт уведомлений в эту папку, переместите файл из нее")
                            .arg(path));
        }
        const QString aside = file.setAside();
        if (aside.isEmpty())
            return keep(QStringLiteral("Ошибка записи файла %1").arg(path));
        out.status = Recovery::SetAside;
        out.lines << QStringLiteral("Файл %1 поврежден, архив не сформирован. Файл сохранен как %2").arg(path, aside);
        return out;
    }

    NotificationArchive::Info info;
    info.regNumber = journal.regNumber;
    info.fdNumber = journal.fdNumber;
    info.kktFfdVersion = journal.kktFfdVersion;
    info.confirmedNumbers = journal.numbers.mid(0, usable);
    QByteArray bytes;
    if (!NotificationArchive::build(info, records.left(used), &bytes))
        return keep(QStringLiteral("Ошибка формата файла %1").arg(path));
    ArchiveResult archive;
    archive.path = QDir(folder).absoluteFilePath(
        NotificationArchive::fileName(journal.fdNumber, info.confirmedNumbers.first(), info.confirmedNumbers.last()));
    placeArchiveFile(bytes, archive);
    if (archive.status != ArchiveResult::Written) {
        out.lines << keptAdvice(path, archive.path);
        return keep(archive.message);
    }
    out.archivePath = archive.path;

    const QByteArray tail = records.mid(used);
    if (!tail.isEmpty() && !refusedTail) {
        QString tailPath = asideHolding(path, tail);
        if (tailPath.isEmpty()) {
            tailPath = NotificationTempFile::freeAsidePath(path);
            WholeFile aside(tailPath, WholeFile::CreateNew);
            if (tailPath.isEmpty() || !aside.open() || aside.write(tail) < 0 || !aside.commit())
                return keep(QStringLiteral("Ошибка создания файла %1").arg(tailPath.isEmpty() ? path : tailPath));
        }
        out.lines << QStringLiteral("Поврежденный остаток файла %1 (%2 байт) сохранен как %3")
                         .arg(path)
                         .arg(tail.size())
                         .arg(tailPath);
    }
    if (!file.remove())
        VLOG_WARNING(QStringLiteral("%1 could not be removed after its archive").arg(path));
    out.status = Recovery::Archived;
    return out;
}

} // namespace

NotificationPhase::Recovery NotificationPhase::recover(const QString& folder, const QByteArray& fdNumber)
{
    Recovery out;
    if (!QFileInfo(folder).isDir()) {
        out.status = Recovery::Unreachable;
        return out;
    }
    if (!NotificationTempFile::anythingIn(folder, fdNumber))
        return out;
    NotificationTempFile file;
    if (!lockPhaseFile(file, folder, fdNumber, QStringLiteral("Ошибка открытия файла %1"), &out.message)) {
        out.status = Recovery::Kept;
        return out;
    }
    const QString path = file.path();
    const bool leftover = file.size() > 0;
    const Recovery settled = settle(file, fdNumber);
    out = settled;
    out.lines.clear();
    if (leftover)
        out.lines << QStringLiteral("Найден файл незавершенного импорта %1").arg(path);
    if (settled.status == Recovery::Archived)
        out.lines << QStringLiteral("Сформирован файл %1").arg(settled.archivePath);
    out.lines += settled.lines;
    return out;
}

bool NotificationPhase::recoverPending(const QByteArray& serial, const QByteArray& fdNumber, const QString& folder,
                                       QStringList* lines, QString* message)
{
    QList<Place> places = placesOf(serial, fdNumber, lines);
    if (!fdNumber.isEmpty())
        places.append(Place{serial, fdNumber, folder});
    QList<Place> seen;
    bool free = true;
    for (const Place& place : qAsConst(places)) {
        const bool again = std::any_of(seen.cbegin(), seen.cend(),
                                       [&](const Place& s) { return samePlace(place.folder, place.fdNumber, s); });
        if (again)
            continue;
        seen.append(place);
        const Recovery found = recover(place.folder, place.fdNumber);
        *lines += found.lines;
        switch (found.status) {
        case Recovery::Nothing:
        case Recovery::Archived:
        case Recovery::SetAside:
            forget(place.fdNumber, place.folder, lines);
            break;
        case Recovery::Unreachable:
            // Remembered until the folder is there again.
            break;
        case Recovery::Kept:
            if (QDir::cleanPath(QDir(place.folder).absolutePath()) == QDir::cleanPath(QDir(folder).absolutePath())) {
                free = false;
                *message = found.message;
            } else {
                *lines << found.message;
            }
            break;
        }
    }
    return free;
}

NotificationPhase::~NotificationPhase()
{
    if (!file.isLocked() || offsets.isEmpty() || file.inPlace())
        return;
    // Nobody is left to show them: the program's log keeps them.
    QStringList lines;
    const ArchiveResult result = close(&lines);
    for (const QString& line : qAsConst(lines))
        VLOG_WARNING(line);
    if (result.status == ArchiveResult::Written)
        VLOG_WARNING(QStringLiteral("Сформирован файл %1").arg(result.path));
    else
        VLOG_ERROR(result.message);
}

bool NotificationPhase::begin(const QByteArray& serial, const QString& folder,
                              const NotificationTempFile::Journal& journal, QStringList* lines, QString* message)
{
    fdNumber = journal.fdNumber;
    confirming = journal;
    held.clear();
    offsets.clear();
    reported = false;
    if (!recoverPending(serial, fdNumber, folder, lines, message))
        return false;
    if (!lockPhaseFile(file, folder, fdNumber, QStringLiteral("Ошибка создания файла %1"), message))
        return false;
    if (file.size() != 0) {
        // Another instance began a phase here since the look above.
        file.release();
        *message = busyMessage(file.path());
        return false;
    }
    removeHiddenLeftovers(file.folder(), fdNumber);
    if (!file.writeJournal(journal)) {
        *message = QStringLiteral("Ошибка создания файла %1").arg(file.journalPath());
        file.remove();
        return false;
    }
    remember(serial, fdNumber, file.folder(), lines);
    return true;
}

bool NotificationPhase::inPlace(QStringList* lines)
{
    if (file.inPlace())
        return true;
    report(lines);
    return false;
}

void NotificationPhase::report(QStringList* lines)
{
    if (reported)
        return;
    reported = true;
    using Whereabouts = NotificationTempFile::Whereabouts;
    const Whereabouts folder = file.folderWhereabouts();
    if (folder.state == Whereabouts::Moved) {
        *lines << QStringLiteral("Папка %1 перемещена в %2").arg(file.folder(), folder.path);
        return;
    }
    if (folder.state == Whereabouts::Gone) {
        *lines << QStringLiteral("Папка %1 удалена").arg(file.folder());
        return;
    }
    const QList<QPair<QString, Whereabouts>> files = {{file.path(), file.recordsWhereabouts()},
                                                      {file.journalPath(), file.journalWhereabouts()}};
    for (const auto& f : files) {
        if (f.second.state == Whereabouts::Moved)
            *lines << QStringLiteral("Файл %1 перемещен в %2").arg(f.first, f.second.path);
        else if (f.second.state == Whereabouts::Gone)
            *lines << QStringLiteral("Файл %1 удален").arg(f.first);
    }
}

bool NotificationPhase::append(const QByteArray& record)
{
    if (!file.append(record))
        return false;
    offsets.append(held.size());
    held += record;
    return true;
}

bool NotificationPhase::withdraw(int position, qint64 sizeBefore)
{
    if (position >= 0 && position < offsets.size()) {
        held.truncate(offsets.at(position));
        offsets.erase(offsets.begin() + position, offsets.end());
    }
    const bool marked = file.withdraw(position);
    const bool cut = sizeBefore >= 0 && file.truncate(sizeBefore);
    if (!marked)
        VLOG_ERROR(QStringLiteral("%1: the refusal could not be noted").arg(file.journalPath()));
    if (!cut)
        VLOG_ERROR(QStringLiteral("%1 could not be cut back").arg(file.path()));
    return marked || cut;
}

QString NotificationPhase::ownFolder()
{
    return QDir(AppIdentity::dataDir(QCoreApplication::applicationName()))
        .absoluteFilePath(QStringLiteral("notifications"));
}

ArchiveResult NotificationPhase::close(QStringList* lines)
{
    ArchiveResult result;
    if (!file.isLocked())
        return result;
    using Whereabouts = NotificationTempFile::Whereabouts;
    const QString home = file.folder();
    // Kept in their files for the next import only while they stand where it looks.
    const bool inPlace = file.inPlace();
    if (!inPlace)
        report(lines);
    if (offsets.isEmpty()) {
        // Nothing was confirmed: no archive, and the files go wherever they are.
        file.remove();
        forget(fdNumber, home, lines);
        return result;
    }

    // Closed from what the phase holds: its own journal may be gone with its folder.
    NotificationArchive::Info info;
    info.regNumber = confirming.regNumber;
    info.fdNumber = confirming.fdNumber;
    info.kktFfdVersion = confirming.kktFfdVersion;
    info.confirmedNumbers = confirming.numbers.mid(0, offsets.size());
    QByteArray bytes;
    if (info.confirmedNumbers.size() != offsets.size() || !NotificationArchive::build(info, held, &bytes)) {
        result.status = ArchiveResult::Failed;
        result.message = QStringLiteral("Ошибка формата файла %1").arg(file.path());
        result.keptPath = inPlace ? file.path() : QString();
        file.release();
        return result;
    }
    const QString name =
        NotificationArchive::fileName(info.fdNumber, info.confirmedNumbers.first(), info.confirmedNumbers.last());

    // The archive goes into the output folder where it stands now, made again when it is gone.
    const Whereabouts folder = inPlace ? Whereabouts{Whereabouts::InPlace, home} : file.folderWhereabouts();
    QString target = folder.path;
    if (folder.state == Whereabouts::Gone && QFileInfo(home).isDir()) {
        // Another folder stands under its name now.
        target = home;
    } else if (folder.state == Whereabouts::Gone && QDir().mkpath(home) && QFileInfo(home).isDir()) {
        *lines << QStringLiteral("Папка %1 создана заново").arg(home);
        target = home;
    }
    ArchiveResult archive;
    archive.status = ArchiveResult::Failed;
    if (!target.isEmpty()) {
        archive.path = QDir(target).absoluteFilePath(name);
        placeArchiveFile(bytes, archive);
    }
    if (archive.status != ArchiveResult::Written && inPlace) {
        // The records wait in their file, which the next import in this folder finds.
        *lines << keptAdvice(file.path(), archive.path);
        result.status = ArchiveResult::Failed;
        result.message = archive.message;
        result.keptPath = file.path();
        file.release();
        return result;
    }
    if (archive.status != ArchiveResult::Written) {
        // Nothing the next import looks at holds them any more: they go into the program's
        // own folder.
        const QString own = ownFolder();
        if (!target.isEmpty())
            *lines << archive.message;
        *lines << QStringLiteral("Папка %1 недоступна, архив записывается в папку %2")
                      .arg(target.isEmpty() ? home : target, own);
        archive = ArchiveResult();
        archive.path = QDir(own).absoluteFilePath(name);
        if (QDir().mkpath(own))
            placeArchiveFile(bytes, archive);
        else
            archive.message = QStringLiteral("Ошибка создания файла %1").arg(archive.path);
        if (archive.status != ArchiveResult::Written) {
            const Whereabouts records = file.recordsWhereabouts();
            result.status = ArchiveResult::Failed;
            result.message = archive.message;
            result.keptPath = records.path;
            *lines << (records.path.isEmpty()
                           ? QStringLiteral("Подтвержденные уведомления %1-%2 не записаны ни в один файл")
                                 .arg(info.confirmedNumbers.first())
                                 .arg(info.confirmedNumbers.last())
                           : QStringLiteral("Подтвержденные уведомления находятся в файле %1").arg(records.path));
            file.release();
            return result;
        }
    }
    if (!file.remove())
        VLOG_WARNING(QStringLiteral("%1 could not be removed after its archive").arg(file.path()));
    forget(fdNumber, home, lines);
    result.status = ArchiveResult::Written;
    result.path = archive.path;
    return result;
}
