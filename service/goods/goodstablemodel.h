#pragma once

#include "common/sqlitetablemodel.h"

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
