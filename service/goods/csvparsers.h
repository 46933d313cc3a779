#pragma once

#include "csvparserbase.h"

// The goods CSV importers, one per column set. Each takes the header names of its columns as
// the file spells them, in the order of its columnNames.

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
