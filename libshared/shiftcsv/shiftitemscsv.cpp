/*
 * Builds the document-details CSV, one line per non-null item of each non-null document. Each line
 * starts with ShiftDocumentsCsv::documentColumns and adds the item's fields and a VAT amount,
 * whose rate BomVat gives for the item's tax code and the document's date. write formats
 * everything with one locale and hands the lines to writeShiftCsvFile.
 */
#include "shiftitemscsv.h"

#include "model/bomvat.h"
#include "model/shiftdocument.h"
#include "shiftdocumentscsv.h"

QString ShiftItemsCsv::header()
{
    return QStringLiteral("shift_id;rec_type;rec_number;rec_date;rec_time;rec_osn;dept_id;intcode;name;quantity;"
                          "price;discount;total;tax_id;tax_value");
}

QStringList ShiftItemsCsv::rows(const ShiftDocument& document, const BomVat& vat, const ShiftCsvFormat& format)
{
    QStringList out;
    if (document.items.isEmpty())
        return out;
    // Computed once and repeated at the start of each item line.
    const QString head = ShiftDocumentsCsv::documentColumns(document, format);
    // An invalid document time passes an invalid date to the rate lookup.
    const QDate date = document.dateTime.isValid() ? document.dateTime.date() : QDate();
    for (const auto& item : document.items) {
        if (!item)
            continue;
        // E.g. 2 x 60 with 10 off gives 110.
        const double total = item->price * item->quantity - item->discount;
        // VAT codes count from 1; code 0 wraps to an index no strategy has, giving rate 0.
        const double rate = vat.rate(uint(item->taxId) - 1u, date);
        // Tax inside the gross amount: 120 at rate 20 gives 120*20/120 = 20.
        const double taxValue = (item->quantity * item->price - item->discount) * rate / (rate + 100.0);
        out << ShiftCsvFormat::joined({head, QString::number(item->deptId), item->intcode,
                                       ShiftCsvFormat::quoted(item->goodsName), format.quantity(item->quantity),
                                       format.money(item->price), format.money(item->discount), format.money(total),
                                       QString::number(item->taxId), format.general(taxValue)});
    }
    return out;
}

// Document lines follow the order of documents.
QStringList ShiftItemsCsv::rows(const QList<QSharedPointer<ShiftDocument>>& documents, const BomVat& vat,
                                const ShiftCsvFormat& format)
{
    QStringList out;
    for (const auto& document : documents)
        if (document)
            out << rows(*document, vat, format);
    return out;
}

bool ShiftItemsCsv::write(const QString& path, const QList<QSharedPointer<ShiftDocument>>& documents, const BomVat& vat,
                          QString* errorText, const QLocale& locale)
{
    const ShiftCsvFormat format(locale);
    return writeShiftCsvFile(path, header(), rows(documents, vat, format), errorText);
}
