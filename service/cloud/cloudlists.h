#pragma once

#include <QByteArray>

// Lists that the cloud service returned, stored in the local tables of the current
// connection.
//
// The whole list is read first: text that is not JSON raises the JSON library's parse
// error, a value that is not an array a type error 302, an element the cloud records cannot
// read their type or range error, and the table is left as it was. Then, in one
// transaction, every row of the table is deleted and one row per element is inserted with
// the id the cloud service gave; a row the database refuses (a duplicate id, an
// organisation that is not there) is skipped. Emptying the org table of the "local"
// connection also deletes every device of it, with their profiles and goods.
//
// The result is 0, or the error type of a failed statement (1 connection, 2 statement,
// 3 transaction, 4 unknown), after which the old rows are still there.
namespace velmora::db {

// Rows of org: id, name, inn, and as info the compact JSON text of the organisation's info.
int loadOrganizations(const QByteArray& json);
// Rows of device: id, serial, version and org_id; info, ipaddr and comment stay NULL.
int loadDevices(const QByteArray& json);

} // namespace velmora::db
