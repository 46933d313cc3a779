#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// The shift journal's CSV files (ShiftTotalsCsv, ShiftDocumentsCsv, ShiftItemsCsv). Every
// program that exports shifts writes them through these classes, so a file saved by the service
// utility and one written by the console tool are the same byte for byte. Numbers and dates
// follow the locale handed in (the system locale, taken once per file); the text is written in
// the locale's 8-bit encoding without a byte-order mark.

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
    // The fields of one line, separated by ';'.
    static QString joined(const QStringList& fields);

    const QLocale& locale() const { return loc; }

private:
    QLocale loc;
};

// Writes a header and rows as one file (WholeFile): every line ends with a line feed, a
// regular file appears whole or not at all. False with the file's error text when it cannot
// be opened or written; an existing file is then left as it was.
bool writeShiftCsvFile(const QString& path, const QString& header, const QStringList& rows,
                       QString* errorText = nullptr);
