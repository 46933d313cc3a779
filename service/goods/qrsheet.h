#pragma once

#include "qrpayload.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>

class QPainter;
class QPrinter;

// Where one code of a QR sheet went.
struct QrPlacement {
    int page = 0;
    QRect image;
};

// Draws a sheet of QR codes: the caption at the top, then per entry its code at the left
// (scaled by a whole factor to at most a quarter of the page width) and its text lines to
// the right of that quarter, on as many pages as it takes. page is the painter's page
// rectangle in device units; newPage starts the next page. An entry whose text no symbol
// holds is left out and its name added to skipped.
QList<QrPlacement> paintQrSheet(QPainter& painter, const QSize& page, const std::function<void()>& newPage,
                                const QList<QrSheetEntry>& entries, QStringList* skipped = nullptr);

// The same on a printer's pages.
QList<QrPlacement> printQrSheet(QPrinter* printer, const QList<QrSheetEntry>& entries);

// The names of the entries whose text no QR symbol holds.
QStringList qrEntriesTooLong(const QList<QrSheetEntry>& entries);
