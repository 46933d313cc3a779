// Connection, version and device information exports, and the library's start-up.

#include "core/appidentity.h"
#include "core/deviceaddress.h"
#include "core/logging.h"
#include "device/commandgetinfo.h"
#include "exportsupport.h"
#include "velmora3.h"

#include <QDir>

#include <atomic>

using namespace velmora::lib;
using namespace velmora::lib::exportsupport;

namespace {

// Runs once when the library is loaded: the log file, with nothing written unless the
// severity is raised.
void initializeLibrary() noexcept
{
    static std::atomic<bool> done{false};
    if (done.exchange(true))
        return;
    try {
        const QString folder = AppIdentity::dataDir(QStringLiteral("library")) + QStringLiteral("/logs");
        // One level only: the library does not build the program's data folder tree.
        QDir().mkdir(folder);
        velmora::log::setMaxSeverity(velmora::log::Severity::None);
        if (QDir(folder).exists()) {
            velmora::log::FileOptions options;
            options.maxFileSize = 102400;
            options.maxFiles = 100;
            velmora::log::open(folder + QStringLiteral("/libvelmora.log"), options);
        }
        VLOG_DEBUG(QStringLiteral("log started"));
    } catch (...) {
        // Without a log the library works all the same.
    }
}

__attribute__((constructor)) void velmora3_initialize()
{
    initializeLibrary();
}

// The serial number of an information reply, empty when it has none.
QString serialOf(const QByteArray& reply)
{
    const Json json = velmora::parseJson(reply);
    if (!json.is_object())
        return QString();
    const auto data = json.find("data");
    if (data == json.end() || !data->is_object())
        return QString();
    const auto serial = data->find("serial");
    if (serial == data->end() || !serial->is_string())
        return QString();
    return QString::fromStdString(serial->get<std::string>());
}

} // namespace

extern "C" {

VELMORA3_API int velmora3_open(const char* address, uint16_t timeout, const char** reply)
{
    ExportCall call;
    call.reply = reply;
    return guarded(call, [&]() -> int {
        VLOG_FUNC();
        // Whatever follows the host and port ('/', '?', '#') is let be; a port of 0 is kept.
        const DeviceAddress::Url url = DeviceAddress::readUrl(QString::fromUtf8(address ? address : ""));
        if (!url.valid)
            return libresult::BadAddress;
        auto connection =
            std::make_shared<ConnectionInfo>(url.host, url.port < 0 ? DeviceAddress::DefaultPort : quint16(url.port));

        CommandGetInfo command(connection->host, connection->port, QString());
        const int result = command.exec(timeout, 0, QByteArray());
        if (result != libresult::Ok)
            return result;
        connection->serial = serialOf(command.replyText());
        handOut(*connection, ReplyRule::OnSuccess, result, command.replyText(), reply);
        const int handle = addConnection(connection);
        if (reply && *reply)
            VLOG_DEBUG(QStringLiteral("response: ") + QString::fromUtf8(*reply));
        return handle;
    });
}

VELMORA3_API int velmora3_close(int handle)
{
    ExportCall call;
    return guarded(call, [&]() -> int {
        VLOG_FUNC();
        return removeConnection(handle) ? libresult::Ok : libresult::NotOpen;
    });
}

VELMORA3_API void velmora3_version(int* major, int* minor, int* build, int* revision)
{
    int numbers[4];
    AppIdentity::versionNumbers(numbers);
    if (major)
        *major = numbers[0];
    if (minor)
        *minor = numbers[1];
    if (build)
        *build = numbers[2];
    if (revision)
        *revision = numbers[3];
}

VELMORA3_API int velmora3_get_info(int handle, uint16_t timeout, const char** reply)
{
    ExportCall call;
    call.handle = handle;
    call.timeout = timeout;
    call.reply = reply;
    call.rule = ReplyRule::OnSuccess;
    return runExport<CommandGetInfo>(call);
}

} // extern "C"
