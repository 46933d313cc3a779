#pragma once

#include "shiftcsvformat.h"

#include <QList>
#include <QLocale>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class BomShift;

// Shift list: one row per shift record.
class ShiftTotalsCsv
{
public:
    static QString header();
    static QString row(const BomShift& shift, const ShiftCsvFormat& format);
    // Records numbered -1 (erased slots) are left out.
    static QStringList rows(const QList<QSharedPointer<BomShift>>& shifts, const ShiftCsvFormat& format);
    static bool write(const QString& path, const QList<QSharedPointer<BomShift>>& shifts, QString* errorText = nullptr,
                      const QLocale& locale = QLocale::system());
};
