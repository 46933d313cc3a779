#include "fdstaterows.h"

#include "deviceclock.h"
#include "json.h"
#include "tlvdictionary.h"
#include "tlvparser.h"

namespace {

enum Tag : quint16 {
    LastDoc = 16,
    LastDate = 18,
    Serial = 24,
    ShiftId = 43,
    Flags = 78,
    Phase = 79,
    Expired = 80,
    ShiftState = 82,
    Waiting = 83,
    WaitingDocument = 84,
    WaitingDate = 85,
    ShiftDocNumber = 86,
    RegCount = 88,
    RegDate = 90,
};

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
    if (!state.is_object())
        state = Json::object();

    const TLVFieldCodec codec(TLVDictionaryRegistry::instance().main);
    auto number = [&](quint16 tag) { return QString::number(codec.value<int>(state, tag, 0)); };
    auto date = [&](quint16 tag) { return deviceclock::text(codec.value<quint32>(state, tag, 0)); };
    const QString na = QStringLiteral("n/a");

    const int phase = codec.value<int>(state, Phase, 0);
    rows[0].value = QString::fromStdString(codec.string(state, Serial));
    rows[1].value = phaseText(phase);
    if (phase <= 2)
        return rows;

    const bool archiveClosed = phase >= 7;
    const bool waiting = codec.value<int>(state, Waiting, 0) != 0;
    rows[2].value = date(RegDate);
    rows[3].value = number(RegCount);
    rows[4].value = date(Expired);
    rows[5].value = number(Flags);
    rows[6].value = archiveClosed ? na : number(ShiftId);
    rows[7].value = archiveClosed ? na
                    : codec.value<int>(state, ShiftState, 0) != 0 ? QStringLiteral("открыта")
                                                                  : QStringLiteral("закрыта");
    rows[8].value = archiveClosed ? na : number(ShiftDocNumber);
    rows[9].value = number(LastDoc);
    rows[10].value = date(LastDate);
    rows[11].value = number(Waiting);
    rows[12].value = waiting ? number(WaitingDocument) : na;
    rows[13].value = waiting ? date(WaitingDate) : na;
    return rows;
}
