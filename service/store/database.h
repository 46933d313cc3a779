#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

// The service utility's local store. Two SQLite connections: "local", the database file,
// and "cloud", an in-memory database with the same tables less account, plus task. One of
// them is current; stored records are built on its name and table models on its handle.
//
// Functions that return int give 0 or the failing statement's QSqlError::ErrorType
// (1 connection, 2 statement, 3 transaction, 4 unknown); a failure is never 0.
namespace velmora::db {

QString localConnectionName();
QString cloudConnectionName();

// Creates the folder of path (readable by the user only) when missing, adds and opens both
// connections and creates their tables. Leaves the current connection as it is. The first
// failure of opening or of a table ends it with that error type; foreign keys that cannot
// be switched on are reported only once everything else is created.
int init(const QString& path);
// Closes and removes "local", then "cloud".
void close();

void useLocal();
void useCloud();
// The current connection's handle; invalid (every query fails with a connection error)
// until useLocal() or useCloud() was called.
QSqlDatabase database();
// "local", opened when needed, whatever is current.
QSqlDatabase localDatabase();
QString connectionName();

int deleteGoodsByDevice(qint64 devId);
// 0 on any failure as well.
int countGoodsByBarcodeAndDevice(const QString& barcode, qint64 devId);
int deleteAgents();
int deleteClients();
int deleteAgent(qint64 id);
int deleteClient(qint64 id);

// The error type of a failed statement: the driver's, or a connection error when the
// driver reported nothing for a connection that is not open. Never 0.
int failureType(const QSqlError& error, const QSqlDatabase& db);

// True when a statement failed because another connection holds the database file
// (SQLite's "database is locked"), not because of the statement itself.
bool lockedOut(const QSqlError& error);
// True when a statement failed because the database refused its row: a duplicate key, a
// missing row of a foreign key, a not-null column left empty (SQLite's constraint result).
bool constraintFailed(const QSqlError& error);
// Takes the file of "local" for this program alone: until releaseLocal() or close() no
// other connection, of this program or another, reads or writes it. 0, or the error type
// with the failed statement's error in *error; the file is then shared as before, and
// lockedOut(*error) tells whether another program holds it.
int holdLocalAlone(QSqlError* error = nullptr);
// Gives the file of "local" back to shared use.
void releaseLocal();

// Creates dir and its missing parents, readable by the user only, and narrows dir itself
// to the user when it is open to others: the store and its copies carry remembered logins.
bool makePrivatePath(const QString& dir);

} // namespace velmora::db
