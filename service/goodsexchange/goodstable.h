#pragma once

#include <QFlags>
#include <QList>
#include <QSet>
#include <QSqlQuery>
#include <QString>
#include <QtGlobal>

class QSqlError;

// The local goods table of one device as it is exchanged with the device and checked: one
// value record per row, replacing the device's rows, the repeated barcodes, and the texts of
// the database's refusals. The rows of the goods window's table model are read in
// goods/goodstablemodel.h.
namespace goods {

// How a device keeps its goods, by firmware minor version.
enum class Generation {
    RecordTable, // below 59: a table of 128-byte records
    ApiUnitText, // 59 to 63: goods items, the unit as a text
    ApiUnitCode, // 64 and above: goods items, the unit as a measure code, and a country
};
Generation generationOf(int minor);

// One row of the table "goods". An empty or null column reads as an empty text or 0.
struct GoodsRow {
    QString intcode;
    QString barcode;
    QString name;
    QString unit;
    double price = 0;
    double excise = 0;
    int unitId = 0;
    int country = 0;
    int deptId = 0;
    quint32 goodsTag = 1;
};

// The columns of "goods" that a writer fills beyond dev_id, intcode, barcode, name, price,
// dept_id and goods_tag; the others stay null.
enum class GoodsColumn {
    Unit = 1,
    UnitId = 2,
    Excise = 4,
    Country = 8,
};
Q_DECLARE_FLAGS(GoodsColumns, GoodsColumn)
Q_DECLARE_OPERATORS_FOR_FLAGS(GoodsColumns)

// Inserts rows of one device through one prepared statement on the current connection; the
// caller owns the transaction. Empty texts are stored as null, so a row without an internal
// code is refused by the table instead of being stored under "".
class GoodsInserter
{
public:
    GoodsInserter(qint64 devId, GoodsColumns columns);

    bool isPrepared() const { return prepared; }
    // False when the table refused the row (a repeated or missing internal code, say).
    bool insert(const GoodsRow& row);
    QString errorText() const;
    // Releases the statement; a commit on the connection waits for no open statement.
    void finish() { query.finish(); }

private:
    qint64 devId;
    GoodsColumns columns;
    QSqlQuery query;
    bool prepared = false;
};

// What replacing a device's rows came to.
struct ReplaceResult {
    enum Status {
        Done,           // the old rows are gone, every accepted row is stored
        DeleteFailed,   // nothing changed: the old rows could not be deleted
        DatabaseFailed, // nothing changed: no transaction could be started or committed
    };
    Status status = Done;
    int refused = 0; // rows the table refused (a repeated internal code, a missing one)
};

// Replaces every row of the device by `rows` inside one transaction on the current
// connection, in list order, writing the columns the generation carries (the others stay
// null). A refused row is counted and does not stop the others; a failed delete or commit
// rolls everything back, so the old rows are kept.
ReplaceResult replaceDeviceGoods(qint64 devId, Generation generation, const QList<GoodsRow>& rows);

// The barcodes that two or more stored rows of the device share, by one grouped query;
// empty when the query fails. Pending edits of a table model are not in the database and do
// not count.
QSet<QString> repeatedBarcodes(qint64 devId);
// The same found in rows already read (the stored rows of one device), in one pass.
QSet<QString> repeatedBarcodes(const QList<GoodsRow>& rows);

// The text a refused write of goods rows shows: the missing internal code or department by
// name, "Ошибка БД" for everything else (a repeated internal code among them).
QString dbErrorText(const QSqlError& error);

} // namespace goods
