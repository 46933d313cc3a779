/*
 * Formats shift journals as semicolon-separated text: ShiftCsvFormat turns numbers, dates and
 * names into fields for one locale, and the three CSV classes build one line per shift, per
 * document or per receipt item. Each write() makes one format from the locale, builds the header
 * and rows and passes them to writeShiftCsvFile, which stores them through WholeFile. The item
 * rows reuse ShiftDocumentsCsv::documentColumns, so both document files open with the same six
 * columns.
 */
#include "shiftcsv.h"

#include "core/wholefile.h"
#include "model/bomshift.h"
#include "model/bomvat.h"
#include "model/shiftdocument.h"

#include <QTextStream>

ShiftCsvFormat::ShiftCsvFormat(const QLocale& locale) : loc(locale) {}

// In an English locale 1234567.891 with 2 decimals becomes 1,234,567.89 and then 1234567.89.
QString ShiftCsvFormat::fixed(double value, int decimals) const
{
    QString text = loc.toString(value, 'f', decimals);
    text.remove(loc.groupSeparator());
    return text;
}

// Six significant digits: 18.181818 gives 18.1818.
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

// A fixed pattern, not the locale's: 9:05:03 gives 09:05:03.
QString ShiftCsvFormat::time(const QTime& value)
{
    return value.isValid() ? value.toString(QStringLiteral("HH:mm:ss")) : QString();
}

// E.g. 5" box becomes "5"" box", with the outer quotes added.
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
        // With no rows the file holds only the header line.
        out << header << '\n';
        for (const QString& row : rows)
            out << row << '\n';
        // Pushes the stream's buffer into the device before commit, so the last lines are part of
        // what commit checks.
        out.flush();
        // commit() refuses a file whose writes failed (full disk): it is never put in place.
        if (file.commit())
            return true;
    }
    // Reached when opening or committing fails; errorText may be null.
    if (errorText)
        *errorText = file.errorString();
    return false;
}

namespace {

// Fields are joined as given, without quoting; only the goods name goes through quoted().
QString join(const QStringList& fields)
{
    return fields.join(QLatin1Char(';'));
}

} // namespace

QString ShiftTotalsCsv::header()
{
    return QStringLiteral("shift_id;close_date;cash;sales;sales_ret;purchases;purchases_ret");
}

// The shift number is printed as quint32, followed by the close time and five money columns.
QString ShiftTotalsCsv::row(const BomShift& shift, const ShiftCsvFormat& format)
{
    return join({QString::number(quint32(shift.number())), format.dateTime(shift.closeDateTime()),
                 format.money(shift.cashInDrawer()), format.money(shift.salesTotal()),
                 format.money(shift.salesReturnTotal()), format.money(shift.purchasesTotal()),
                 format.money(shift.purchasesReturnTotal())});
}

QStringList ShiftTotalsCsv::rows(const QList<QSharedPointer<BomShift>>& shifts, const ShiftCsvFormat& format)
{
    QStringList out;
    // Null entries give no row, like erased slots.
    for (const auto& shift : shifts)
        if (shift && shift->number() != -1)
            out << row(*shift, format);
    return out;
}

bool ShiftTotalsCsv::write(const QString& path, const QList<QSharedPointer<BomShift>>& shifts, QString* errorText,
                           const QLocale& locale)
{
    // One format per file, so every row uses the same locale.
    const ShiftCsvFormat format(locale);
    return writeShiftCsvFile(path, header(), rows(shifts, format), errorText);
}

QString ShiftDocumentsCsv::header()
{
    return QStringLiteral("shift_id;rec_type;rec_number;rec_date;rec_time;rec_osn;cash;credit;postpay;prepay;other");
}

// An invalid dateTime leaves rec_date and rec_time empty; taxcode is printed as an unsigned
// number.
QString ShiftDocumentsCsv::documentColumns(const ShiftDocument& document, const ShiftCsvFormat& format)
{
    const QDateTime& when = document.dateTime;
    return join({QString::number(document.shiftId), QString::number(document.type), QString::number(document.number),
                 format.date(when.isValid() ? when.date() : QDate()),
                 ShiftCsvFormat::time(when.isValid() ? when.time() : QTime()), QString::number(uint(document.taxcode))});
}

QString ShiftDocumentsCsv::row(const ShiftDocument& document, const ShiftCsvFormat& format)
{
    // The change is not part of this file; readers add the five payments themselves.
    return join({documentColumns(document, format), format.money(document.cash), format.money(document.credit),
                 format.money(document.postpay), format.money(document.prepay), format.money(document.otherpay)});
}

// Null entries are skipped, so the file can have fewer rows than documents.
QStringList ShiftDocumentsCsv::rows(const QList<QSharedPointer<ShiftDocument>>& documents,
                                    const ShiftCsvFormat& format)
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
    const ShiftCsvFormat format(locale);
    return writeShiftCsvFile(path, header(), rows(documents, format), errorText);
}

QString ShiftItemsCsv::header()
{
    return QStringLiteral("shift_id;rec_type;rec_number;rec_date;rec_time;rec_osn;dept_id;intcode;name;quantity;"
                          "price;discount;total;tax_id;tax_value");
}

QStringList ShiftItemsCsv::rows(const ShiftDocument& document, const BomVat& vat, const ShiftCsvFormat& format)
{
    QStringList out;
    // A document without items adds nothing, not even its six opening columns.
    if (document.items.isEmpty())
        return out;
    // Computed once per document and repeated at the start of every item row.
    const QString head = ShiftDocumentsCsv::documentColumns(document, format);
    const QDate date = document.dateTime.isValid() ? document.dateTime.date() : QDate();
    for (const auto& item : document.items) {
        if (!item)
            continue;
        // Price times quantity less discount, e.g. 2 x 60 with 10 off gives 110.
        const double total = item->price * item->quantity - item->discount;
        // VAT codes count from 1; code 0 wraps to an index no strategy has, giving rate 0.
        const double rate = vat.rate(uint(item->taxId) - 1u, date);
        // Tax contained in a gross amount: e.g. 120 at rate 20 gives 120*20/120 = 20; rate 0 gives
        // 0.
        const double taxValue = (item->quantity * item->price - item->discount) * rate / (rate + 100.0);
        out << join({head, QString::number(item->deptId), item->intcode, ShiftCsvFormat::quoted(item->goodsName),
                     format.quantity(item->quantity), format.money(item->price), format.money(item->discount),
                     format.money(total), QString::number(item->taxId), format.general(taxValue)});
    }
    return out;
}

QStringList ShiftItemsCsv::rows(const QList<QSharedPointer<ShiftDocument>>& documents, const BomVat& vat,
                                const ShiftCsvFormat& format)
{
    QStringList out;
    // Null documents are skipped; item rows follow document order.
    for (const auto& document : documents)
        if (document)
            out << rows(*document, vat, format);
    return out;
}

bool ShiftItemsCsv::write(const QString& path, const QList<QSharedPointer<ShiftDocument>>& documents,
                          const BomVat& vat, QString* errorText, const QLocale& locale)
{
    const ShiftCsvFormat format(locale);
    return writeShiftCsvFile(path, header(), rows(documents, vat, format), errorText);
}
