#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class BomShift;
class BomVat;
class ShiftDocument;

// The shift journal's CSV files. Every program that exports shifts writes them through these
// classes, so a file saved by the service utility and one written by the console tool are the
// same byte for byte. Numbers and dates follow the locale handed in (the system locale, taken
// once per file); the text is written in the locale's 8-bit encoding without a byte-order mark.

// Field formatting shared by the three files.
class ShiftCsvFormat
{
public:
    explicit ShiftCsvFormat(const QLocale& locale = QLocale::system());

    // Fixed point with the given decimals; the locale's group separators removed, so that
    // spreadsheet imports do not take a thousands separator for a field break or a decimal.
    QString fixed(double value, int decimals) const;
    QString money(double value) const { return fixed(value, 2); }
    QString quantity(double value) const { return fixed(value, 3); }
    // General notation, six significant digits, group separators kept: the VAT column has
    // always been written so and readers of these files expect it.
    QString general(double value) const;
    // The locale's short forms; empty for a date or date-time that is not valid.
    QString dateTime(const QDateTime& value) const;
    QString date(const QDate& value) const;
    // 24-hour "HH:mm:ss"; empty when not valid.
    static QString time(const QTime& value);
    // Double quotes around, every quote inside doubled.
    static QString quoted(const QString& text);

    const QLocale& locale() const { return loc; }

private:
    QLocale loc;
};

// Writes a header and rows as one file (WholeFile): every line ends with a line feed, a
// regular file appears whole or not at all. False with the file's error text when it cannot
// be opened or written; an existing file is then left as it was.
bool writeShiftCsvFile(const QString& path, const QString& header, const QStringList& rows,
                       QString* errorText = nullptr);

// Shift list: one row per shift record.
class ShiftTotalsCsv
{
public:
    static QString header();
    static QString row(const BomShift& shift, const ShiftCsvFormat& format);
    // Records numbered -1 (erased slots) are left out.
    static QStringList rows(const QList<QSharedPointer<BomShift>>& shifts, const ShiftCsvFormat& format);
    static bool write(const QString& path, const QList<QSharedPointer<BomShift>>& shifts,
                      QString* errorText = nullptr, const QLocale& locale = QLocale::system());
};

// Document summary: one row per document, in the order given.
class ShiftDocumentsCsv
{
public:
    static QString header();
    // The six columns that open both document files.
    static QString documentColumns(const ShiftDocument& document, const ShiftCsvFormat& format);
    static QString row(const ShiftDocument& document, const ShiftCsvFormat& format);
    static QStringList rows(const QList<QSharedPointer<ShiftDocument>>& documents, const ShiftCsvFormat& format);
    static bool write(const QString& path, const QList<QSharedPointer<ShiftDocument>>& documents,
                      QString* errorText = nullptr, const QLocale& locale = QLocale::system());
};

// Document details: one row per receipt item, documents in the order given, items in the
// order the document holds them; the VAT column takes its rate from the device's strategy.
class ShiftItemsCsv
{
public:
    static QString header();
    // The rows of one document; none for a document without items.
    static QStringList rows(const ShiftDocument& document, const BomVat& vat, const ShiftCsvFormat& format);
    static QStringList rows(const QList<QSharedPointer<ShiftDocument>>& documents, const BomVat& vat,
                            const ShiftCsvFormat& format);
    static bool write(const QString& path, const QList<QSharedPointer<ShiftDocument>>& documents,
                      const BomVat& vat, QString* errorText = nullptr, const QLocale& locale = QLocale::system());
};
