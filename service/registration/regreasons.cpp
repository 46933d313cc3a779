/*
 * Maps a device's state flags to the registration reasons that the parameters page offers. It also
 * holds the table of reasons for a change of registration data, with helpers that work over its
 * bits. reasonChoice decides from devContext alone. extReasons is built once and shared, and
 * exclusiveExtReasons, knownExtReasonBits and extReasonsText all read that one table, so its order
 * and its bits tie them together.
 */
#include "regreasons.h"

#include "model/registrationdata.h"
#include "regvocabulary.h"

ReasonChoice reasonChoice(quint16 devContext)
{
    ReasonChoice choice;
    // Without the fiscal-OK flag the choice stays empty and the field is left unchanged, so the
    // page offers nothing.
    if (!(devContext & RegistrationData::AF_FISCAL_OK))
        return choice;
    const bool fiscal = devContext & RegistrationData::AF_FISCAL_MODE;
    const bool fdOpen = devContext & RegistrationData::AF_FD_OPEN;
    const bool fdClosed = devContext & RegistrationData::AF_FD_CLOSED;
    // The drive is not open and the device is not in fiscal mode, so only a first registration is
    // offered. This is the one case with an editable number and a hidden reasons-of-change field,
    // and the closed flag is not consulted here.
    if (!fiscal && !fdOpen) {
        choice.reasons = {RegReasonFirst};
        choice.numberEditable = true;
        choice.extField = ReasonChoice::ExtHidden;
    } else if (fiscal && !fdOpen) {
        choice.reasons = {RegReasonFdChange};
        choice.extField = ReasonChoice::ExtShown;
    } else if (fiscal && !fdClosed) {
        // In fiscal mode, with a drive that is open and not closed, the three re-registration
        // reasons are offered in this list order.
        choice.reasons = {RegReasonOfdChange, RegReasonRequisites, RegReasonSettings};
        choice.extField = ReasonChoice::ExtShown;
    }
    // An open drive outside the fiscal mode, or a closed one in it: nothing to register.
    return choice;
}

const QVector<ExtReason>& extReasons()
{
    // The gambling and lottery tooltips repeat one long wording on both sides of the change.
    static const QString gambling =
        QStringLiteral("применять ККТ при приеме ставок и выплате денежных средств в виде выигрыша при осуществлении "
                       "деятельности по проведению азартных игр");
    static const QString lottery = QStringLiteral(
        "применять ККТ при приеме денежных средств при реализации лотерейных билетов, электронных лотерейных "
        "билетов, приеме лотерейных ставок и выплате денежных средств в виде выигрыша при осуществлении "
        "деятельности по проведению лотерей");
    // Entries are in list order, but the bits are not consecutive: bits 15 and 16 are skipped, so
    // from position 15 onwards the position and the bit differ (position 15 holds bit 17). The
    // table is built on the first call and kept for the rest of the program's run.
    static const QVector<ExtReason> reasons = {
        {0, QStringLiteral("Замена ФН"), QStringLiteral("Замена фискального накопителя")},
        {1, QStringLiteral("Замена ОФД"), QStringLiteral("Замена оператора фискальных данных")},
        {2, QStringLiteral("Изменение наименования пользователя ККТ"),
         QStringLiteral("Изменение наименования пользователя контрольно-кассовой техники")},
        {3, QStringLiteral("Изменение адреса и (или) места установки ККТ"),
         QStringLiteral("Изменение адреса и (или) места установки (применения) контрольно-кассовой техники")},
        {4, QStringLiteral("Перевод ККТ в режим передачи данных"),
         QStringLiteral("Перевод ККТ из автономного режима в режим передачи данных")},
        {5, QStringLiteral("Перевод ККТ в автономный режим"),
         QStringLiteral("Перевод ККТ из режима передачи данных в автономный режим")},
        {6, QStringLiteral("Изменение версии модели ККТ"), QStringLiteral("Изменение версии модели ККТ")},
        {7, QStringLiteral("Изменение перечня СНО"),
         QStringLiteral("Изменение перечня систем налогообложения, применяемых при осуществлении расчетов")},
        {8, QStringLiteral("Изменение номера автомата"),
         QStringLiteral("Изменение номера автоматического устройства для расчетов, в составе которого применяется "
                        "ККТ")},
        {9, QStringLiteral("Перевод ККТ в неавтоматический режим"),
         QStringLiteral("Перевод ККТ из автоматического режима в неавтоматический режим (осуществление расчетов "
                        "кассиром)")},
        {10, QStringLiteral("Перевод ККТ в автоматический режим"),
         QStringLiteral("Перевод ККТ из неавтоматического режима (осуществление расчетов кассиром) в "
                        "автоматический режим")},
        {11, QStringLiteral("Перевод ККТ в режим, позволяющий формировать БСО"),
         QStringLiteral("Перевод ККТ из режима, не позволяющего формировать БСО, в режим, позволяющий формировать "
                        "БСО")},
        {12, QStringLiteral("Перевод ККТ из режима, позволяющего формировать БСО"),
         QStringLiteral("Перевод ККТ из режима, позволяющего формировать БСО, в режим, не позволяющий формировать "
                        "БСО")},
        {13, QStringLiteral("Перевод ККТ из режима расчетов в сети Интернет"),
         QStringLiteral("Перевод ККТ из режима расчетов в сети Интернет (позволяющего не печатать кассовый чек и "
                        "БСО) в режим, позволяющий печатать кассовый чек и БСО")},
        {14, QStringLiteral("Перевод ККТ в режим расчетов в сети Интернет"),
         QStringLiteral("Перевод ККТ из режима, позволяющего печатать кассовый чек и БСО, в режим расчетов в сети "
                        "Интернет (позволяющего не печатать кассовый чек и БСО)")},
        {17, QStringLiteral("Перевод ККТ из режима азартных игр"),
         QStringLiteral("Перевод ККТ из режима, позволяющего %1, в режим, не позволяющий %1").arg(gambling)},
        {18, QStringLiteral("Перевод ККТ в режим азартных игр"),
         QStringLiteral("Перевод ККТ из режима, не позволяющего %1, в режим, позволяющий %1").arg(gambling)},
        {19, QStringLiteral("Перевод ККТ из режима по проведению лотерей"),
         QStringLiteral("Перевод ККТ из режима, позволяющего %1, в режим, не позволяющий %1").arg(lottery)},
        {20, QStringLiteral("Перевод ККТ в режима по проведению лотерей"),
         QStringLiteral("Перевод ККТ из режима, не позволяющего %1, в режим, позволяющий %1").arg(lottery)},
        {21, QStringLiteral("Изменение версии ФФД"), QStringLiteral("Изменение версии ФФД")},
        {31, QStringLiteral("Иные причины"), QStringLiteral("Иные причины")},
    };
    return reasons;
}

const QVector<QPair<int, int>>& exclusiveExtReasons()
{
    // These are positions in extReasons(), not bits: {15, 16} is bits 17 and 18 (leaving or
    // entering the gambling mode), and {17, 18} is bits 19 and 20 (the lottery mode).
    static const QVector<QPair<int, int>> pairs = {{4, 5}, {9, 10}, {11, 12}, {13, 14}, {15, 16}, {17, 18}};
    return pairs;
}

quint32 knownExtReasonBits()
{
    quint32 bits = 0;
    // The shift starts from an unsigned 1, which keeps the bit-31 entry defined. With the table as
    // it stands, the result has bits 0 to 14, 17 to 21 and 31 set.
    for (const ExtReason& reason : extReasons())
        bits |= 1u << reason.bit;
    return bits;
}

QString extReasonsText(quint32 bits)
{
    QStringList numbers;
    for (const ExtReason& reason : extReasons()) {
        // Only bits that have a table entry are reported, and any other set bit is dropped.
        // Numbering counts from 1, so bits 0 and 7 give "1,8".
        if (bits & (1u << reason.bit))
            numbers << QString::number(reason.bit + 1);
    }
    return numbers.join(QLatin1Char(','));
}
