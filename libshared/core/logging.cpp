/*
 * Writes the programs' log lines through one shared spdlog logger that open swaps in and close
 * drops under a mutex. The maximum severity lives in an atomic, so enabled() needs no lock. write
 * copies the logger pointer out before logging, so a concurrent close or reopen cannot pull the
 * logger away mid-line.
 */
#include "logging.h"

#include "appidentity.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <mutex>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/spdlog.h>

namespace velmora::log {

namespace {
std::mutex g_mutex;
std::shared_ptr<spdlog::logger> g_logger;
// Lower numbers are more severe; None (0) keeps everything off until setMaxSeverity raises it.
std::atomic<int> g_severity{int(Severity::None)};
std::atomic<bool> g_csv{false};

spdlog::level::level_enum toSpd(Severity severity)
{
    switch (severity) {
    case Severity::None:
        return spdlog::level::off;
    case Severity::Fatal:
        return spdlog::level::critical;
    case Severity::Error:
        return spdlog::level::err;
    case Severity::Warning:
        return spdlog::level::warn;
    case Severity::Info:
        return spdlog::level::info;
    case Severity::Debug:
        return spdlog::level::debug;
    case Severity::Verbose:
        return spdlog::level::trace;
    }
    return spdlog::level::off;
}
} // namespace

QString programLogPath(const QString& appName, const QString& fileName)
{
    return AppIdentity::dataDir(appName) + QStringLiteral("/logs/") + fileName;
}

bool open(const QString& filePath, const FileOptions& options)
{
    const QFileInfo info(filePath);
    QDir().mkpath(info.absolutePath());
    const bool csv = filePath.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive);
    const bool isNew = !info.exists() || info.size() == 0;
    std::shared_ptr<spdlog::logger> logger;
    try {
        spdlog::sink_ptr sink;
        const std::string path = QFile::encodeName(filePath).toStdString();
        // spdlog's rotating sink counts only the rotated files besides the current one, hence
        // maxFiles - 1. One file, or rolling off, gives a single growing file.
        if (options.rolling && options.maxFiles > 1)
            sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                path, size_t(qMax<qint64>(options.maxFileSize, 1)), size_t(options.maxFiles - 1));
        else
            sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path);
        logger = std::make_shared<spdlog::logger>("velmora", sink);
        if (csv) {
            // The column header goes in only once, into a new or empty file, with a bare pattern
            // so no timestamp precedes it.
            if (isNew) {
                sink->set_pattern("%v");
                logger->log(spdlog::level::off, "Date;Time;Severity;TID;Function;Message");
            }
            sink->set_pattern("%Y/%m/%d;%H:%M:%S.%e;%^%l%$;%t;%v");
        } else {
            sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %-7l [%t] %v");
        }
        // A logger opened after setMaxSeverity still starts at the current maximum.
        logger->set_level(toSpd(Severity(g_severity.load())));
        // Every line is flushed at once.
        logger->flush_on(spdlog::level::trace);
    } catch (...) {
        return false;
    }
    // Nothing shared changes until the new logger is fully built; a failure leaves the previous
    // logger in place.
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logger = logger;
    g_csv = csv;
    return true;
}

void close()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logger.reset();
}

void setMaxSeverity(Severity severity)
{
    g_severity = int(severity);
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_logger)
        g_logger->set_level(toSpd(severity));
}

Severity maxSeverity()
{
    return Severity(g_severity.load());
}

bool enabled(Severity severity)
{
    // Example: with the maximum at Warning (3), Error (2) passes and Info (4) does not.
    return severity != Severity::None && int(severity) <= g_severity.load();
}

void write(Severity severity, const char* function, const QString& message)
{
    std::shared_ptr<spdlog::logger> logger;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        logger = g_logger;
    }
    if (!logger || !enabled(severity))
        return;
    try {
        const std::string text = message.toStdString();
        // CSV lines put the function and the quoted message as the last two columns, after the
        // pattern's date, time, severity and thread id.
        if (g_csv)
            logger->log(toSpd(severity), "{};\"{}\"", function ? function : "", text);
        else
            logger->log(toSpd(severity), "[{}] {}", function ? function : "", text);
    } catch (...) {
        // A log line is never worth the caller's operation.
    }
}

} // namespace velmora::log
