#include "shiftcsvformat.h"

#include "core/wholefile.h"

#include <QTextStream>

ShiftCsvFormat::ShiftCsvFormat(const QLocale& locale) : loc(locale) {}

QString ShiftCsvFormat::fixed(double value, int decimals) const
{
    QString text = loc.toString(value, 'f', decimals);
    text.remove(loc.groupSeparator());
    return text;
}

QString ShiftCsvFormat::general(double value) const
{
    return loc.toString(value, 'g', 6);
}

QString ShiftCsvFormat::dateTime(const QDateTime& value) const
{
    return value.isValid() ? loc.toString(value, QLocale::ShortFormat) : QString();
}

QString ShiftCsvFormat::date(const QDate& value) const
{
    return value.isValid() ? loc.toString(value, QLocale::ShortFormat) : QString();
}

QString ShiftCsvFormat::time(const QTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("HH:mm:ss")) : QString();
}

QString ShiftCsvFormat::joined(const QStringList& fields)
{
    return fields.join(QLatin1Char(';'));
}

QString ShiftCsvFormat::quoted(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

bool writeShiftCsvFile(const QString& path, const QString& header, const QStringList& rows, QString* errorText)
{
    // A reader never sees half a file, and a failed export leaves the previous file
    // untouched; a device or a FIFO named as the output is written to, never replaced.
    WholeFile file(path);
    if (file.open()) {
        // The stream's default codec is the locale's, as spreadsheet programs of the users'
        // desktops expect; no byte-order mark.
        QTextStream out(file.device());
        out << header << '\n';
        for (const QString& row : rows)
            out << row << '\n';
        out.flush();
        // commit() refuses a file whose writes failed (full disk): it is never put in place.
        if (file.commit())
            return true;
    }
    if (errorText)
        *errorText = file.errorString();
    return false;
}
