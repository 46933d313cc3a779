/*
 * Keeps the CREATE TABLE statements of the store as compile-time strings and gathers them into two
 * ordered lists of ten. The lists share eight statements: LocalTables adds account and CloudTables
 * adds task in its place. Each statement says "if not exists", so running a list on a file that
 * already has some of the tables creates only the missing ones. In both lists org comes before
 * device, and device comes before profile and goods, so every parent table of a foreign key is
 * created before its children.
 */
#pragma once

// The statements that create the tables of the local store, word for word as every file
// written by this program carries them in sqlite_master. Start-up and the schema
// conversions run the same texts.
namespace velmora::db::schema {

// Login is the text primary key, so inserting a second row with the same login fails instead of
// adding a duplicate.
inline constexpr const char* Account = "create table if not exists account(login text not null primary key, pwd text)";
inline constexpr const char* Org =
    "create table if not exists org(id integer primary key autoincrement, name text not null, "
    "inn text not null, info blob)";
// With SQLite's foreign key enforcement on, deleting an org deletes its devices, and through the
// profile and goods keys their rows as well.
inline constexpr const char* Device =
    "create table if not exists device(id integer primary key autoincrement, serial text not null, "
    "version text not null, org_id integer not null, info blob, ipaddr text, comment text, "
    "foreign key (org_id) references org(id) on delete cascade)";
// dev_id is both the primary key and the reference to device, so a device has at most one profile
// row.
inline constexpr const char* Profile =
    "create table if not exists profile(dev_id integer primary key, config blob, config_date integer, "
    "config_task integer, state blob, state_date integer, logo blob, "
    "foreign key (dev_id) references device(id) on delete cascade)";
// No foreign key here, so task rows stay when their device is deleted; the pair key allows one row
// per device and account.
inline constexpr const char* Task =
    "create table if not exists task(dev_id integer not null, account_id integer not null, "
    "task_id integer not null, status integer, primary key (dev_id, account_id))";
// The key is the pair of device and intcode, so one intcode may appear once for each device;
// goods_tag becomes 1 when an insert leaves it out.
inline constexpr const char* Goods =
    "create table if not exists goods(dev_id integer not null, intcode text not null, barcode text, "
    "name text, unit text, unit_id integer, price double, excise double, country integer, "
    "dept_id integer not null, goods_tag integer default 1, primary key (dev_id, intcode), "
    "foreign key (dev_id) references device(id) on delete cascade)";
inline constexpr const char* Ofd =
    "create table if not exists ofd(id integer primary key autoincrement, name text not null, "
    "inn text, site text, url text, port integer)";
// The missing blank before inn_ship is how every existing file has it.
inline constexpr const char* Agents =
    "create table if not exists agents(id integer primary key autoincrement, agent_type integer not null, "
    "name_op text, inn_op text, address_op text, phone_trop text, phone_prop text, phone_pa text, "
    "action_pa text, name_ship text, phone_ship text,inn_ship text)";
inline constexpr const char* Clients =
    "create table if not exists clients(id integer primary key autoincrement, name text, inn text, "
    "contacts text)";
inline constexpr const char* Oism =
    "create table if not exists oism(id integer primary key autoincrement, name text, url text, "
    "port integer)";
inline constexpr const char* Okp =
    "create table if not exists okp(id integer primary key autoincrement, name text, url text, "
    "port integer)";

inline constexpr const char* LocalTables[] = {Account, Org, Device, Profile, Goods, Ofd, Agents, Clients, Oism, Okp};
inline constexpr const char* CloudTables[] = {Org, Device, Profile, Task, Goods, Ofd, Agents, Clients, Oism, Okp};

} // namespace velmora::db::schema
