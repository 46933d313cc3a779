#pragma once

#include "goodscsv.h"

#include <QByteArray>
#include <QObject>
#include <QSharedPointer>
#include <QSqlError>
#include <QString>

#include <vector>

class QSqlTableModel;

// An importer of goods CSV files, picked by the file's header line: it adds the file's rows
// to the goods of a device through a table model of "goods", inside one transaction, and
// reports through signals. It never deletes the goods already stored.
class CsvParserBase : public QObject
{
    Q_OBJECT

public:
    explicit CsvParserBase(QObject* parent = nullptr);

    // The importer for a header line, or null when it lacks name, intcode, barcode, price or
    // dept. Columns are found without regard to letter case; the importer then asks for them
    // by the file's own spelling.
    static QSharedPointer<CsvParserBase> create(const QString& header);

    // Adds every data row of `data` (the whole file as UTF-8, header line included) to
    // `model` for device devId. Without stopOnError a row the table refuses is counted and
    // skipped; with it, the first refusal emits dberror and rolls the whole file back.
    // finish() follows every import that the file's format did not cut short. A format error
    // rolls back the rows read so far and leaves as the CSV library's exception, which names
    // fileName.
    virtual void import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                        bool stopOnError) = 0;

    // The header names the importer reads, in its reading order; unused entries are empty.
    const std::vector<QByteArray>& columns() const { return columnNames; }

signals:
    void cancelled();
    void dberror(QSqlError error);
    void progress(int value);
    void finish(int errors);

public slots:
    // The running import stops after its current row; the importer stays cancelled.
    void cancel();

protected:
    // The import itself, with the columns of one layout.
    void importRows(goods::CsvLayout layout, const goods::CsvHeaderNames& names, const QString& fileName,
                    const QByteArray& data, QSqlTableModel* model, qint64 devId, bool stopOnError);
    // The first five entries of columnNames as header names.
    goods::CsvHeaderNames requiredNames() const;

    std::vector<QByteArray> columnNames = std::vector<QByteArray>(9);
    bool cancelRequested = false;
};

// The importers, one per column set. Each takes the header names of its columns as the file
// spells them, in the order of its columnNames.

// name, intcode, barcode, price, dept; every item subject is 1.
class CsvParserV1 : public CsvParserBase
{
    Q_OBJECT

public:
    CsvParserV1(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode, const QByteArray& price,
                const QByteArray& dept, QObject* parent = nullptr);
    void import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                bool stopOnError) override;
};

// ... and tag.
class CsvParserV2 : public CsvParserBase
{
    Q_OBJECT

public:
    CsvParserV2(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode, const QByteArray& price,
                const QByteArray& dept, const QByteArray& tag, QObject* parent = nullptr);
    void import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                bool stopOnError) override;
};

// ... tag and the unit text.
class CsvParserV3 : public CsvParserBase
{
    Q_OBJECT

public:
    CsvParserV3(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode, const QByteArray& price,
                const QByteArray& dept, const QByteArray& tag, const QByteArray& unit, QObject* parent = nullptr);
    void import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                bool stopOnError) override;
};

// ... tag, the unit text and excise.
class CsvParserV4 : public CsvParserBase
{
    Q_OBJECT

public:
    CsvParserV4(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode, const QByteArray& price,
                const QByteArray& dept, const QByteArray& tag, const QByteArray& unit, const QByteArray& excise,
                QObject* parent = nullptr);
    void import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                bool stopOnError) override;
};

// ... tag, the unit text under the name "okei", excise and country. Without a country name
// the country is not read and stays empty.
class CsvParserV5 : public CsvParserBase
{
    Q_OBJECT

public:
    CsvParserV5(const QByteArray& name, const QByteArray& intcode, const QByteArray& barcode, const QByteArray& price,
                const QByteArray& dept, const QByteArray& tag, const QByteArray& okei, const QByteArray& excise,
                const QByteArray& country, QObject* parent = nullptr);
    void import(const QString& fileName, const QByteArray& data, QSqlTableModel* model, qint64 devId,
                bool stopOnError) override;
};
