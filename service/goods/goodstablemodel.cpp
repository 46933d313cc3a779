#include "goodstablemodel.h"

#include "core/logging.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QVariant>

#include <sqlite3.h>

GoodsTableModel::GoodsTableModel(QObject* parent, const QSqlDatabase& db) : SqliteTableModel(parent, db) {}

bool GoodsTableModel::select()
{
    inStep = SqliteTableModel::select();
    return inStep;
}

bool GoodsTableModel::insertRows(int row, int count, const QModelIndex& parent)
{
    inStep = false;
    return SqliteTableModel::insertRows(row, count, parent);
}

void GoodsTableModel::beforeWrite()
{
    inStep = false;
    SqliteTableModel::beforeWrite();
}

namespace goods {

namespace {

// The columns a row is read from, found once by name; -1 for a column the table lacks,
// which reads as empty.
struct RowColumns {
    template <class Fields>
    explicit RowColumns(const Fields& fields)
        : intcode(fields.indexOf(QStringLiteral("intcode"))),
          barcode(fields.indexOf(QStringLiteral("barcode"))),
          name(fields.indexOf(QStringLiteral("name"))),
          unit(fields.indexOf(QStringLiteral("unit"))),
          price(fields.indexOf(QStringLiteral("price"))),
          excise(fields.indexOf(QStringLiteral("excise"))),
          unitId(fields.indexOf(QStringLiteral("unit_id"))),
          country(fields.indexOf(QStringLiteral("country"))),
          deptId(fields.indexOf(QStringLiteral("dept_id"))),
          goodsTag(fields.indexOf(QStringLiteral("goods_tag")))
    {
    }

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
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    return handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0
               ? *static_cast<sqlite3* const*>(handle.constData())
               : nullptr;
}

// The columns of a statement result by name, as RowColumns reads them.
struct StatementColumns {
    explicit StatementColumns(sqlite3_stmt* statement) : statement(statement)
    {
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
            return QVariant(QVariant::String);
        default: {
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
    const QByteArray statement = model->query().lastQuery().toUtf8();
    sqlite3* db = sqliteHandle(model->database());
    sqlite3_stmt* query = nullptr;
    if (statement.isEmpty() || !db
        || sqlite3_prepare_v2(db, statement.constData(), statement.size(), &query, nullptr) != SQLITE_OK) {
        VLOG_DEBUG(QStringLiteral("goods rows: %1").arg(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString()));
        sqlite3_finalize(query);
        return false;
    }
    const RowColumns columns(StatementColumns{query});
    const StatementValue value{query};
    int step;
    while ((step = sqlite3_step(query)) == SQLITE_ROW)
        rows.append(columns.row(value));
    sqlite3_finalize(query);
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
    return RowColumns(record).row([&record](int column) { return column < 0 ? QVariant() : record.value(column); });
}

QList<GoodsRow> rowsOfModel(QSqlTableModel* model, bool* storedRows)
{
    QList<GoodsRow> rows;
    if (storedRows)
        *storedRows = false;
    if (!model)
        return rows;
    const auto* goodsModel = qobject_cast<const GoodsTableModel*>(model);
    if (goodsModel && goodsModel->inStepWithSelect() && !model->isDirty() && rowsOfStatement(model, rows)) {
        if (storedRows)
            *storedRows = true;
        return rows;
    }
    while (model->canFetchMore())
        model->fetchMore();
    const int count = model->rowCount();
    rows.reserve(count);
    const RowColumns columns(model->record());
    for (int row = 0; row < count; ++row)
        rows.append(columns.row([model, row](int column) {
            return column < 0 ? QVariant() : model->data(model->index(row, column), Qt::EditRole);
        }));
    return rows;
}

} // namespace goods
