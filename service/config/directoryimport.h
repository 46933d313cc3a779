#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

// Filling the OFD operator and marking-server directories from the list files that ship
// beside the program ("ofd_list.csv", "oism_list.csv"). A list adds its rows to those the
// directory holds (operators or servers typed in by hand stay; loading a list twice lists
// its rows twice). The rows are written inside one transaction: a format error, a database
// error or a cancel leaves the directory as it was.
namespace directoryimport {

enum class Kind {
    Ofd,  // table "ofd": columns inn, url, port, name, site
    Oism, // table "oism": columns name, url, port
};

// The folder the list files are read from: the program's own folder, unless setListFolder
// pointed it elsewhere (an empty folder goes back to the program's).
QString listFolder();
void setListFolder(const QString& folder);
// The list file of a directory in that folder.
QString listPath(Kind kind);

// The bytes of a list file as the CSV reader takes them (UTF-8), its encoding decided on
// the whole file (decodeTextFile). A file that cannot be decoded whole gives no bytes and,
// in error, why, naming its line.
QByteArray toUtf8(const QByteArray& raw, QString* error = nullptr);

struct Result {
    enum Outcome { Done, Cancelled, Failed };
    Outcome outcome = Failed;
    int stored = 0;
    // File lines skipped because their port is not a TCP port (1 to 65535).
    QList<int> skippedLines;
    // Why the import failed: the CSV reader's or the database's report.
    QString error;
};

// Adds the rows of data (UTF-8 CSV with a header naming the kind's columns in any order;
// other columns are ignored) to the kind's table in the local database; the rows already
// there stay. proceed is asked after each stored row with the number stored so far; false
// cancels. Only a Done result changes the table.
Result addRows(Kind kind, const QString& fileName, const QByteArray& data,
               const std::function<bool(int stored)>& proceed = {});

// The import as the directory dialog runs it: reads the kind's list file, adds its rows
// under a progress dialog with a cancel button and reports failures and skipped rows in
// message boxes titled after parent. True when the table changed.
bool importListFile(QWidget* parent, Kind kind);

} // namespace directoryimport
