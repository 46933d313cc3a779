/*
 * Runs the list command as a chain of replies. The information query identifies the device, and
 * the shift read query returns base64 shift records. process_shifts decodes those records, prints
 * one line per shift and, when an output path is given, writes the totals CSV before finishing.
 */
#include "cmdlist.h"

#include "core/logging.h"
#include "jsonvalue.h"
#include "model/shiftrecords.h"
#include "net/netqueryreadshift.h"
#include "shiftcsv/shifttotalscsv.h"

#include <QLocale>

CmdList::CmdList(const QString& address, const QString& serial, const QString& output, bool proxy, QObject* parent)
    : Cmd(address, serial, output, parent), viaProxy(proxy)
{
}

void CmdList::run()
{
    VLOG_FUNC();
    startWithInfo(netController, viaProxy, [this](const QByteArray& response) { finished_query(response); });
}

void CmdList::finished_query(QByteArray response)
{
    VLOG_FUNC();
    identify(response);
    // identify() has just set bomConfig, which process_shifts needs to decode the records.
    runQuery(netController.readShift(), [this](const QByteArray& shifts) { finished_private(shifts); });
}

void CmdList::finished_private(QByteArray response)
{
    VLOG_FUNC();
    print_text(QStringLiteral("Получено %1 байтов для обработки").arg(response.size()));
    const Json reply = velmora::parseJson(response);
    // A reply without data ends the command with a message rather than an error code.
    if (!jsonvalue::has(reply, "data")) {
        print_text(QStringLiteral("Не найдено данных для обработки"));
        finish();
        return;
    }
    process_shifts(QByteArray::fromBase64(jsonvalue::text(reply, "data")));
}

void CmdList::process_shifts(const QByteArray& records)
{
    VLOG_FUNC();
    const QLocale locale = QLocale::system();
    // The callback prints each shift as it is decoded; the close time appears only when the shift
    // has one.
    const auto shifts = readShiftRecords(*bomConfig->shift, records, [&locale](const BomShift& shift) {
        QString line = QStringLiteral("Смена %1. Открыта %2.")
                           .arg(shift.number())
                           .arg(locale.toString(shift.openDateTime(), QLocale::ShortFormat));
        const QDateTime closed = shift.closeDateTime();
        if (!closed.isNull())
            line += QStringLiteral(" Закрыта %1").arg(locale.toString(closed, QLocale::ShortFormat));
        print_text(line);
    });

    if (!outputPath.isEmpty()) {
        QString errorText;
        // The same system locale formats the printed dates and the CSV, so both read alike; a
        // write failure is printed but the command still ends through finish().
        if (ShiftTotalsCsv::write(outputPath, shifts, &errorText, locale))
            print_text(QStringLiteral("Данные о сменах записаны в файл %1").arg(outputPath));
        else
            print_text(QStringLiteral("Ошибка при открытии файла %1. %2").arg(outputPath, errorText));
    }
    finish();
}
