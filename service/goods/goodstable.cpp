/*
 * Reads and replaces the goods rows of a device and maps database refusals to messages. RowColumns
 * finds column indexes by name once, then builds GoodsRow values from any accessor: a QSqlRecord,
 * the model's data, or a raw SQLite statement. rowsOfModel prefers rerunning the model's own
 * select statement straight on the SQLite handle and falls back to fetching everything through the
 * model. replaceDeviceGoods deletes a device's rows and reinserts them through GoodsInserter
 * inside one transaction. The generation decides which optional columns GoodsInserter writes.
 */
#include "goodstable.h"

#include "core/logging.h"
#include "goodstablemodel.h"
#include "store/database.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace goods {

namespace {

// SQLite's result code of a constraint violation, as the driver reports it.
const QString ConstraintFailed = QStringLiteral("19");

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Empty texts are stored as null, whichever way the device left them empty. A row without
// an internal code is thereby refused by the table instead of being stored under "".
QVariant textValue(const QString& value)
{
    // A null QVariant of string type is bound as SQL NULL, not as an empty text.
    return value.isEmpty() ? QVariant(QVariant::String) : QVariant(value);
}

} // namespace

// 58 gives RecordTable, 59 to 63 give ApiUnitText, and 64 or more give ApiUnitCode.
Generation generationOf(int minor)
{
    if (minor < 59)
        return Generation::RecordTable;
    return minor > 63 ? Generation::ApiUnitCode : Generation::ApiUnitText;
}

namespace {

// The columns a row is read from, found once by name; -1 for a column the table lacks,
// which reads as empty.
struct RowColumns {
    // Fields needs an indexOf(QString) that gives -1 for an absent name, as both QSqlRecord and
    // StatementColumns do.
    template <class Fields>
    explicit RowColumns(const Fields& fields)
        : intcode(fields.indexOf(QStringLiteral("intcode"))), barcode(fields.indexOf(QStringLiteral("barcode"))),
          name(fields.indexOf(QStringLiteral("name"))), unit(fields.indexOf(QStringLiteral("unit"))),
          price(fields.indexOf(QStringLiteral("price"))), excise(fields.indexOf(QStringLiteral("excise"))),
          unitId(fields.indexOf(QStringLiteral("unit_id"))), country(fields.indexOf(QStringLiteral("country"))),
          deptId(fields.indexOf(QStringLiteral("dept_id"))), goodsTag(fields.indexOf(QStringLiteral("goods_tag")))
    {
    }

    // Value maps an index to a QVariant and must return an invalid one for -1. Invalid and null
    // values convert to an empty text or 0, so a missing goods_tag reads as 0, not the struct
    // default of 1.
    template <class Value>
    GoodsRow row(const Value& value) const
    {
        GoodsRow r;
        r.intcode = value(intcode).toString();
        r.barcode = value(barcode).toString();
        r.name = value(name).toString();
        r.unit = value(unit).toString();
        r.price = value(price).toDouble();
        r.excise = value(excise).toDouble();
        r.unitId = value(unitId).toInt();
        r.country = value(country).toInt();
        r.deptId = value(deptId).toInt();
        r.goodsTag = value(goodsTag).toUInt();
        return r;
    }

    int intcode, barcode, name, unit, price, excise, unitId, country, deptId, goodsTag;
};

// The store's own handle of a connection of the SQLite driver; null for another driver.
sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    // The "sqlite3*" type-name check keeps the cast from running on another driver's handle.
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

// The columns of a statement result by name, as RowColumns reads them.
struct StatementColumns {
    explicit StatementColumns(sqlite3_stmt* statement) : statement(statement)
    {
        // Names are kept in result order, so their list index is also the SQLite column index.
        for (int i = 0, count = sqlite3_column_count(statement); i < count; ++i)
            names << QString::fromUtf8(sqlite3_column_name(statement, i));
    }
    int indexOf(const QString& name) const { return names.indexOf(name); }

    sqlite3_stmt* statement;
    QStringList names;
};

// A value of the current result row as the Qt driver would give it: text as text, whole
// numbers as 64-bit integers, real numbers as doubles, null as an empty text.
struct StatementValue {
    sqlite3_stmt* statement;
    QVariant operator()(int column) const
    {
        if (column < 0)
            return QVariant();
        switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(statement, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(statement, column);
        case SQLITE_NULL:
            // A null comes back as a null string variant, which reads as an empty text or 0, as
            // through the Qt driver.
            return QVariant(QVariant::String);
        default: {
            // The text is fetched before the byte count so that the count measures the UTF-8 form
            // of the value.
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
        }
        }
    }
};

// The model's rows read again with its own select statement, in one forward pass over the
// store's handle of its connection (the Qt driver's conversions cost more than the pass):
// the same statement over the same data gives the same rows in the same order. False when
// the model has not been selected or the statement fails.
bool rowsOfStatement(const QSqlTableModel* model, QList<GoodsRow>& rows)
{
    // The text is empty when the model has never run a select, which sends the caller to the
    // slower path.
    const QByteArray statement = model->query().lastQuery().toUtf8();
    sqlite3* db = sqliteHandle(model->database());
    sqlite3_stmt* query = nullptr;
    // Finalizing a null statement does nothing, so this cleanup also suits a failed prepare.
    if (statement.isEmpty() || !db
        || sqlite3_prepare_v2(db, statement.constData(), statement.size(), &query, nullptr) != SQLITE_OK) {
        VLOG_DEBUG(QStringLiteral("goods rows: %1").arg(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString()));
        sqlite3_finalize(query);
        return false;
    }
    // Columns are found by the statement's own names, so their order in the select does not
    // matter.
    const RowColumns columns(StatementColumns{query});
    const StatementValue value{query};
    int step;
    while ((step = sqlite3_step(query)) == SQLITE_ROW)
        rows.append(columns.row(value));
    // The statement is released before the result is judged, so both the success and failure paths
    // free it.
    sqlite3_finalize(query);
    // The fallback in rowsOfModel appends to the same list, so partial rows must go first, or they
    // would be read twice.
    if (step != SQLITE_DONE) {
        VLOG_DEBUG(QStringLiteral("goods rows: %1").arg(QString::fromUtf8(sqlite3_errstr(step))));
        rows.clear();
        return false;
    }
    return true;
}

} // namespace

GoodsRow rowFromRecord(const QSqlRecord& record)
{
    // Column indexes are looked up on every call, since each record may come from a different
    // result.
    return RowColumns(record).row([&record](int column) { return column < 0 ? QVariant() : record.value(column); });
}

// For barcodes "46", "46", "47" the result is {"46"}. Three equal ones insert the same text twice
// and are kept once; empty barcodes are skipped. The pointers refer into rows and are used only
// inside this call.
QSet<QString> repeatedBarcodes(const QList<GoodsRow>& rows)
{
    // The rows with a barcode sorted by its hash, equal hashes by the text: equal barcodes
    // end up side by side without a table entry per row.
    std::vector<std::pair<uint, const QString*>> barcodes;
    barcodes.reserve(size_t(rows.size()));
    for (const GoodsRow& row : rows)
        if (!row.barcode.isEmpty())
            barcodes.emplace_back(qHash(row.barcode), &row.barcode);
    // Ordering equal hashes by text keeps different barcodes that share a hash from interleaving
    // with equal ones.
    std::sort(barcodes.begin(), barcodes.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : *a.second < *b.second;
    });
    QSet<QString> repeated;
    for (size_t i = 1; i < barcodes.size(); ++i)
        if (barcodes[i].first == barcodes[i - 1].first && *barcodes[i].second == *barcodes[i - 1].second)
            repeated.insert(*barcodes[i].second);
    return repeated;
}

// storedRows is set only on the statement path, where the rows match what is stored. The model
// path includes any pending edits.
QList<GoodsRow> rowsOfModel(QSqlTableModel* model, bool* storedRows)
{
    QList<GoodsRow> rows;
    if (storedRows)
        *storedRows = false;
    if (!model)
        return rows;
    const auto* goodsModel = qobject_cast<const GoodsTableModel*>(model);
    // A dirty model holds edits that its select statement would not return.
    if (goodsModel && goodsModel->inStepWithSelect() && !model->isDirty() && rowsOfStatement(model, rows)) {
        if (storedRows)
            *storedRows = true;
        return rows;
    }
    // Without this, rowCount would count only the batches fetched so far.
    while (model->canFetchMore())
        model->fetchMore();
    const int count = model->rowCount();
    rows.reserve(count);
    const RowColumns columns(model->record());
    for (int row = 0; row < count; ++row)
        rows.append(columns.row([model, row](int column) {
            // Values come from the model itself, so pending edits of a dirty model are included.
            return column < 0 ? QVariant() : model->data(model->index(row, column), Qt::EditRole);
        }));
    return rows;
}

// The statement is prepared once per inserter and its column list stays fixed for every row.
GoodsInserter::GoodsInserter(qint64 devId, GoodsColumns columns)
    : devId(devId), columns(columns), query(velmora::db::database())
{
    QStringList names{QStringLiteral("dev_id"), QStringLiteral("intcode"), QStringLiteral("barcode"),
                      QStringLiteral("name"),   QStringLiteral("price"),   QStringLiteral("dept_id"),
                      QStringLiteral("goods_tag")};
    if (columns & GoodsColumn::Unit)
        names << QStringLiteral("unit");
    if (columns & GoodsColumn::UnitId)
        names << QStringLiteral("unit_id");
    if (columns & GoodsColumn::Excise)
        names << QStringLiteral("excise");
    if (columns & GoodsColumn::Country)
        names << QStringLiteral("country");
    // With seven fixed columns plus unit_id and excise, this gives nine names and "?" followed by
    // eight ",?".
    const QString placeholders = QStringLiteral("?") + QStringLiteral(",?").repeated(names.size() - 1);
    prepared = query.prepare(QStringLiteral("insert into goods (%1) values (%2)").arg(names.join(','), placeholders));
}

bool GoodsInserter::insert(const GoodsRow& row)
{
    if (!prepared)
        return false;
    // Binding is positional, so this order must match the names list built in the constructor.
    query.addBindValue(devId);
    query.addBindValue(textValue(row.intcode));
    query.addBindValue(textValue(row.barcode));
    query.addBindValue(textValue(row.name));
    query.addBindValue(row.price);
    query.addBindValue(row.deptId);
    query.addBindValue(row.goodsTag);
    if (columns & GoodsColumn::Unit)
        query.addBindValue(textValue(row.unit));
    if (columns & GoodsColumn::UnitId)
        query.addBindValue(row.unitId);
    if (columns & GoodsColumn::Excise)
        query.addBindValue(row.excise);
    if (columns & GoodsColumn::Country)
        query.addBindValue(row.country);
    return query.exec();
}

// Holds the last error of the query, whether from the prepare or from the latest insert.
QString GoodsInserter::errorText() const
{
    return query.lastError().text();
}

// The steps run in this order: open a transaction, delete, prepare, insert each row, commit. An
// early failure rolls back before any later step runs.
ReplaceResult replaceDeviceGoods(qint64 devId, Generation generation, const QList<GoodsRow>& rows)
{
    ReplaceResult result;
    QSqlDatabase db = velmora::db::database();
    if (!db.transaction()) {
        VLOG_DEBUG(QStringLiteral("goods import: no transaction: %1").arg(db.lastError().text()));
        result.status = ReplaceResult::DatabaseFailed;
        return result;
    }
    // A nonzero result from deleteGoodsByDevice counts as a failure.
    if (velmora::db::deleteGoodsByDevice(devId) != 0) {
        db.rollback();
        result.status = ReplaceResult::DeleteFailed;
        return result;
    }

    // RecordTable writes only unit; ApiUnitText adds unit_id and excise; ApiUnitCode also writes
    // country.
    const GoodsColumns columns = generation == Generation::RecordTable ? GoodsColumns(GoodsColumn::Unit)
                                 : generation == Generation::ApiUnitText
                                     ? GoodsColumn::UnitId | GoodsColumn::Excise
                                     : GoodsColumn::UnitId | GoodsColumn::Excise | GoodsColumn::Country;
    GoodsInserter insert(devId, columns);
    if (!insert.isPrepared()) {
        VLOG_DEBUG(QStringLiteral("goods import: %1").arg(insert.errorText()));
        db.rollback();
        result.status = ReplaceResult::DatabaseFailed;
        return result;
    }
    // A refused row is counted but does not stop the rows after it.
    for (const GoodsRow& row : rows)
        if (!insert.insert(row))
            ++result.refused;
    insert.finish();
    if (!db.commit()) {
        VLOG_DEBUG(QStringLiteral("goods import: commit: %1").arg(db.lastError().text()));
        db.rollback();
        // The refused count is dropped, since nothing was stored.
        result = ReplaceResult{ReplaceResult::DatabaseFailed, 0};
    }
    return result;
}

// Only stored rows are counted, and null barcodes are left out; GoodsInserter stores empty ones as
// null. A failed prepare or exec gives an empty set after a debug log.
QSet<QString> repeatedBarcodes(qint64 devId)
{
    QSet<QString> barcodes;
    QSqlQuery query(velmora::db::database());
    query.setForwardOnly(true);
    if (!query.prepare(QStringLiteral("select barcode from goods where dev_id=? and barcode is not null "
                                      "group by barcode having count(*) > 1"))) {
        VLOG_DEBUG(QStringLiteral("repeated barcodes: %1").arg(query.lastError().text()));
        return barcodes;
    }
    query.addBindValue(devId);
    if (!query.exec()) {
        VLOG_DEBUG(QStringLiteral("repeated barcodes: %1").arg(query.lastError().text()));
        return barcodes;
    }
    while (query.next())
        barcodes.insert(query.value(0).toString());
    return barcodes;
}

// The native error code "19" is SQLite's constraint result, reported by the driver as text. The
// capture runs greedily to the end, so it equals a bare column name only when the message ends
// with a single goods column. A text ending in "goods.dept_id" gives dept_id. A text naming two
// goods columns captures everything from the first one, matches neither name, and falls through to
// the generic text.
QString dbErrorText(const QSqlError& error)
{
    if (error.nativeErrorCode() == ConstraintFailed) {
        static const QRegularExpression column(QStringLiteral("goods\\.(.+)"));
        const QRegularExpressionMatch match = column.match(error.databaseText());
        if (match.hasMatch()) {
            const QString field = match.captured(1);
            if (field == QLatin1String("intcode"))
                return text("Некорректное значение в поле Вн.код");
            if (field == QLatin1String("dept_id"))
                return text("Не установлено обязательное поле Отдел");
        }
    }
    return text("Ошибка БД");
}

} // namespace goods
