/*
 * Turns the fiscal-drive state JSON into fourteen label/value pairs, reading each field by tag
 * through the main TLV dictionary. The drive's phase decides how much is filled. Below phase 3
 * only the serial and phase are filled; once the archive is closed (phase 7 and up) the shift rows
 * read n/a. The first-unsent-document rows are filled only when the waiting count is nonzero.
 */
#include "fdstaterows.h"

#include "core/json.h"
#include "core/tags.h"
#include "core/tlvdictionary.h"
#include "core/tlvfieldcodec.h"
#include "deviceclock.h"

namespace {

// Any phase not listed here, such as 2 or 5, shows a question mark.
QString phaseText(int phase)
{
    switch (phase) {
    case 1:
        return QStringLiteral("не фискализирован");
    case 3:
        return QStringLiteral("фискализирован");
    case 7:
        return QStringLiteral("архив закрыт, передача данных");
    case 15:
        return QStringLiteral("архив закрыт, данные переданы");
    default:
        return QStringLiteral("?");
    }
}

} // namespace

QList<FdStateRow> fdStateRows(const QByteArray& reply)
{
    QList<FdStateRow> rows{
        {QStringLiteral("Заводской номер"), {}},
        {QStringLiteral("Фаза:"), {}},
        {QStringLiteral("Дата регистрации:"), {}},
        {QStringLiteral("Количество регистраций:"), {}},
        {QStringLiteral("Окончание работы:"), {}},
        {QStringLiteral("Флаги:"), {}},
        {QStringLiteral("Номер смены:"), {}},
        {QStringLiteral("Состояние смены:"), {}},
        {QStringLiteral("Номер документа в смене:"), {}},
        {QStringLiteral("Последний документ:"), {}},
        {QStringLiteral("Дата последнего документа:"), {}},
        {QStringLiteral("Неотправленных документов:"), {}},
        {QStringLiteral("Первый неотправленный документ:"), {}},
        {QStringLiteral("Дата первого неотправленного документа:"), {}},
    };

    Json state;
    // An empty reply (a drive that sent none of the fields) and text that is not JSON show
    // nothing at all.
    if (!velmora::parseJson(reply, state) || state.is_null())
        return rows;
    // Any other JSON value, such as an array, is read as an empty object, so every field falls
    // back to 0 and the serial reads through codec.string.
    if (!state.is_object())
        state = Json::object();

    const TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
    // Missing fields read as 0, so a date row with no field shows second zero of the device clock,
    // 1970-01-01 00:00 in the locale's short format.
    auto number = [&](quint16 tag) { return QString::number(codec.value<int>(state, tag, 0)); };
    auto date = [&](quint16 tag) { return deviceclock::text(codec.value<quint32>(state, tag, 0)); };
    const QString na = QStringLiteral("n/a");

    const int phase = codec.value<int>(state, tags::FdPhase, 0);
    rows[0].value = QString::fromStdString(codec.string(state, tags::FdSerial));
    rows[1].value = phaseText(phase);
    // Phases 0, 1 and 2 fill only the serial and phase; the other twelve values stay empty.
    if (phase <= 2)
        return rows;

    // Example: phase 15 gives n/a for the shift number, shift state and document-in-shift rows but
    // still shows the last document and its date.
    const bool archiveClosed = phase >= 7;
    const bool waiting = codec.value<int>(state, tags::FdWaiting, 0) != 0;
    rows[2].value = date(tags::FdRegDate);
    rows[3].value = number(tags::FdRegCount);
    rows[4].value = date(tags::FdExpired);
    rows[5].value = number(tags::FdFlags);
    rows[6].value = archiveClosed ? na : number(tags::ShiftId);
    rows[7].value = archiveClosed                                         ? na
                    : codec.value<int>(state, tags::FdShiftState, 0) != 0 ? QStringLiteral("открыта")
                                                                          : QStringLiteral("закрыта");
    rows[8].value = archiveClosed ? na : number(tags::ShiftDocNumber);
    rows[9].value = number(tags::FdLastDoc);
    rows[10].value = date(tags::FdLastDate);
    // The waiting count doubles as the flag above: 0 shows here as "0" and leaves the next two
    // rows at n/a.
    rows[11].value = number(tags::FdWaiting);
    rows[12].value = waiting ? number(tags::FdWaitingDocument) : na;
    rows[13].value = waiting ? date(tags::FdWaitingDate) : na;
    return rows;
}
