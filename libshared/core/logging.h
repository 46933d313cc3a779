#pragma once

#include <QString>

// The programs' log files: one file per program in the "logs" folder of its data folder,
// rolling by size, plain text, or semicolon-separated when the file name ends in ".csv".
// Nothing is written unless the maximum severity is raised above None.
namespace velmora::log {

enum class Severity { None = 0, Fatal, Error, Warning, Info, Debug, Verbose };

struct FileOptions {
    qint64 maxFileSize = 102400;
    int maxFiles = 9;    // files kept in all, the current one included
    bool rolling = true; // false: one file that grows
};

// Opens (and creates the folder of) the log file; replaces a file opened before.
// False when the file cannot be opened: logging then stays off.
bool open(const QString& filePath, const FileOptions& options = FileOptions());
// The data folder's "logs/fileName" for a program.
QString programLogPath(const QString& appName, const QString& fileName);
void close();

void setMaxSeverity(Severity severity);
Severity maxSeverity();
bool enabled(Severity severity);

void write(Severity severity, const char* function, const QString& message);

} // namespace velmora::log

#define VLOG(severity, message)                                                                                        \
    do {                                                                                                               \
        if (velmora::log::enabled(severity))                                                                           \
            velmora::log::write(severity, Q_FUNC_INFO, message);                                                       \
    } while (0)

// The debug line every step writes: the enclosing function's signature.
#define VLOG_FUNC() VLOG(velmora::log::Severity::Debug, QString())
#define VLOG_DEBUG(message) VLOG(velmora::log::Severity::Debug, message)
#define VLOG_INFO(message) VLOG(velmora::log::Severity::Info, message)
#define VLOG_WARNING(message) VLOG(velmora::log::Severity::Warning, message)
#define VLOG_ERROR(message) VLOG(velmora::log::Severity::Error, message)
