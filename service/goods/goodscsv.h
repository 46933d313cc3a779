#pragma once

#include "goodsexchange/goodstable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <memory>

class QLocale;

// Goods CSV files: the one column set the goods window writes, the decoding of a file it
// loads, the columns found in its header and the readers of the column sets it reads.
namespace goods {

// The text of a goods file: UTF-8 with a byte-order mark, the header line
// "name;intcode;barcode;price;dept;tag;unit_id;excise;country", then one line per row. The
// name is always quoted, internal code and barcode only when they hold ";", a double quote or
// a line break; price and excise are written in the locale's number format with 2 decimals
// (rounded half away from zero, as the table shows them) and without group separators.
QByteArray goodsCsvText(const QList<GoodsRow>& rows, const QLocale& locale);

// A loaded file turned into what the readers take: the header line, and the whole data
// (header included) as UTF-8 with every character below or equal to a blank, the line feed
// excepted, replaced by a blank.
struct CsvFileText {
    QString header;
    QByteArray utf8;
    int lineFeeds = 0;
    QString error; // the file is refused (decodeTextFile): why, naming its line
};
// The encoding is decided on the whole file (decodeTextFile): UTF-8 or Windows-1251, or
// the encoding a byte-order mark names; a file that cannot be decoded whole is refused and
// gives no text.
CsvFileText decodeGoodsCsv(const QByteArray& raw);

// The columns a goods file may carry. Okei is the unit text under the importer family's name.
enum class CsvColumn { Name, Intcode, Barcode, Price, Dept, Tag, Unit, UnitId, Excise, Country, Okei, Count };
// The header names of the columns found, spelled as the file spells them (UTF-8); empty for
// a column not found.
using CsvHeaderNames = std::array<QByteArray, size_t(CsvColumn::Count)>;

// Splits the header line at every ";" and finds the wanted columns by name without regard to
// letter case; parts are neither trimmed nor unquoted, and the first part naming a column
// wins.
CsvHeaderNames findCsvColumns(const QString& header, std::initializer_list<CsvColumn> wanted);
// True when name, intcode, barcode, price and dept were all found.
bool hasRequiredColumns(const CsvHeaderNames& names);

// The column sets a reader reads, after name, intcode, barcode, price and dept.
enum class CsvLayout {
    Basic,                  // none; every item subject is 1
    Tag,                    // tag
    TagUnit,                // tag, unit (text)
    TagUnitId,              // tag, unit_id
    TagUnitExcise,          // tag, unit (text), excise
    TagUnitIdExciseCountry, // tag, unit_id, excise, country
    TagOkeiExciseCountry,   // tag, okei (unit text), excise, country
    TagOkeiExcise,          // tag, okei (unit text), excise
};

// The reader the goods window picks for the columns of a header that has the required ones.
CsvLayout windowCsvLayout(const CsvHeaderNames& names);
// The columns of "goods" a layout fills beyond the seven every row gets.
GoodsColumns layoutColumns(CsvLayout layout);

// The data rows of a goods file, one at a time, with the columns of one layout. Format
// errors leave the constructor (header) and next() (data) as the CSV library's exceptions.
class CsvGoodsRows
{
public:
    CsvGoodsRows(CsvLayout layout, const CsvHeaderNames& names, const QString& fileName, const QByteArray& utf8);
    ~CsvGoodsRows();

    // The next data row, with a department and item subject of 0 read as 1; false at the end.
    bool next(GoodsRow& row);

    struct Source;

private:
    std::unique_ptr<Source> source;
    CsvLayout layout;
};

// What loading a file into the table came to.
struct CsvLoadResult {
    enum Status {
        Done,           // the old rows are gone, every accepted row is stored
        Cancelled,      // the rows read before the cancel replace the old ones
        FormatError,    // nothing changed: the file is malformed (error says where)
        DatabaseFailed, // nothing changed: the delete, the transaction or the commit failed
    };
    Status status = Done;
    int rows = 0;    // data rows read
    int refused = 0; // rows the table refused
    QString error;
};

// Replaces every row of the device by the rows of a decoded file inside one transaction:
// a format error anywhere, or a failed delete or commit, rolls back and keeps the old rows.
// goOn is asked after every row with the count of lines read so far (header included) and
// stops the load when it says no.
CsvLoadResult loadGoodsCsv(qint64 devId, CsvLayout layout, const CsvHeaderNames& names, const QString& fileName,
                           const QByteArray& utf8, const std::function<bool(int line)>& goOn);

} // namespace goods
