#pragma once

#include "shiftcsvformat.h"

#include <QList>
#include <QLocale>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class BomVat;
class ShiftDocument;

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
    static bool write(const QString& path, const QList<QSharedPointer<ShiftDocument>>& documents, const BomVat& vat,
                      QString* errorText = nullptr, const QLocale& locale = QLocale::system());
};
