#pragma once

#include <QString>

class QSqlError;

// The start-up of the local store: register the record classes, open the file, rotate the
// backups and bring the schema to the version this program writes, asking the user before
// the file is recreated or converted. The questions and messages go through a prompt that
// the program gives: the store itself shows no window.

namespace velmora::db {

// The schema version this program writes into SQLite's user version.
constexpr unsigned int SchemaVersion = 11;

// The user version of "local" as unsigned (a negative one reads above 11); 0 when it cannot
// be read.
unsigned int getVersion();
// The same, or the error type of reading it with the statement's error in *error (version
// is then 0).
int readVersion(unsigned int& version, QSqlError* error = nullptr);
// Writes the user version of "local"; 0 or the SQL error type.
int setVersion(unsigned int version);

// The conversion steps of older files, in the order they run; each 0 or the SQL error type,
// on "local". Column steps first look for their column and do nothing when it is there, so
// that a step run twice does no harm.
int addCommentColumn();
int addOfdTable();
int addUnitColumn();
int addAgentTable();
int addClientTable();
int addSuppInnColumn();
int addLogoColumn();
int addExciseColumn();
int addCountryColumn();
int addUnitIdColumn();
int addOismTable();
int addOkpTable();

// Puts a copy of src in place of dst: src is copied into a temporary file beside dst, which
// is then renamed over it, so that a failed copy leaves dst as it was.
bool replaceFile(const QString& src, const QString& dst);

// One question or message of the start-up, for a box of its own without a parent window.
struct StartupMessage {
    // The box's icon; a plain box has none.
    enum class Level { Question, Warning, Critical, Plain };

    Level level = Level::Plain;
    QString title;
    QString text;
};

// The user's side of the start-up, which the program puts in message boxes. The start-up
// asks and tells in its own order and goes on with each answer as it comes.
class StartupPrompt
{
public:
    virtual ~StartupPrompt() = default;
    // A question with the buttons Yes, No and Cancel; true when the answer is Yes.
    virtual bool ask(const StartupMessage& message) = 0;
    // A message with the one button OK.
    virtual void tell(const StartupMessage& message) = 0;
};

} // namespace velmora::db

// The absolute path of "velmoraservice.db" in the program's data folder.
QString databaseFilePath(const QString& appName);

// The whole start-up check. 0: "local" is current at the program's version, and the day's
// backups are taken of it. -1: the user declined, the file is of a newer program, or it
// could not be recreated. 1-4: the SQL error type of reading the version of a file that
// another program holds, of taking an older file for the conversion (another program holds
// it: nothing is asked, copied or changed), of the failed version write after a
// recreation, of the critical copy, or of the conversion step or version write that failed
// (the file, held by this program alone from before the critical copy on, is then
// restored from that copy). Every failure is told through the prompt before the result
// comes back; any result but 0 ends the program.
int openDatabase(const QString& appName, velmora::db::StartupPrompt& prompt);
