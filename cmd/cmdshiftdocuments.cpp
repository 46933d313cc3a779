/*
 * Drives the get and last commands through one reply handler, finished_private, whose meaning
 * depends on fetchPhase: in phase 0 the reply is the shift list, in phase 1 it is one shift's
 * documents. After the list is decoded, chooseStart places currentShift. Each document reply
 * appends to documentList and calls advance, which decides between another next() query and
 * writing the CSV.
 */
#include "cmdshiftdocuments.h"

#include "core/logging.h"
#include "jsonvalue.h"
#include "model/shiftrecords.h"
#include "net/netqueryreadshift.h"
#include "net/netqueryreadshiftdocuments.h"
#include "shiftcsv/shiftdocumentscsv.h"
#include "shiftcsv/shiftitemscsv.h"

CmdShiftDocuments::CmdShiftDocuments(const QString& address, const QString& serial, const QString& output, bool detail,
                                     bool proxy, QObject* parent)
    : Cmd(address, serial, output, parent), detailed(detail), viaProxy(proxy)
{
    // An iterator into the still empty list, so next() before any list is read finishes at once.
    currentShift = shiftList.end();
}

void CmdShiftDocuments::run()
{
    VLOG_FUNC();
    startWithInfo(netController, viaProxy, [this](const QByteArray& response) { finished_query(response); });
}

void CmdShiftDocuments::finished_query(QByteArray response)
{
    VLOG_FUNC();
    identify(response);
    runQuery(netController.readShift(), [this](const QByteArray& shifts) { finished_private(shifts); });
}

void CmdShiftDocuments::finished_private(QByteArray response)
{
    VLOG_FUNC();
    if (fetchPhase == 0) {
        print_text(QStringLiteral("Получен список смен"));
        const Json reply = velmora::parseJson(response);
        if (!jsonvalue::has(reply, "data")) {
            print_text(QStringLiteral("Не найдено данных для обработки"));
            finish();
            return;
        }
        process_shift_list(QByteArray::fromBase64(jsonvalue::text(reply, "data")));
        return;
    }

    // Documents of all fetched shifts pile up here; the file is written once, after the last
    // reply, so a query that fails in between leaves no file.
    documentList += readShiftDocuments(response);
    if (advance()) {
        next();
        return;
    }
    writeOutput();
    finish();
}

void CmdShiftDocuments::process_shift_list(const QByteArray& records)
{
    VLOG_FUNC();
    shiftList = readShiftRecords(*bomConfig->shift, records);
    // Assigning the list invalidates old iterators, so currentShift is reset before chooseStart
    // moves it.
    currentShift = shiftList.end();
    if (!chooseStart()) {
        print_text(QStringLiteral("Не найдено данных для обработки"));
        finish();
        return;
    }
    // Set before the first document query, so its reply is read as documents and not as a shift
    // list.
    fetchPhase = 1;
    next();
}

void CmdShiftDocuments::next()
{
    VLOG_FUNC();
    if (currentShift == shiftList.end()) {
        finish();
        return;
    }
    const BomShift& shift = **currentShift;
    // The shift number is cut to 16 bits for the query, together with the shift's first and last
    // document addresses.
    runQuery(netController.readShiftDocuments(quint16(shift.number()), shift.firstDocAddress(), shift.lastDocAddress()),
             [this](const QByteArray& documents) { finished_private(documents); });
}

void CmdShiftDocuments::writeOutput()
{
    if (outputPath.isEmpty())
        return;
    QString errorText;
    // The detailed form writes item rows and needs the device's VAT strategy from bomConfig; the
    // plain form writes the document list alone.
    const bool written = detailed ? ShiftItemsCsv::write(outputPath, documentList, *bomConfig->vat, &errorText)
                                  : ShiftDocumentsCsv::write(outputPath, documentList, &errorText);
    if (written)
        print_text(QStringLiteral("Данные записаны в файл %1").arg(outputPath));
    else
        print_text(QStringLiteral("Ошибка при открытии файла %1. %2").arg(outputPath, errorText));
}

bool CmdShiftDocuments::ascending(const QSharedPointer<BomShift>& a, const QSharedPointer<BomShift>& b)
{
    return quint32(a->number()) < quint32(b->number());
}
