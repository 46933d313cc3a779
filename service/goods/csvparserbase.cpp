/*
 * Imports goods from CSV text into a table model, choosing one of five parser classes from the
 * columns its header names. create finds the column names and picks the class. Each class stores
 * its nine column names in a fixed order, and its import turns them into header names and a layout
 * for importRows. importRows reads the rows, inserts and submits each one inside one transaction
 * on the model's database, and reports progress, database errors and the error count through
 * signals; a cancel is seen only between rows.
 */
#include "csvparserbase.h"

#include "core/logging.h"

#include <QSqlDatabase>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QVariant>

using goods::CsvColumn;
using goods::CsvHeaderNames;
using goods::CsvLayout;

namespace {

// The importers write empty texts as empty, not as null.
QVariant text(const QString& value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

void set(QSqlRecord& record, const char* field, const QVariant& value)
{
    // Marking the field generated makes the model include it in the row it writes.
    const QString name = QString::fromLatin1(field);
    record.setValue(name, value);
    record.setGenerated(name, true);
}

} // namespace

CsvParserBase::CsvParserBase(QObject* parent) : QObject(parent) {}

QSharedPointer<CsvParserBase> CsvParserBase::create(const QString& header)
{
    const goods::CsvHeaderNames names = goods::findCsvColumns(
        header, {CsvColumn::Name, CsvColumn::Intcode, CsvColumn::Barcode, CsvColumn::Price, CsvColumn::Dept,
                 CsvColumn::Tag, CsvColumn::Unit, CsvColumn::Excise, CsvColumn::Okei, CsvColumn::Country});
    // A header missing a required column gives a null pointer.
    if (!goods::hasRequiredColumns(names))
        return {};
    const auto n = [&names](CsvColumn column) { return names[size_t(column)]; };
    const auto found = [&names](CsvColumn column) { return !names[size_t(column)].isEmpty(); };
    const QByteArray name = n(CsvColumn::Name), intcode = n(CsvColumn::Intcode), barcode = n(CsvColumn::Barcode),
                     price = n(CsvColumn::Price), dept = n(CsvColumn::Dept), tag = n(CsvColumn::Tag);
    // Without a tag column, only the five required columns are used.
    if (!found(CsvColumn::Tag))
        return QSharedPointer<CsvParserV1>::create(name, intcode, barcode, price, dept);
    const bool okei = found(CsvColumn::Okei);
    const bool excise = found(CsvColumn::Excise);
    // The present columns decide the class. Tag with unit and no excise gives V3; tag, unit and
    // excise with no okei give V4; tag alone gives V2; tag and okei without excise give V3, with
    // the okei name as the unit. Every other mix with a tag, such as tag, okei and excise, or all
    // four, falls through to V5.
    if (found(CsvColumn::Unit)) {
        if (!excise)
            return QSharedPointer<CsvParserV3>::create(name, intcode, barcode, price, dept, tag, n(CsvColumn::Unit));
        if (!okei)
            return QSharedPointer<CsvParserV4>::create(name, intcode, barcode, price, dept, tag, n(CsvColumn::Unit),
                                                       n(CsvColumn::Excise));
    } else if (!okei) {
        return QSharedPointer<CsvParserV2>::create(name, intcode, barcode, price, dept, tag);
    } else if (!excise) {
        // The okei column is the unit text this header offers.
        return QSharedPointer<CsvParserV3>::create(name, intcode, barcode, price, dept, tag, n(CsvColumn::Okei));
    }
    // The country name may be empty here; V5's import then picks the layout without a country.
    return QSharedPointer<CsvParserV5>::create(name, intcode, barcode, price, dept, tag, n(CsvColumn::Okei),
                                               n(CsvColumn::Excise), n(CsvColumn::Country));
}

void CsvParserBase::cancel()
{
    // Only sets the flag; importRows reads it after each row, so the row in progress is still
    // written.
    cancelRequested = true;
}

goods::CsvHeaderNames CsvParserBase::requiredNames() const
{
    // The slots for tag, unit, okei, excise and country stay empty; the derived imports fill in
    // the ones they use.
    goods::CsvHeaderNames names;
    for (CsvColumn column :
         {CsvColumn::Name, CsvColumn::Intcode, CsvColumn::Barcode, CsvColumn::Price, CsvColumn::Dept})
        names[size_t(column)] = columnNames[size_t(column)];
    return names;
}

void CsvParserBase::importRows(goods::CsvLayout layout, const goods::CsvHeaderNames& names, const QString& fileName,
                               const QByteArray& data, QSqlTableModel* model, qint64 devId, bool stopOnError)
{
    // Header errors leave here, before anything has begun.
    goods::CsvGoodsRows rows(layout, names, fileName, data);
    const goods::GoodsColumns columns = goods::layoutColumns(layout);
    // The transaction must be the one the model writes through.
    QSqlDatabase db = model->database();
    db.transaction();
    // Drops the model's pending rows, undoes the transaction and reloads the model so it shows
    // what is stored.
    const auto rollBack = [model, &db]() {
        model->revertAll();
        db.rollback();
        model->select();
    };
    // line starts at 1 and is bumped after each row, so the first progress signal comes after the
    // 99th row and carries 100.
    int line = 1;
    int failedInserts = 0;
    int failedSubmits = 0;
    try {
        goods::GoodsRow row;
        for (;;) {
            VLOG_DEBUG(QStringLiteral("PARSE CSV LINE start"));
            if (!rows.next(row))
                break;
            VLOG_DEBUG(QStringLiteral("PARSE CSV LINE finish"));
            QSqlRecord record = model->record();
            set(record, "dev_id", devId);
            set(record, "intcode", text(row.intcode));
            set(record, "barcode", text(row.barcode));
            set(record, "name", text(row.name));
            set(record, "price", row.price);
            set(record, "dept_id", row.deptId);
            set(record, "goods_tag", row.goodsTag);
            if (columns & goods::GoodsColumn::Unit)
                set(record, "unit", text(row.unit));
            if (columns & goods::GoodsColumn::Excise)
                set(record, "excise", row.excise);
            if (columns & goods::GoodsColumn::Country)
                set(record, "country", row.country);
            VLOG_DEBUG(QStringLiteral("INSERT LINE start"));
            // A row that fails to insert or to submit is counted; with stopOnError, the error is
            // sent and the loop ends.
            if (!model->insertRecord(-1, record)) {
                ++failedInserts;
                if (stopOnError) {
                    emit dberror(model->lastError());
                    break;
                }
            } else if (!model->submitAll()) {
                ++failedSubmits;
                if (stopOnError) {
                    emit dberror(model->lastError());
                    break;
                }
                // Without stopOnError, the refused row is dropped from the model so the next
                // submitAll does not send it again.
                model->revertAll();
            }
            VLOG_DEBUG(QStringLiteral("INSERT LINE finish"));
            // A cancel ends the loop after the current row; unless stopOnError met an error, the
            // rows read so far are committed.
            if (cancelRequested)
                break;
            if (++line % 100 == 0)
                emit progress(line);
        }
    } catch (...) {
        // Any exception from reading or writing undoes everything and is passed on to the caller.
        rollBack();
        throw;
    }
    const int errors = failedInserts + failedSubmits;
    // With stopOnError, a single failure undoes the whole file; otherwise the good rows are
    // committed and the failures are only counted. For example, 3 refused rows out of 500 without
    // stopOnError commit 497 rows and finish with 3.
    if (stopOnError && errors > 0)
        rollBack();
    else
        db.commit();
    emit finish(errors);
}

CsvParserV1::CsvParserV1(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode,
                         const QByteArray& price, const QByteArray& dept, QObject* parent)
    : CsvParserBase(parent)
{
    // Positions 0 to 4 hold the required names; the remaining four stay empty.
    columnNames = {name, intcode, barcode, price, dept, {}, {}, {}, {}};
}

void CsvParserV1::import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                         bool stopOnError)
{
    importRows(CsvLayout::Basic, requiredNames(), fileName, data, model, devId, stopOnError);
}

CsvParserV2::CsvParserV2(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode,
                         const QByteArray& price, const QByteArray& dept, const QByteArray& tag, QObject* parent)
    : CsvParserBase(parent)
{
    columnNames = {name, intcode, barcode, price, dept, tag, {}, {}, {}};
}

void CsvParserV2::import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                         bool stopOnError)
{
    CsvHeaderNames names = requiredNames();
    // Position 5 in columnNames holds the tag name, whatever index the enum gives Tag.
    names[size_t(CsvColumn::Tag)] = columnNames[5];
    importRows(CsvLayout::Tag, names, fileName, data, model, devId, stopOnError);
}

CsvParserV3::CsvParserV3(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode,
                         const QByteArray& price, const QByteArray& dept, const QByteArray& tag, const QByteArray& unit,
                         QObject* parent)
    : CsvParserBase(parent)
{
    columnNames = {name, intcode, barcode, price, dept, tag, unit, {}, {}};
}

void CsvParserV3::import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                         bool stopOnError)
{
    CsvHeaderNames names = requiredNames();
    names[size_t(CsvColumn::Tag)] = columnNames[5];
    names[size_t(CsvColumn::Unit)] = columnNames[6];
    importRows(CsvLayout::TagUnit, names, fileName, data, model, devId, stopOnError);
}

CsvParserV4::CsvParserV4(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode,
                         const QByteArray& price, const QByteArray& dept, const QByteArray& tag, const QByteArray& unit,
                         const QByteArray& excise, QObject* parent)
    : CsvParserBase(parent)
{
    columnNames = {name, intcode, barcode, price, dept, tag, unit, excise, {}};
}

void CsvParserV4::import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                         bool stopOnError)
{
    CsvHeaderNames names = requiredNames();
    names[size_t(CsvColumn::Tag)] = columnNames[5];
    names[size_t(CsvColumn::Unit)] = columnNames[6];
    names[size_t(CsvColumn::Excise)] = columnNames[7];
    importRows(CsvLayout::TagUnitExcise, names, fileName, data, model, devId, stopOnError);
}

CsvParserV5::CsvParserV5(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode,
                         const QByteArray& price, const QByteArray& dept, const QByteArray& tag, const QByteArray& okei,
                         const QByteArray& excise, const QByteArray& country, QObject* parent)
    : CsvParserBase(parent)
{
    // Position 6 holds the okei name here, where V3 and V4 keep the unit name.
    columnNames = {name, intcode, barcode, price, dept, tag, okei, excise, country};
}

void CsvParserV5::import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                         bool stopOnError)
{
    CsvHeaderNames names = requiredNames();
    names[size_t(CsvColumn::Tag)] = columnNames[5];
    names[size_t(CsvColumn::Okei)] = columnNames[6];
    names[size_t(CsvColumn::Excise)] = columnNames[7];
    names[size_t(CsvColumn::Country)] = columnNames[8];
    importRows(columnNames[8].isEmpty() ? CsvLayout::TagOkeiExcise : CsvLayout::TagOkeiExciseCountry, names, fileName,
               data, model, devId, stopOnError);
}
