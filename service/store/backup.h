#pragma once

#include <QDate>
#include <QString>

// Copies of the local database in the "backup" folder of the data folder: a daily copy on
// the first start of a day, on Mondays a weekly (day of the month 8 or more), monthly
// (first Monday of February to December) or yearly (first Monday of January) copy in its
// subfolder, and a critical copy before every schema conversion. Old daily, weekly and
// monthly copies are removed by their date name when a new copy of the kind is made.
// Dates are the local dates of Clock.
//
// Every function returning int gives 0 or the SQL error type of the copy.

namespace velmora::db {

// A consistent, compact copy of "local" (whatever is current) written to path by
// "VACUUM into"; the folder is created (readable by the user only) when missing. The copy
// is written whole under a temporary name in the same folder and then renamed: path holds
// a complete copy or nothing of this call. Anything standing at path already makes it
// fail (1, as the driver reports a copy it cannot write).
int backup(const QString& path);
// Removes from folder the temporary files of copies that ended before they were whole (the
// program was killed on the way): those of backup()'s own naming that no copy under way
// holds locked. Anything else in the folder stays.
void removeAbandonedCopies(const QString& folder);

} // namespace velmora::db

// The backup folder of the program's data folder (not created here).
QString backupDir(const QString& appName);
// "velmora_backup_YYYYMMDD.bak" for a date.
QString backupFileName(const QDate& date);

// The copy before a schema conversion, named by the current date and time; path gets its
// full path. A second copy within the same second fails.
int criticalBackup(const QString& appName, QString& path);
// Today's daily copy, unless it exists; then the daily copy of 7 days ago is removed.
int dailyBackup(const QString& appName);
// The same in "weekly", removing the copy of 28 days ago.
int weeklyBackup(const QString& appName);
// The same in "monthly", removing the copy of twelve months ago (same day of the month,
// clipped to the month's length).
int monthlyBackup(const QString& appName);
// The same in "yearly"; nothing is removed.
int yearlyBackup(const QString& appName);
// The start-up rotation: the files of copies cut short are removed, then the daily, or on
// Mondays the weekly, monthly or yearly copy is made, then today's daily copy if it is
// still missing. The result of that last step.
int rotateBackups(const QString& appName);
