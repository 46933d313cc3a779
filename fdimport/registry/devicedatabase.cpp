#include "devicedatabase.h"

#include "core/folderfiles.h"
#include "core/logging.h"
#include "core/wholefile.h"
#include "keptcopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char* const FileName = "devices.json";
const char* const FolderName = "devices";

} // namespace

DeviceDatabase* DeviceDatabase::self = nullptr;

DeviceDatabase::DeviceDatabase(QObject* parent) : QObject(parent) {}

DeviceDatabase::~DeviceDatabase()
{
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
    return load(list);
}

bool DeviceDatabase::load(QList<DeviceRecord>& out)
{
    VLOG_FUNC();
    lastError = NoError;
    if (registryFolder.isEmpty())
        return fail(NotOpen);
    QFile file(filePath());
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        keepUnreadableFile();
        return fail(FileOpenError);
    }
    const QByteArray text = file.readAll();
    const bool readWhole = file.error() == QFileDevice::NoError;
    file.close();
    if (!readWhole) {
        keepUnreadableFile();
        return fail(FileOpenError);
    }
    Json json;
    if (!velmora::parseJson(text, json) || !json.is_array()) {
        keepUnreadableFile();
        return fail(FormatError);
    }
    for (const Json& element : json) {
        DeviceRecord record;
        record.fromJson(element);
        out.append(record);
    }
    return true;
}

void DeviceDatabase::keepUnreadableFile()
{
    // The next save would replace the file: keep what it holds under a name of its own.
    const QString path = filePath();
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
    return writeFile(list);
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
    if (indexOfSerial(record.serial) >= 0)
        return fail(NotUnique);
    list.append(record);
    if (!save()) {
        list.removeLast();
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
    list[i] = record;
    return true;
}

bool DeviceDatabase::remove(const QByteArray& serial)
{
    lastError = NoError;
    const int i = indexOfSerial(serial);
    if (i < 0)
        return fail(NotFound);
    list.removeAt(i);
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
