/*
 * Builds the five importers' column lists and turns each import into one call of importRows. A
 * constructor stores the file's spellings of the header names in the nine slots of columnNames and
 * leaves empty the slots its version does not read. import() copies the slots it reads into a
 * CsvHeaderNames indexed by CsvColumn, picks the matching layout and leaves the rest of the work
 * to the base class. The slot order is the one columns() reports, so it must stay in step with the
 * constructors' argument order.
 */
#include "csvparsers.h"

using goods::CsvColumn;
using goods::CsvHeaderNames;
using goods::CsvLayout;

CsvParserV1::CsvParserV1(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode,
                         const QByteArray& price, const QByteArray& dept, QObject* parent)
    : CsvParserBase(parent)
{
    // Slots 5 to 8 stay empty because this layout reads none of them, and requiredNames() takes
    // only slots 0 to 4.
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
    // Slot 5 always holds the tag name. Optional names are placed by their CsvColumn index, not by
    // their slot number.
    names[size_t(CsvColumn::Tag)] = columnNames[5];
    importRows(CsvLayout::Tag, names, fileName, data, model, devId, stopOnError);
}

CsvParserV3::CsvParserV3(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode,
                         const QByteArray& price, const QByteArray& dept, const QByteArray& tag,
                         const QByteArray& unit, QObject* parent)
    : CsvParserBase(parent)
{
    columnNames = {name, intcode, barcode, price, dept, tag, unit, {}, {}};
}

void CsvParserV3::import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                         bool stopOnError)
{
    CsvHeaderNames names = requiredNames();
    names[size_t(CsvColumn::Tag)] = columnNames[5];
    // Slot 6 goes to the Unit column, which the reader keeps as the unit text.
    names[size_t(CsvColumn::Unit)] = columnNames[6];
    importRows(CsvLayout::TagUnit, names, fileName, data, model, devId, stopOnError);
}

CsvParserV4::CsvParserV4(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode,
                         const QByteArray& price, const QByteArray& dept, const QByteArray& tag,
                         const QByteArray& unit, const QByteArray& excise, QObject* parent)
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
                         const QByteArray& price, const QByteArray& dept, const QByteArray& tag,
                         const QByteArray& okei, const QByteArray& excise, const QByteArray& country,
                         QObject* parent)
    : CsvParserBase(parent)
{
    columnNames = {name, intcode, barcode, price, dept, tag, okei, excise, country};
}

void CsvParserV5::import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                         bool stopOnError)
{
    CsvHeaderNames names = requiredNames();
    names[size_t(CsvColumn::Tag)] = columnNames[5];
    // Slot 6 holds the okei spelling and goes to the Okei column, whose values the reader stores
    // as the unit text, as V3's unit column does.
    names[size_t(CsvColumn::Okei)] = columnNames[6];
    names[size_t(CsvColumn::Excise)] = columnNames[7];
    names[size_t(CsvColumn::Country)] = columnNames[8];
    // An empty country slot picks the layout without country, so the empty name set just above is
    // never asked for. For example, a header with no country column imports as TagOkeiExcise, and
    // every row's country stays 0.
    importRows(columnNames[8].isEmpty() ? CsvLayout::TagOkeiExcise : CsvLayout::TagOkeiExciseCountry, names,
               fileName, data, model, devId, stopOnError);
}
