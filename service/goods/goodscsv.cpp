/*
 * Reads and writes goods CSV files for the goods table. On the way in, decodeGoodsCsv turns the
 * raw bytes into UTF-8 and takes the header line, and findCsvColumns records the file's spelling
 * of each known column. Then windowCsvLayout or a caller picks a CsvLayout, and CsvGoodsRows reads
 * rows through a reader that asks for exactly that layout's columns. loadGoodsCsv wraps this in
 * one transaction that replaces a device's goods, inserting into the table columns that
 * layoutColumns names for the layout. goodsCsvText writes rows back under a header that reads back
 * as TagUnitIdExciseCountry.
 */
#include "goodscsv.h"

#include "common/csvreader.h"
#include "common/textdecoding.h"
#include "core/logging.h"
#include "model/amount.h"
#include "store/database.h"

#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>

namespace goods {

namespace {

// The canonical column names, indexed by CsvColumn. Their order must match the enum; the
// static_assert checks only the count.
const char* const ColumnNames[] = {"name", "intcode", "barcode", "price",   "dept", "tag",
                                   "unit", "unit_id", "excise",  "country", "okei"};
static_assert(std::size(ColumnNames) == size_t(CsvColumn::Count), "one name per column");

QString number(double value, const QLocale& locale)
{
    // The value is rounded half away from zero to two decimals, then written with the locale's
    // decimal sign and no grouping. For example, 1234.5 gives 1234 and 50 around the locale's
    // decimal point.
    QString text = locale.toString(roundHalfAway(value, 2), 'f', 2);
    text.remove(locale.groupSeparator());
    return text;
}

// Internal codes and barcodes are written as they are, unless the reader would take them
// apart or trim them.
QString plainField(const QString& value)
{
    // Quoting is needed for the separator, the quote and line ends, and for edge blanks the reader
    // would trim. Anything else is written bare: 00123 stays 00123, while " 12" is quoted.
    static const QString special = QStringLiteral(";\"\r\n");
    const bool quote = std::any_of(value.cbegin(), value.cend(), [](QChar c) { return special.contains(c); })
                       || value.startsWith(QLatin1Char(' ')) || value.endsWith(QLatin1Char(' '));
    return quote ? csvQuote(value) : value;
}

// The fields of one data line as the CSV library reads them.
struct Fields {
    std::string name;
    std::string intcode;
    std::string barcode;
    // Also receives the okei column in the Okei layouts.
    std::string unit;
    double price = 0;
    double excise = 0;
    // A 0 left here and a 0 read from the file both become department 1 in next().
    int dept = 0;
    // Stays 1 when the layout has no tag column.
    int tag = 1;
    int unitId = 0;
    int country = 0;
};

// The header name the reader asks for: the file's own spelling, or the column's name when the
// header lacks it, so that the reader reports that column as missing.
std::string headerName(const CsvHeaderNames& names, CsvColumn column)
{
    const QByteArray& name = names[size_t(column)];
    return name.isEmpty() ? std::string(ColumnNames[size_t(column)]) : name.toStdString();
}

} // namespace

// A row source for one layout. read fills the Fields members its layout has and returns false at
// the end of the data.
struct CsvGoodsRows::Source {
    virtual ~Source() = default;
    virtual bool read(Fields& fields) = 0;
};

namespace {

// Holds a reader of Count columns and the lambda that maps them to Fields. The constructor opens
// the data and reads the header at once, so a missing column throws there, before any row is read.
template <unsigned Count, class Read>
class LayoutSource : public CsvGoodsRows::Source
{
public:
    LayoutSource(const QString& fileName, const QByteArray& data, const CsvHeaderNames& names,
                 const std::array<CsvColumn, Count>& columns, Read read)
        : reader(openCsv<Count>(fileName, data)), readRow(read)
    {
        std::array<std::string, Count> header;
        for (unsigned i = 0; i < Count; ++i)
            header[i] = headerName(names, columns[i]);
        // std::apply passes the Count names to readCsvHeader as separate arguments in the order of
        // columns. The read lambda's read_row arguments must follow that same order.
        std::apply([this](const auto&... name) { readCsvHeader(*reader, name...); }, header);
    }

    bool read(Fields& fields) override { return readRow(*reader, fields); }

private:
    std::unique_ptr<CsvReader<Count>> reader;
    Read readRow;
};

template <unsigned Count, class Read>
std::unique_ptr<CsvGoodsRows::Source> source(const QString& fileName, const QByteArray& data,
                                             const CsvHeaderNames& names, const std::array<CsvColumn, Count>& columns,
                                             Read read)
{
    return std::make_unique<LayoutSource<Count, Read>>(fileName, data, names, columns, read);
}

using C = CsvColumn;

// Each case lists a layout's columns and a read_row call whose arguments follow that list one for
// one. A new layout needs both here, plus a mapping in layoutColumns.
std::unique_ptr<CsvGoodsRows::Source> makeSource(CsvLayout layout, const CsvHeaderNames& names, const QString& fileName,
                                                 const QByteArray& data)
{
    switch (layout) {
    case CsvLayout::Basic:
        return source<5>(fileName, data, names, {C::Name, C::Intcode, C::Barcode, C::Price, C::Dept},
                         [](auto& r, Fields& f) { return r.read_row(f.name, f.intcode, f.barcode, f.price, f.dept); });
    case CsvLayout::Tag:
        return source<6>(
            fileName, data, names, {C::Name, C::Intcode, C::Barcode, C::Price, C::Dept, C::Tag},
            [](auto& r, Fields& f) { return r.read_row(f.name, f.intcode, f.barcode, f.price, f.dept, f.tag); });
    case CsvLayout::TagUnit:
        return source<7>(fileName, data, names, {C::Name, C::Intcode, C::Barcode, C::Price, C::Dept, C::Tag, C::Unit},
                         [](auto& r, Fields& f) {
                             return r.read_row(f.name, f.intcode, f.barcode, f.price, f.dept, f.tag, f.unit);
                         });
    case CsvLayout::TagUnitId:
        return source<7>(fileName, data, names, {C::Name, C::Intcode, C::Barcode, C::Price, C::Dept, C::Tag, C::UnitId},
                         [](auto& r, Fields& f) {
                             return r.read_row(f.name, f.intcode, f.barcode, f.price, f.dept, f.tag, f.unitId);
                         });
    case CsvLayout::TagUnitExcise:
        return source<8>(fileName, data, names,
                         {C::Name, C::Intcode, C::Barcode, C::Price, C::Dept, C::Tag, C::Unit, C::Excise},
                         [](auto& r, Fields& f) {
                             return r.read_row(f.name, f.intcode, f.barcode, f.price, f.dept, f.tag, f.unit, f.excise);
                         });
    case CsvLayout::TagUnitIdExciseCountry:
        return source<9>(fileName, data, names,
                         {C::Name, C::Intcode, C::Barcode, C::Price, C::Dept, C::Tag, C::UnitId, C::Excise, C::Country},
                         [](auto& r, Fields& f) {
                             return r.read_row(f.name, f.intcode, f.barcode, f.price, f.dept, f.tag, f.unitId, f.excise,
                                               f.country);
                         });
    case CsvLayout::TagOkeiExciseCountry:
        return source<9>(fileName, data, names,
                         {C::Name, C::Intcode, C::Barcode, C::Price, C::Dept, C::Tag, C::Okei, C::Excise, C::Country},
                         [](auto& r, Fields& f) {
                             // Okei is read into the unit text, so these rows carry a unit string
                             // and no unit id.
                             return r.read_row(f.name, f.intcode, f.barcode, f.price, f.dept, f.tag, f.unit, f.excise,
                                               f.country);
                         });
    case CsvLayout::TagOkeiExcise:
        return source<8>(fileName, data, names,
                         {C::Name, C::Intcode, C::Barcode, C::Price, C::Dept, C::Tag, C::Okei, C::Excise},
                         [](auto& r, Fields& f) {
                             return r.read_row(f.name, f.intcode, f.barcode, f.price, f.dept, f.tag, f.unit, f.excise);
                         });
    }
    return nullptr;
}

} // namespace

QByteArray goodsCsvText(const QList<GoodsRow>& rows, const QLocale& locale)
{
    // This header reads back through findCsvColumns and windowCsvLayout as TagUnitIdExciseCountry,
    // because tag is found, unit is not, and unit_id and excise are.
    QString text = QStringLiteral("name;intcode;barcode;price;dept;tag;unit_id;excise;country\n");
    for (const GoodsRow& row : rows) {
        // Numbers are written signed, as the reader takes them back.
        text += QStringList{csvQuote(row.name),          plainField(row.intcode),     plainField(row.barcode),
                            number(row.price, locale),   QString::number(row.deptId), QString::number(row.goodsTag),
                            QString::number(row.unitId), number(row.excise, locale),  QString::number(row.country)}
                    .join(QLatin1Char(';'));
        text += QLatin1Char('\n');
    }
    // UTF-8 with a byte-order mark; lines end in LF only.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

CsvFileText decodeGoodsCsv(const QByteArray& raw)
{
    VLOG_DEBUG(QStringLiteral("PARSE GOODS for incorrect chars"));
    DecodedText decoded = decodeTextFile(raw);
    CsvFileText out;
    // On a decoding error only the error is set, and utf8 and header stay empty.
    if (!decoded.ok()) {
        out.error = decoded.error;
        return out;
    }
    out.utf8 = std::move(decoded.utf8);
    // The header is taken before control characters are blanked, so its CR is still present and
    // has to be cut off here.
    QByteArray header = out.utf8.left(out.utf8.indexOf('\n'));
    if (header.endsWith('\r'))
        header.chop(1);
    out.header = QString::fromUtf8(header);
    // Tabs, carriage returns and other control characters become blanks, which the reader
    // trims around fields.
    out.lineFeeds = blankControlCharacters(out.utf8);
    VLOG_DEBUG(QStringLiteral("finish"));
    return out;
}

CsvHeaderNames findCsvColumns(const QString& header, std::initializer_list<CsvColumn> wanted)
{
    CsvHeaderNames names;
    // Parts are compared untrimmed, and each part takes the first column it matches. A name that
    // appears twice keeps its first spelling: "Price;NAME;price" gives Price for price and NAME
    // for name.
    for (const QString& part : header.split(QLatin1Char(';'), Qt::KeepEmptyParts)) {
        for (CsvColumn column : wanted) {
            if (part.compare(QLatin1String(ColumnNames[size_t(column)]), Qt::CaseInsensitive) == 0) {
                QByteArray& name = names[size_t(column)];
                if (name.isEmpty())
                    name = part.toUtf8();
                break;
            }
        }
    }
    return names;
}

// The five columns that every layout reads.
bool hasRequiredColumns(const CsvHeaderNames& names)
{
    for (CsvColumn column : {C::Name, C::Intcode, C::Barcode, C::Price, C::Dept})
        if (names[size_t(column)].isEmpty())
            return false;
    return true;
}

// Picks the widest layout the header supports and never returns an Okei layout. For example,
// name;intcode;barcode;price;dept;tag;unit;excise reads as TagUnitExcise. The same header with
// unit_id in place of unit and without excise reads as TagUnitId.
CsvLayout windowCsvLayout(const CsvHeaderNames& names)
{
    const auto found = [&names](CsvColumn column) { return !names[size_t(column)].isEmpty(); };
    if (!found(C::Tag))
        return CsvLayout::Basic;
    if (found(C::Unit)) {
        if (!found(C::Excise))
            return CsvLayout::TagUnit;
        return found(C::UnitId) || found(C::Country) ? CsvLayout::TagUnitIdExciseCountry : CsvLayout::TagUnitExcise;
    }
    if (!found(C::UnitId))
        return CsvLayout::Tag;
    // A header with the unit code but no unit text keeps the code in its own column.
    return found(C::Excise) ? CsvLayout::TagUnitIdExciseCountry : CsvLayout::TagUnitId;
}

// Names the goods table columns the inserter fills beyond the common ones. The Okei layouts fill
// the unit text, because the okei column is read into it.
GoodsColumns layoutColumns(CsvLayout layout)
{
    switch (layout) {
    case CsvLayout::Basic:
    case CsvLayout::Tag:
        return {};
    case CsvLayout::TagUnit:
        return GoodsColumn::Unit;
    case CsvLayout::TagUnitId:
        return GoodsColumn::UnitId;
    case CsvLayout::TagUnitExcise:
    case CsvLayout::TagOkeiExcise:
        return GoodsColumn::Unit | GoodsColumn::Excise;
    case CsvLayout::TagUnitIdExciseCountry:
        return GoodsColumn::UnitId | GoodsColumn::Excise | GoodsColumn::Country;
    case CsvLayout::TagOkeiExciseCountry:
        return GoodsColumn::Unit | GoodsColumn::Excise | GoodsColumn::Country;
    }
    return {};
}

// Building the source reads the header, so a format error throws from this constructor.
CsvGoodsRows::CsvGoodsRows(CsvLayout layout, const CsvHeaderNames& names, const QString& fileName,
                           const QByteArray& utf8)
    : source(makeSource(layout, names, fileName, utf8)), layout(layout)
{
}

CsvGoodsRows::~CsvGoodsRows() = default;

bool CsvGoodsRows::next(GoodsRow& row)
{
    Fields fields;
    if (!source->read(fields))
        return false;
    // The row is reset first so that no value from the previous row survives.
    row = GoodsRow();
    row.name = QString::fromStdString(fields.name);
    row.intcode = QString::fromStdString(fields.intcode);
    row.barcode = QString::fromStdString(fields.barcode);
    row.unit = QString::fromStdString(fields.unit);
    // Amounts are held with the two decimals the table shows and the device receives.
    row.price = roundHalfAway(fields.price, 2);
    row.excise = roundHalfAway(fields.excise, 2);
    row.deptId = fields.dept == 0 ? 1 : fields.dept;
    // A Basic file has no tag, and a tag of 0 also means 1.
    row.goodsTag = layout == CsvLayout::Basic || fields.tag == 0 ? 1 : quint32(fields.tag);
    row.unitId = fields.unitId;
    row.country = fields.country;
    return true;
}

CsvLoadResult loadGoodsCsv(qint64 devId, CsvLayout layout, const CsvHeaderNames& names, const QString& fileName,
                           const QByteArray& utf8, const std::function<bool(int line)>& goOn)
{
    VLOG_DEBUG(QStringLiteral("LOAD GOODS start"));
    CsvLoadResult result;
    QSqlDatabase db = velmora::db::database();
    bool inTransaction = false;
    // Rolls back only if a transaction is open, logs the error, and returns the result with its
    // counts so far.
    const auto fail = [&](CsvLoadResult::Status status, const QString& error) {
        if (inTransaction)
            db.rollback();
        VLOG_WARNING(QStringLiteral("goods file %1 not loaded: %2").arg(fileName, error));
        result.status = status;
        result.error = error;
        return result;
    };
    try {
        // The header is read before anything changes.
        CsvGoodsRows rows(layout, names, fileName, utf8);
        if (!db.transaction())
            return fail(CsvLoadResult::DatabaseFailed, db.lastError().text());
        inTransaction = true;
        // The device's stored goods are removed inside the same transaction, so any later failure
        // restores them.
        if (velmora::db::deleteGoodsByDevice(devId) != 0)
            return fail(CsvLoadResult::DatabaseFailed, QStringLiteral("delete failed"));
        GoodsInserter insert(devId, layoutColumns(layout));
        if (!insert.isPrepared())
            return fail(CsvLoadResult::DatabaseFailed, insert.errorText());
        int line = 1;
        GoodsRow row;
        for (;;) {
            VLOG_DEBUG(QStringLiteral("PARSE CSV LINE start"));
            if (!rows.next(row))
                break;
            VLOG_DEBUG(QStringLiteral("PARSE CSV LINE finish"));
            ++result.rows;
            VLOG_DEBUG(QStringLiteral("INSERT LINE start"));
            // A refused row is counted, and the loop goes on.
            if (!insert.insert(row))
                ++result.refused;
            VLOG_DEBUG(QStringLiteral("INSERT LINE finish"));
            ++line;
            // A callback that returns false stops the loop after the current row. The rows
            // inserted so far are still committed.
            if (goOn && !goOn(line)) {
                result.status = CsvLoadResult::Cancelled;
                break;
            }
        }
        insert.finish();
        if (!db.commit())
            return fail(CsvLoadResult::DatabaseFailed, db.lastError().text());
    } catch (const io::error::base& error) {
        return fail(CsvLoadResult::FormatError, QString::fromUtf8(error.what()));
    }
    VLOG_DEBUG(QStringLiteral("LOAD GOODS finish"));
    return result;
}

} // namespace goods
