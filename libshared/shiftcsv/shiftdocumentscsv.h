#pragma once

#include "shiftcsvformat.h"

#include <QList>
#include <QLocale>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

class ShiftDocument;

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
