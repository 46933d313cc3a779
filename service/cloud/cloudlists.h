#pragma once

#include <QByteArray>

// Lists that the cloud service returned, stored in the local tables of the current
// connection.
//
// The whole list is read first: text that is not JSON raises the JSON library's parse
// error, a value that is not an array a type error 302, an element the cloud records cannot
// read their type or range error, and the table is left as it was. Then the table is brought
// to the list in one transaction, each row with the id the cloud service gave: a listed row
// that is stored already is updated in place, a new one inserted, and only a row the list no
// longer has is deleted. Of two elements with one id the first counts. A row the database
// refuses (a duplicate id, an organisation that is not stored) is skipped, and a refused
// change leaves its row as it was.
//
// The result is 0, or the error type (1 connection, 2 statement, 3 transaction, 4 unknown) of
// any other failed statement, a file that another program holds locked among them: the whole
// reload is then undone, and the old rows are there as they were.
namespace velmora::db {

// Rows of org: id, name, inn, and as info the compact JSON text of the organisation's info.
// On the "local" connection the devices of an organisation no longer listed go with it, with
// their profiles and goods; those of a kept organisation stay.
int loadOrganizations(const QByteArray& json);
// Rows of device: id, serial, version and org_id; info, ipaddr and comment of a new row stay
// NULL, those of a kept one as they were. On the "local" connection the profile and goods of
// a device no longer listed go with it; those of a kept device stay.
int loadDevices(const QByteArray& json);

} // namespace velmora::db
