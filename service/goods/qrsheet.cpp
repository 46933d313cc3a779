/*
 * Lays QR sheet entries out down painter pages, one band per entry with its code on the left and
 * its text on the right. codeOf decides whether an entry has a symbol. Both paintQrSheet and
 * qrEntriesTooLong use it, so the names reported before printing are exactly the entries the sheet
 * skips. printQrSheet opens a painter on a printer and supplies its printable size and page break.
 */
#include "qrsheet.h"

#include <QPainter>
#include <QPrinter>

#include <optional>

namespace {

std::optional<qrcodegen::QrCode> codeOf(const QrSheetEntry& entry)
{
    // A failed field list is empty, and it would still encode into a valid but empty code, so it
    // is rejected before encoding.
    if (!entry.fieldsFit)
        return std::nullopt;
    try {
        return makeQrCode(entry.fields, entry.containerTag, QrPayloadVersion);
    } catch (const qrcodegen::data_too_long&) {
        return std::nullopt;
    }
}

} // namespace

QList<QrPlacement> paintQrSheet(QPainter& painter, const QSize& page, const std::function<void()>& newPage,
                                const QList<QrSheetEntry>& entries, QStringList* skipped)
{
    QList<QrPlacement> placements;
    const int quarter = page.width() / 4;
    // The text column starts 48 units to the right of the quarter that bounds the code's width.
    const int textX = quarter + 48;
    painter.drawText(QPoint(textX, 48), QStringLiteral("Версия QR: %1").arg(QLatin1Char(QrPayloadVersion)));
    int pageNumber = 0;
    // The first page starts at 64, below the caption at 48. Later pages have no caption and start
    // at 48.
    int y = 64;
    for (const QrSheetEntry& entry : entries) {
        const std::optional<qrcodegen::QrCode> code = codeOf(entry);
        if (!code) {
            if (skipped)
                skipped->append(entry.name);
            continue;
        }
        const int modules = code->getSize();
        // Scaling by a whole factor gives every module the same pixel count. For example, a
        // quarter of 600 and 29 modules give 20 × 29 = 580. When the quarter is narrower than the
        // symbol, it stays at one pixel per module.
        const int width = quarter >= modules ? modules * (quarter / modules) : modules;
        const QImage image = qrImage(*code).scaledToWidth(width, Qt::FastTransformation);
        if (page.height() < y + image.height()) {
            newPage();
            ++pageNumber;
            y = 48;
        }
        painter.drawImage(QPoint(24, y), image);
        // Pages are counted from 0, and the rectangle is in painter coordinates.
        placements.append({pageNumber, QRect(QPoint(24, y), image.size())});
        if (entry.hasTypeLine)
            painter.drawText(QPoint(textX, y + 12), entry.typeLine);
        int lineY = y + 28;
        for (const QString& line : entry.lines) {
            painter.drawText(QPoint(textX, lineY), line);
            lineY += 16;
        }
        y += image.height() + 54;
    }
    return placements;
}

QList<QrPlacement> printQrSheet(QPrinter* printer, const QList<QrSheetEntry>& entries)
{
    QPainter painter;
    // If the painter cannot start on the printer, nothing is printed and no placements are
    // returned.
    if (!painter.begin(printer))
        return {};
    // This is the printable area in device pixels at the printer's resolution, which is the
    // coordinate space the painter draws in.
    const QSize page = printer->pageLayout().paintRectPixels(printer->resolution()).size();
    const QList<QrPlacement> placements = paintQrSheet(
        painter, page, [printer] { printer->newPage(); }, entries);
    painter.end();
    return placements;
}

QStringList qrEntriesTooLong(const QList<QrSheetEntry>& entries)
{
    QStringList names;
    for (const QrSheetEntry& entry : entries)
        if (!codeOf(entry))
            names << entry.name;
    return names;
}
