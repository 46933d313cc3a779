#include "cloudlists.h"

#include "cloudrecords.h"
#include "core/json.h"
#include "store/bomdevice.h"
#include "store/bommanager.h"
#include "store/bomorganization.h"
#include "store/database.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>

#include <functional>
#include <string>
#include <vector>

namespace velmora::db {

namespace {

template <class Record>
std::vector<Record> readList(const QByteArray& text)
{
    const Json list = Json::parse(text.constData(), text.constData() + text.size());
    if (!list.is_array()) {
        throw Json::type_error::create(302,
            std::string("type must be array, but is ") + list.type_name(), &list);
    }
    std::vector<Record> records;
    records.reserve(list.size());
    for (const Json& element : list)
        records.emplace_back(element);
    return records;
}

// A text the list did not carry is stored as an empty text, not as NULL, which the
// not-null columns would refuse.
QVariant textValue(const QString& text)
{
    return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text);
}

// Runs `store` in one transaction of the current connection; when it fails (false, with the
// statement's error) nothing of it stays.
int inTransaction(const std::function<bool(const QString&, QSqlError*)>& store)
{
    const QString name = connectionName();
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isOpen())
        return QSqlError::ConnectionError;
    if (!db.transaction())
        return failureType(db.lastError(), db);
    QSqlError error;
    if (!store(name, &error)) {
        db.rollback();
        return failureType(error, db);
    }
    if (!db.commit()) {
        const int type = failureType(db.lastError(), db);
        db.rollback();
        return type;
    }
    return 0;
}

// Empties `table` and stores every row.
int replaceTable(const QString& table, const std::function<void(const QString&)>& storeRows)
{
    return inTransaction([&table, &storeRows](const QString& connection, QSqlError* error) {
        if (!BomManager::instance()->emptyTable(table, connection, error))
            return false;
        storeRows(connection);
        return true;
    });
}

void setValues(BomOrganization& row, const CloudOrganisation& org)
{
    row.setName(textValue(org.name));
    row.setInn(textValue(org.inn));
    row.setInfo(dumpJsonBytes(org.info.toJson()));
}

} // namespace

int loadOrganizations(const QByteArray& json)
{
    const std::vector<CloudOrganisation> list = readList<CloudOrganisation>(json);
    return inTransaction([&list](const QString& connection, QSqlError* error) {
        // The first element of an id counts; a later one of the same id is skipped.
        QHash<qint64, const CloudOrganisation*> listed;
        for (const CloudOrganisation& org : list) {
            if (!listed.contains(org.id))
                listed.insert(org.id, &org);
        }
        BomOrganizationTable stored(connection);
        if (!stored.select()) {
            *error = stored.lastError();
            return false;
        }
        // An organisation still listed is changed in place, so that its devices, with their
        // profiles and goods, stay; one no longer listed is deleted, on "local" with them.
        QSet<qint64> kept;
        for (const QSharedPointer<PerObject>& item : qAsConst(stored.items)) {
            auto* row = static_cast<BomOrganization*>(item.data());
            const qint64 id = row->id().toLongLong();
            if (const CloudOrganisation* org = listed.value(id)) {
                kept.insert(id);
                setValues(*row, *org);
                row->setModified(true);
                row->save(); // a refused change leaves the row as it was
                continue;
            }
            row->remove();
            if (!row->save()) {
                *error = row->lastError();
                return false;
            }
        }
        for (const CloudOrganisation& org : list) {
            if (kept.contains(org.id) || listed.value(org.id) != &org)
                continue;
            BomOrganization row(connection);
            row.setId(org.id);
            setValues(row, org);
            row.setModified(true);
            row.save(); // a refused row is skipped
        }
        return true;
    });
}

int loadDevices(const QByteArray& json)
{
    const std::vector<CloudKkt> list = readList<CloudKkt>(json);
    return replaceTable(BomDevice::tableName(), [&list](const QString& connection) {
        for (const CloudKkt& kkt : list) {
            BomDevice row(connection);
            row.setId(kkt.id);
            row.setSerial(textValue(kkt.serial));
            row.setVersion(textValue(kkt.version));
            row.setOrgId(kkt.organisation);
            row.setModified(true);
            row.save(); // a refused row is skipped
        }
    });
}

} // namespace velmora::db
