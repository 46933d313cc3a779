#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

class QSqlError;
class QSqlRecord;
class QSqlTableModel;

// The local goods table of one device as the goods window exchanges it with the device and
// checks it: one value record per row, reading and replacing the device's rows, and the
// texts of the database's refusals.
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

GoodsRow rowFromRecord(const QSqlRecord& record);
// Every row of the model in its current order, after fetching what it has not loaded yet.
QList<GoodsRow> rowsOfModel(QSqlTableModel* model);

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

// The text a refused write of goods rows shows: the missing internal code or department by
// name, "Ошибка БД" for everything else (a repeated internal code among them).
QString dbErrorText(const QSqlError& error);

} // namespace goods
