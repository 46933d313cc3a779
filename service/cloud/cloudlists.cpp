#include "cloudlists.h"

#include "cloudkkt.h"
#include "cloudorganisation.h"
#include "core/json.h"
#include "store/bomdevice.h"
#include "store/bomdevicetable.h"
#include "store/bomorganization.h"
#include "store/bomorganizationtable.h"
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
        throw Json::type_error::create(302, std::string("type must be array, but is ") + list.type_name(), &list);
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

// Saves a row; false, with its error, when the statement failed for another reason than the
// database refusing the row itself (a duplicate id, an organisation that is not stored): such
// a row is skipped, any other failure ends the reload.
bool saved(PerObject& row, QSqlError* error)
{
    if (row.save() || constraintFailed(row.lastError()))
        return true;
    *error = row.lastError();
    return false;
}

// Brings the table of Row to the list: a listed row that is stored already is changed in
// place, so that what hangs on it (an organisation's devices, a device's profile and goods)
// stays; a new one is inserted; only a row the list no longer has is deleted, on "local" with
// what hangs on it. Of two elements with one id the first counts.
template <class Row, class Table, class Cloud>
bool reloadTable(const std::vector<Cloud>& list, void (*setValues)(Row&, const Cloud&), const QString& connection,
                 QSqlError* error)
{
    QHash<qint64, const Cloud*> listed;
    for (const Cloud& element : list) {
        if (!listed.contains(element.id))
            listed.insert(element.id, &element);
    }
    Table stored(connection);
    if (!stored.select()) {
        *error = stored.lastError();
        return false;
    }
    QSet<qint64> kept;
    for (const QSharedPointer<PerObject>& item : qAsConst(stored.items)) {
        auto* row = static_cast<Row*>(item.data());
        const qint64 id = row->id().toLongLong();
        if (const Cloud* element = listed.value(id)) {
            kept.insert(id);
            setValues(*row, *element);
            row->setModified(true);
        } else {
            row->remove();
        }
        // A refused change leaves the row as it was.
        if (!saved(*row, error))
            return false;
    }
    for (const Cloud& element : list) {
        if (kept.contains(element.id) || listed.value(element.id) != &element)
            continue;
        Row row(connection);
        row.setId(element.id);
        setValues(row, element);
        row.setModified(true);
        if (!saved(row, error))
            return false;
    }
    return true;
}

void setOrganisation(BomOrganization& row, const CloudOrganisation& org)
{
    row.setName(textValue(org.name));
    row.setInn(textValue(org.inn));
    row.setInfo(dumpJsonBytes(org.info.toJson()));
}

void setDevice(BomDevice& row, const CloudKkt& kkt)
{
    row.setSerial(textValue(kkt.serial));
    row.setVersion(textValue(kkt.version));
    row.setOrgId(kkt.organisation);
}

} // namespace

int loadOrganizations(const QByteArray& json)
{
    const std::vector<CloudOrganisation> list = readList<CloudOrganisation>(json);
    return inTransaction([&list](const QString& connection, QSqlError* error) {
        return reloadTable<BomOrganization, BomOrganizationTable>(list, setOrganisation, connection, error);
    });
}

int loadDevices(const QByteArray& json)
{
    const std::vector<CloudKkt> list = readList<CloudKkt>(json);
    return inTransaction([&list](const QString& connection, QSqlError* error) {
        return reloadTable<BomDevice, BomDeviceTable>(list, setDevice, connection, error);
    });
}

} // namespace velmora::db
