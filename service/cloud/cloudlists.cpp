#include "cloudlists.h"

#include "bomdevice.h"
#include "bommanager.h"
#include "bomorganization.h"
#include "cloudrecords.h"
#include "database.h"
#include "json.h"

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

// Empties `table` and stores every row, all in one transaction of the current connection.
int replaceTable(const QString& table, const std::function<void(const QString&)>& storeRows)
{
    const QString name = connectionName();
    QSqlDatabase db = QSqlDatabase::database(name, false);
    if (!db.isOpen())
        return QSqlError::ConnectionError;
    if (!db.transaction())
        return failureType(db.lastError(), db);
    QSqlError error;
    if (!BomManager::instance()->emptyTable(table, name, &error)) {
        db.rollback();
        return failureType(error, db);
    }
    storeRows(name);
    if (!db.commit()) {
        const int type = failureType(db.lastError(), db);
        db.rollback();
        return type;
    }
    return 0;
}

} // namespace

int loadOrganizations(const QByteArray& json)
{
    const std::vector<CloudOrganisation> list = readList<CloudOrganisation>(json);
    return replaceTable(BomOrganization::tableName(), [&list](const QString& connection) {
        for (const CloudOrganisation& org : list) {
            BomOrganization row(connection);
            row.setId(org.id);
            row.setName(textValue(org.name));
            row.setInn(textValue(org.inn));
            row.setInfo(dumpJsonBytes(org.info.toJson()));
            row.setModified(true);
            row.save(); // a refused row is skipped
        }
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
