#pragma once

#include <QSqlTableModel>

// A table model over the local SQLite store that loads the rows it has not loaded yet before
// it writes to its table. For a write the SQLite driver drops the read position of the
// model's select statement (so that the write can take the table); the rows still to load
// would then come from the statement run anew, and the table would show, save and send the
// rows loaded so far a second time. Tables of more rows than one load holds that are edited
// in place use it.
class SqliteTableModel : public QSqlTableModel
{
    Q_OBJECT

public:
    explicit SqliteTableModel(QObject* parent = nullptr, const QSqlDatabase& db = QSqlDatabase());

    // Loads every row not loaded yet.
    void fetchAll();

protected:
    bool insertRowIntoTable(const QSqlRecord& values) override;
    bool updateRowInTable(int row, const QSqlRecord& values) override;
    bool deleteRowFromTable(int row) override;

    // Runs before every write: fetchAll().
    virtual void beforeWrite();
};
