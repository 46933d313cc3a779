#pragma once

#include "pageissue.h"
#include "usertablemodel53.h"

#include <QList>
#include <QtGlobal>

class BomConfig;
class DevUser;
class DevUsers;

// How the users page moves users between the users block and its table, and its checks.
// Hidden records (flags bit 3) are never listed and never written.
namespace userrules {

constexpr quint16 StoredFlag = 0x0001;
constexpr quint16 ActiveFlag = 0x0004;
constexpr quint16 HiddenFlag = 0x0008;

// Issue targets of the users page.
enum Target { DefaultCashierCombo, UserTable };

// The indexes of the listed records, in record order.
QList<int> listedRecords(const DevUsers& users);
UserItem itemFromRecord(const DevUser& record);
// The texts trimmed (the password as typed), role and position, the active bit, and the
// stored bit set; the other flag bits stay.
void itemToRecord(const UserItem& item, DevUser& record);
// The rows of the listed records.
QList<UserItem> listedItems(const DevUsers& users);
// Row k into the k-th listed record of users; rows beyond the listed records are dropped.
void storeItems(const QList<UserItem>& rows, DevUsers& users);

// The default cashier is kept as a position in the list of users that are not hidden
// (1-based, 0 none); hidden records are not counted. The row of `number` among `rows`
// listed users; -1 for none and for a number beyond the list.
int defaultCashierRow(int number, int rows);
// The number kept for listed row `row`; 0 for none.
quint8 defaultCashierNumber(int row);

// Default cashier first, then for every row the duplicate code, the malformed code and the
// bad INN, as the table shows them.
PageIssues issues(const UserTableModel53& model, int defaultRow, const BomConfig& config);
// Empties repeated and malformed codes and bad INNs (through the model).
void repair(UserTableModel53& model, const BomConfig& config);

} // namespace userrules
