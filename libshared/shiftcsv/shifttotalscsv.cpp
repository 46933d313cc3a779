/*
 * Turns shift records into the rows of the shift-list CSV. header() names the columns, and row()
 * formats one record through the locale-bound ShiftCsvFormat. rows() filters and collects the
 * records, and write() builds the format from the locale and hands header and rows to
 * writeShiftCsvFile.
 */
#include "shifttotalscsv.h"

#include "model/bomshift.h"

QString ShiftTotalsCsv::header()
{
    return QStringLiteral("shift_id;close_date;cash;sales;sales_ret;purchases;purchases_ret");
}

QString ShiftTotalsCsv::row(const BomShift& shift, const ShiftCsvFormat& format)
{
    // The fields must stay in the order header() names them, and the shift number is printed as an
    // unsigned quint32.
    return ShiftCsvFormat::joined({QString::number(quint32(shift.number())), format.dateTime(shift.closeDateTime()),
                                   format.money(shift.cashInDrawer()), format.money(shift.salesTotal()),
                                   format.money(shift.salesReturnTotal()), format.money(shift.purchasesTotal()),
                                   format.money(shift.purchasesReturnTotal())});
}

QStringList ShiftTotalsCsv::rows(const QList<QSharedPointer<BomShift>>& shifts, const ShiftCsvFormat& format)
{
    QStringList out;
    // Null pointers are skipped along with erased records, so the output can have fewer rows than
    // the list has entries.
    for (const auto& shift : shifts)
        if (shift && shift->number() != -1)
            out << row(*shift, format);
    return out;
}

bool ShiftTotalsCsv::write(const QString& path, const QList<QSharedPointer<BomShift>>& shifts, QString* errorText,
                           const QLocale& locale)
{
    const ShiftCsvFormat format(locale);
    return writeShiftCsvFile(path, header(), rows(shifts, format), errorText);
}
