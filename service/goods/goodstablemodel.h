#pragma once

#include <QSqlTableModel>

// The table model of the goods window. Besides its rows it knows whether they are still
// exactly what a new run of its select statement gives, in the same order: from a
// successful select until the model writes to the table (an edit written at once, a row
// stored, a row deleted) or holds a row of its own. A written edit stays where the user
// made it until the next select, while the statement would sort it elsewhere; only a model
// in step with its select may be read through that statement (goods::rowsOfModel).
//
// Before the model writes to the table it loads the rows it has not loaded yet. For the
// write the SQLite driver drops the read position of the model's select statement, and the
// rows still to load would come from the statement run anew: the rows loaded so far would
// come a second time.
class GoodsTableModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit GoodsTableModel(QObject* parent = nullptr, const QSqlDatabase& db = QSqlDatabase());

    bool select() override;
    bool insertRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

    bool inStepWithSelect() const { return inStep; }

protected:
    bool insertRowIntoTable(const QSqlRecord& values) override;
    bool updateRowInTable(int row, const QSqlRecord& values) override;
    bool deleteRowFromTable(int row) override;

private:
    // Loads every row not loaded yet; the model is no longer in step with its select.
    void beforeWrite();

    bool inStep = false;
};
