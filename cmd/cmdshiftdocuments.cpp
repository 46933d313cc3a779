#include "cmdshiftdocuments.h"

#include "core/logging.h"
#include "jsonvalue.h"
#include "model/shiftrecords.h"
#include "net/netqueryreadshift.h"
#include "net/netqueryreadshiftdocuments.h"
#include "shiftcsv/shiftcsv.h"

#include <algorithm>

CmdShiftDocuments::CmdShiftDocuments(const QString& address, const QString& serial, const QString& output,
                                     bool detail, bool proxy, QObject* parent)
    : Cmd(address, serial, output, parent), detailed(detail), viaProxy(proxy)
{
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
    currentShift = shiftList.end();
    if (!chooseStart()) {
        print_text(QStringLiteral("Не найдено данных для обработки"));
        finish();
        return;
    }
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
    runQuery(netController.readShiftDocuments(quint16(shift.number()), shift.firstDocAddress(), shift.lastDocAddress()),
             [this](const QByteArray& documents) { finished_private(documents); });
}

void CmdShiftDocuments::writeOutput()
{
    if (outputPath.isEmpty())
        return;
    QString errorText;
    const bool written = detailed ? ShiftItemsCsv::write(outputPath, documentList, *bomConfig->vat, &errorText)
                                  : ShiftDocumentsCsv::write(outputPath, documentList, &errorText);
    if (written)
        print_text(QStringLiteral("Данные записаны в файл %1").arg(outputPath));
    else
        print_text(QStringLiteral("Ошибка при открытии файла %1. %2").arg(outputPath, errorText));
}

namespace {

// Shift numbers are compared as the device's unsigned 32-bit values.
bool ascending(const QSharedPointer<BomShift>& a, const QSharedPointer<BomShift>& b)
{
    return quint32(a->number()) < quint32(b->number());
}

} // namespace

CmdGet::CmdGet(const QString& address, const QString& serial, const QString& output, int first, int last,
               bool detail, bool proxy, QObject* parent)
    : CmdShiftDocuments(address, serial, output, detail, proxy, parent), firstShift(first), lastShift(last)
{
}

bool CmdGet::chooseStart()
{
    std::sort(shiftList.begin(), shiftList.end(), ascending);
    currentShift = std::find_if(shiftList.begin(), shiftList.end(),
                                [this](const QSharedPointer<BomShift>& s) { return s->number() == firstShift; });
    return currentShift != shiftList.end();
}

bool CmdGet::advance()
{
    ++currentShift;
    // A last number of -1 is the largest unsigned value: every shift from the first upwards.
    return currentShift != shiftList.end() && quint32(lastShift) >= quint32((*currentShift)->number());
}

CmdLast::CmdLast(const QString& address, const QString& serial, const QString& output, int count, bool detail,
                 bool proxy, QObject* parent)
    : CmdShiftDocuments(address, serial, output, detail, proxy, parent), shiftCount(count)
{
}

bool CmdLast::chooseStart()
{
    std::sort(shiftList.begin(), shiftList.end(),
              [](const QSharedPointer<BomShift>& a, const QSharedPointer<BomShift>& b) { return ascending(b, a); });
    currentShift = shiftList.begin();
    return currentShift != shiftList.end();
}

bool CmdLast::advance()
{
    // A count that is already negative never reaches 0 (every shift is fetched); it is left
    // as it is so that it cannot run past the smallest int. A count of 0 goes negative too.
    if (shiftCount >= 0)
        --shiftCount;
    ++currentShift;
    return currentShift != shiftList.end() && shiftCount != 0;
}
