#pragma once

#include "common/sqlitetablemodel.h"
#include "goodsexchange/goodstable.h"

#include <QList>

class QSqlRecord;

// The table model of the goods window. Besides its rows it knows whether they are still
// exactly what a new run of its select statement gives, in the same order: from a
// successful select until the model writes to the table (an edit written at once, a row
// stored, a row deleted) or holds a row of its own. A written edit stays where the user
// made it until the next select, while the statement would sort it elsewhere; only a model
// in step with its select may be read through that statement (goods::rowsOfModel).
class GoodsTableModel : public SqliteTableModel
{
    Q_OBJECT

public:
    explicit GoodsTableModel(QObject* parent = nullptr, const QSqlDatabase& db = QSqlDatabase());

    bool select() override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool inStepWithSelect() const { return inStep; }

protected:
    void beforeWrite() override;

private:
    bool inStep = false;
};

namespace goods {

// The row of a record of the table "goods" (or of a model over it).
GoodsRow rowFromRecord(const QSqlRecord& record);
// Every row of the model in its current order, the order the table shows. A GoodsTableModel
// in step with its select and without pending edits is read with its own select statement
// in one pass, without loading its rows into the model (for a table of 100,000 rows that
// costs the model several times the pass); storedRows is then set: the rows are exactly the
// stored ones. Any other model is read from the model, edits included, after fetching what
// it has not loaded yet: a row added at the end, or an edit written at once, stays where the
// table shows it, which a new run of the statement would not keep.
QList<GoodsRow> rowsOfModel(QSqlTableModel* model, bool* storedRows = nullptr);

} // namespace goods
