/*
 * Builds the document-summary CSV. write makes one ShiftCsvFormat from the locale, rows turns each
 * non-null document into a line, and writeShiftCsvFile stores the lines under the header. Each
 * line is documentColumns' six shared fields followed by the five payment amounts with two
 * decimals.
 */
#include "shiftdocumentscsv.h"

#include "model/shiftdocument.h"

QString ShiftDocumentsCsv::header()
{
    return QStringLiteral("shift_id;rec_type;rec_number;rec_date;rec_time;rec_osn;cash;credit;postpay;prepay;other");
}

// An invalid dateTime gives empty date and time fields; taxcode is printed as an unsigned number.
QString ShiftDocumentsCsv::documentColumns(const ShiftDocument& document, const ShiftCsvFormat& format)
{
    const QDateTime& when = document.dateTime;
    return ShiftCsvFormat::joined(
        {QString::number(document.shiftId), QString::number(document.type), QString::number(document.number),
         format.date(when.isValid() ? when.date() : QDate()),
         ShiftCsvFormat::time(when.isValid() ? when.time() : QTime()), QString::number(uint(document.taxcode))});
}

QString ShiftDocumentsCsv::row(const ShiftDocument& document, const ShiftCsvFormat& format)
{
    // The change is not part of this file; readers add the five payments themselves.
    return ShiftCsvFormat::joined({documentColumns(document, format), format.money(document.cash),
                                   format.money(document.credit), format.money(document.postpay),
                                   format.money(document.prepay), format.money(document.otherpay)});
}

// Null pointers give no line, so there can be fewer lines than documents.
QStringList ShiftDocumentsCsv::rows(const QList<QSharedPointer<ShiftDocument>>& documents, const ShiftCsvFormat& format)
{
    QStringList out;
    for (const auto& document : documents)
        if (document)
            out << row(*document, format);
    return out;
}

bool ShiftDocumentsCsv::write(const QString& path, const QList<QSharedPointer<ShiftDocument>>& documents,
                              QString* errorText, const QLocale& locale)
{
    // The locale is read once here for the whole file.
    const ShiftCsvFormat format(locale);
    return writeShiftCsvFile(path, header(), rows(documents, format), errorText);
}
