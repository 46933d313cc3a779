/*
 * Stores one device's goods rows in the local table "goods" and reports on them.
 * replaceDeviceGoods opens a transaction, deletes the device's rows, and builds a GoodsInserter
 * with the columns of the device's generation. It then inserts each row and counts the refused
 * ones, releases the statement and commits; a failure before or at commit rolls everything back.
 * Repeated barcodes are found either in memory by sorting or by a grouped query. dbErrorText turns
 * a constraint refusal into a text for the user.
 */
#include "goodstable.h"

#include "core/logging.h"
#include "store/database.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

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
    return value.isEmpty() ? QVariant(QVariant::String) : QVariant(value);
}

} // namespace

// Minor 58 gives RecordTable, 59 and 63 give ApiUnitText, and 64 gives ApiUnitCode.
Generation generationOf(int minor)
{
    if (minor < 59)
        return Generation::RecordTable;
    return minor > 63 ? Generation::ApiUnitCode : Generation::ApiUnitText;
}

QSet<QString> repeatedBarcodes(const QList<GoodsRow>& rows)
{
    // The rows with a barcode sorted by its hash, equal hashes by the text: equal barcodes
    // end up side by side without a table entry per row.
    std::vector<std::pair<uint, const QString*>> barcodes;
    // Rows with an empty barcode are skipped, so the row count is an upper bound and no
    // reallocation happens.
    barcodes.reserve(size_t(rows.size()));
    for (const GoodsRow& row : rows)
        if (!row.barcode.isEmpty())
            barcodes.emplace_back(qHash(row.barcode), &row.barcode);
    std::sort(barcodes.begin(), barcodes.end(), [](const auto& a, const auto& b) {
        // Ties in hash fall back to text order, so two different barcodes that share a hash cannot
        // separate two copies of either.
        return a.first != b.first ? a.first < b.first : *a.second < *b.second;
    });
    QSet<QString> repeated;
    // Each entry is compared only with its predecessor. For barcodes "A","B","A", the two "A"
    // entries become neighbours and the set gets {"A"}. A barcode held three times is inserted
    // twice, and the set keeps one copy.
    for (size_t i = 1; i < barcodes.size(); ++i)
        if (barcodes[i].first == barcodes[i - 1].first && *barcodes[i].second == *barcodes[i - 1].second)
            repeated.insert(*barcodes[i].second);
    return repeated;
}

GoodsInserter::GoodsInserter(qint64 devId, GoodsColumns columns)
    : devId(devId), columns(columns), query(velmora::db::database())
{
    QStringList names{QStringLiteral("dev_id"),   QStringLiteral("intcode"), QStringLiteral("barcode"),
                      QStringLiteral("name"),     QStringLiteral("price"),   QStringLiteral("dept_id"),
                      QStringLiteral("goods_tag")};
    if (columns & GoodsColumn::Unit)
        names << QStringLiteral("unit");
    if (columns & GoodsColumn::UnitId)
        names << QStringLiteral("unit_id");
    if (columns & GoodsColumn::Excise)
        names << QStringLiteral("excise");
    if (columns & GoodsColumn::Country)
        names << QStringLiteral("country");
    // One placeholder per name. The seven fixed columns plus Unit alone give eight names and
    // "?,?,?,?,?,?,?,?".
    const QString placeholders = QStringLiteral("?") + QStringLiteral(",?").repeated(names.size() - 1);
    // When preparing fails, insert refuses every row, and the caller checks isPrepared before
    // inserting.
    prepared = query.prepare(QStringLiteral("insert into goods (%1) values (%2)").arg(names.join(','), placeholders));
}

bool GoodsInserter::insert(const GoodsRow& row)
{
    if (!prepared)
        return false;
    // Values are bound by position, so the order and the column checks here must match the name
    // list built in the constructor.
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

QString GoodsInserter::errorText() const
{
    return query.lastError().text();
}

ReplaceResult replaceDeviceGoods(qint64 devId, Generation generation, const QList<GoodsRow>& rows)
{
    ReplaceResult result;
    QSqlDatabase db = velmora::db::database();
    if (!db.transaction()) {
        VLOG_DEBUG(QStringLiteral("goods import: no transaction: %1").arg(db.lastError().text()));
        result.status = ReplaceResult::DatabaseFailed;
        return result;
    }
    // A nonzero result is taken as a failed delete. The rollback keeps the old rows untouched.
    if (velmora::db::deleteGoodsByDevice(devId) != 0) {
        db.rollback();
        result.status = ReplaceResult::DeleteFailed;
        return result;
    }

    // RecordTable writes the unit text. ApiUnitText writes the unit id and excise, and ApiUnitCode
    // adds the country; every other optional column stays null.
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
    // A refused row is only counted. The rows inserted before and after it stay in the same
    // transaction.
    for (const GoodsRow& row : rows)
        if (!insert.insert(row))
            ++result.refused;
    insert.finish();
    if (!db.commit()) {
        VLOG_DEBUG(QStringLiteral("goods import: commit: %1").arg(db.lastError().text()));
        db.rollback();
        // refused is reset to 0 because the rollback leaves none of the rows stored.
        result = ReplaceResult{ReplaceResult::DatabaseFailed, 0};
    }
    return result;
}

QSet<QString> repeatedBarcodes(qint64 devId)
{
    QSet<QString> barcodes;
    QSqlQuery query(velmora::db::database());
    query.setForwardOnly(true);
    // Barcodes stored as null (every empty barcode, through textValue) are excluded, so empty
    // barcodes never count as repeats.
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

QString dbErrorText(const QSqlError& error)
{
    // The capture runs from the first "goods." to the end of the database text. A message naming
    // several columns captures more than one name and falls through to the generic text.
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
