#include "goodstable.h"

#include "database.h"
#include "logging.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStringList>
#include <QVariant>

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

Generation generationOf(int minor)
{
    if (minor < 59)
        return Generation::RecordTable;
    return minor > 63 ? Generation::ApiUnitCode : Generation::ApiUnitText;
}

GoodsRow rowFromRecord(const QSqlRecord& record)
{
    GoodsRow row;
    row.intcode = record.value(QStringLiteral("intcode")).toString();
    row.barcode = record.value(QStringLiteral("barcode")).toString();
    row.name = record.value(QStringLiteral("name")).toString();
    row.unit = record.value(QStringLiteral("unit")).toString();
    row.price = record.value(QStringLiteral("price")).toDouble();
    row.excise = record.value(QStringLiteral("excise")).toDouble();
    row.unitId = record.value(QStringLiteral("unit_id")).toInt();
    row.country = record.value(QStringLiteral("country")).toInt();
    row.deptId = record.value(QStringLiteral("dept_id")).toInt();
    row.goodsTag = record.value(QStringLiteral("goods_tag")).toUInt();
    return row;
}

QList<GoodsRow> rowsOfModel(QSqlTableModel* model)
{
    QList<GoodsRow> rows;
    if (!model)
        return rows;
    while (model->canFetchMore())
        model->fetchMore();
    const int count = model->rowCount();
    rows.reserve(count);
    for (int row = 0; row < count; ++row)
        rows.append(rowFromRecord(model->record(row)));
    return rows;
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
    if (velmora::db::deleteGoodsByDevice(devId) != 0) {
        db.rollback();
        result.status = ReplaceResult::DeleteFailed;
        return result;
    }

    QStringList columns{QStringLiteral("dev_id"), QStringLiteral("intcode"), QStringLiteral("barcode"),
                        QStringLiteral("name"),   QStringLiteral("price"),   QStringLiteral("dept_id"),
                        QStringLiteral("goods_tag")};
    if (generation == Generation::RecordTable)
        columns << QStringLiteral("unit");
    else
        columns << QStringLiteral("unit_id") << QStringLiteral("excise");
    if (generation == Generation::ApiUnitCode)
        columns << QStringLiteral("country");

    QSqlQuery insert(db);
    const QString placeholders = QStringLiteral("?") + QStringLiteral(",?").repeated(columns.size() - 1);
    if (!insert.prepare(QStringLiteral("insert into goods (%1) values (%2)").arg(columns.join(','), placeholders))) {
        VLOG_DEBUG(QStringLiteral("goods import: %1").arg(insert.lastError().text()));
        db.rollback();
        result.status = ReplaceResult::DatabaseFailed;
        return result;
    }
    for (const GoodsRow& row : rows) {
        insert.addBindValue(devId);
        insert.addBindValue(textValue(row.intcode));
        insert.addBindValue(textValue(row.barcode));
        insert.addBindValue(textValue(row.name));
        insert.addBindValue(row.price);
        insert.addBindValue(row.deptId);
        insert.addBindValue(row.goodsTag);
        if (generation == Generation::RecordTable) {
            insert.addBindValue(textValue(row.unit));
        } else {
            insert.addBindValue(row.unitId);
            insert.addBindValue(row.excise);
        }
        if (generation == Generation::ApiUnitCode)
            insert.addBindValue(row.country);
        if (!insert.exec())
            ++result.refused;
    }
    insert.finish();
    if (!db.commit()) {
        VLOG_DEBUG(QStringLiteral("goods import: commit: %1").arg(db.lastError().text()));
        db.rollback();
        result = ReplaceResult{ReplaceResult::DatabaseFailed, 0};
    }
    return result;
}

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
