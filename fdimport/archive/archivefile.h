#pragma once

#include <QByteArray>
#include <QString>

// The fiscal-drive serial as it goes into an archive's file name: the bytes up to the first
// zero byte, each byte that is not a letter, digit or '-' replaced by '_'. The serial comes
// from the device; it must not be able to name another folder.
QString archiveNamePart(const QByteArray& fdNumber);

// The outcome of writing an archive.
struct ArchiveResult {
    enum Status {
        Written,        // the archive is complete under `path`
        NothingToWrite, // nothing to archive; no file was made
        Failed,         // no archive; `message` says why
    };
    Status status = NothingToWrite;
    QString path;     // the archive's absolute path
    QString message;  // the log line of a failure
    QString keptPath; // a file of the failed attempt kept for the user, empty when none
};

// Puts bytes into a new file at result.path, whole or not at all and never over an existing
// file (an archive of the same name holds an earlier run), its name durable. Sets the
// status, and on a failure the message "Ошибка создания файла <path>", which names an
// existing file as the reason.
void createArchiveFile(const QByteArray& bytes, ArchiveResult& result);

// createArchiveFile, where a file that holds exactly these bytes already is this archive,
// written by a run that went away before it could note that it had. The archive counts as
// written only once its name is durable in the folder.
void placeArchiveFile(const QByteArray& bytes, ArchiveResult& result);
