#pragma once

#include <QByteArray>

// Lists that the cloud service returned, stored in the local tables of the current
// connection.
//
// The whole list is read first: text that is not JSON raises the JSON library's parse
// error, a value that is not an array a type error 302, an element the cloud records cannot
// read their type or range error, and the table is left as it was. Then everything is
// stored in one transaction, each row with the id the cloud service gave; a row the
// database refuses (a duplicate id, an organisation that is not there) is skipped.
//
// The result is 0, or the error type of a failed statement (1 connection, 2 statement,
// 3 transaction, 4 unknown), after which the old rows are still there.
namespace velmora::db {

// Rows of org: id, name, inn, and as info the compact JSON text of the organisation's info.
// A listed organisation that is stored already is updated in place, a new one inserted, and
// only organisations the list no longer has are deleted: on the "local" connection their
// devices, with their profiles and goods, go with them; those of a kept organisation stay.
// Of two elements with one id the first counts.
int loadOrganizations(const QByteArray& json);
// Rows of device: id, serial, version and org_id; info, ipaddr and comment stay NULL. Every
// row of the table is deleted first (on "local" with the devices' profiles and goods).
int loadDevices(const QByteArray& json);

} // namespace velmora::db
