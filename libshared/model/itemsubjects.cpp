/*
 * Maps the numeric item-subject, sub-kind and measure-unit codes of goods records to their display
 * texts and back. itemSubjectText splits a code into a subject and a sub-code and, depending on
 * the device build, appends a sub-kind name or the marking suffix. itemSubjects lists the codes a
 * build accepts by running each one through itemSubjectText.
 */
#include "itemsubjects.h"

#include <iterator>

namespace {

const char* const kSubjects[] = {
    "НЕ УСТАНОВЛЕНО",
    "ТОВАР",
    "ПОДАКЦИЗНЫЙ ТОВАР",
    "РАБОТА",
    "УСЛУГА",
    "СТАВКА ИГРЫ",
    "ВЫИГРЫШ АИ",
    "ЛОТЕРЕЙНЫЙ БИЛЕТ",
    "ВЫИГРЫШ ЛОТЕРЕИ",
    "ПРЕДОСТАВЛЕНИЕ РИД",
    "ПЛАТЕЖ",
    "АГЕНТСКОЕ ВОЗНАГРАЖДЕНИЕ",
    "СОСТАВНОЙ ПРЕДМЕТ РАСЧЕТА",
    "ИНОЙ ПРЕДМЕТ РАСЧЕТА",
    "ИМУЩЕСТВЕННОЕ ПРАВО",
    "ВНЕРЕАЛИЗАЦИОННЫЙ ДОХОД",
    "СТРАХОВЫЕ ВЗНОСЫ",
    "ТОРГОВЫЙ СБОР",
    "КУРОРТНЫЙ СБОР",
    "ЗАЛОГ",
};

// Entry k - 1 holds sub-kind k of subject 15, for k from 1 to 25.
const char* const kNonOperating[] = {
    "ДОЛЕВОЕ УЧАСТИЕ",
    "ВАЛЮТНАЯ КУРСОВАЯ РАЗНИЦА",
    "ШТРАФЫ И ПЕНИ",
    "СДАЧА В АРЕНДУ",
    "ПРАВА НА РИД",
    "ПРОЦЕНТЫ",
    "ВОССТАНОВЛЕННЫЕ РЕЗЕРВЫ",
    "БЕЗВОЗМЕЗДНОЕ ПОЛУЧЕНИЕ",
    "УЧАСТИЕ В ТОВАРИЩЕСТВЕ",
    "ДОХОД ПРОШЛЫХ ЛЕТ",
    "ПОЛОЖИТ. КУРСОВАЯ РАЗНИЦА",
    "АКТИВЫ АТОМНЫХ СТАНЦИЙ",
    "ЛИКВИДАЦИЯ ОСНОВН. СРЕДСТВ",
    "НЕЦЕЛЕВОЕ ИСПОЛЬЗОВАНИЕ",
    "НЕЦЕЛЕВОЕ ИСПОЛЬЗ. РЕЗЕРВ.",
    "УМЕНЬШЕНИЕ УСТАВ. КАПИТАЛА",
    "ВОЗВРАТ УПЛАЧЕННЫХ ВЗНОСОВ",
    "СПИСАНИЕ КРЕДИТ. ЗАДОЛЖЕН.",
    "ОПЕРАЦИИ С ФИН. ИНСТРУМ.",
    "СТОИМОСТЬ ИЗЛИШКОВ",
    "ВОЗВРАТ БУМАЖНОЙ ПРОДУКЦИИ",
    "КОРРЕКТИРОВКА ПРИБЫЛИ",
    "ВОЗВРАТ ЦЕЛЕВОГО КАПИТАЛА",
    "НАЛОГОВ. ВЫЧЕТЫ ПО АКЦИЗАМ",
    "ПРИБЫЛЬ ИНОСТРАН. КОМПАНИИ",
};

// Entry k - 26 holds sub-kind k of subject 16, for k from 26 to 31.
const char* const kInsurance[] = {
    "ВЗНОСЫ НА ОПС",
    "ОСС ПО НЕТРУДОСПОСОБНОСТИ",
    "ВЗНОСЫ НА ОМС",
    "ОСС НА НЕСЧАСТНЫЕ СЛУЧАИ",
    "ПОСОБИЕ ПО ВРЕМ. НЕТРУДОС.",
    "ДОБРОВОЛЬНОЕ ЛИЧНОЕ СТРАХ.",
};

struct Unit {
    int code;
    const char* name;
};

// The codes are not contiguous, so every lookup scans the table.
const Unit kUnits[] = {
    {0, "шт."},    {10, "г"},    {11, "кг"}, {12, "т"},     {20, "см"},    {21, "дм"},    {22, "м"},     {30, "кв.см"},
    {31, "кв.дм"}, {32, "кв.м"}, {40, "мл"}, {41, "л"},     {42, "куб.м"}, {50, "кВт.ч"}, {51, "Гкал"},  {70, "сутки"},
    {71, "час"},   {72, "мин"},  {73, "с"},  {80, "Кбайт"}, {81, "Гбайт"}, {82, "Мбайт"}, {83, "Тбайт"}, {255, "-"},
};

QString marking()
{
    return QString::fromUtf8("Маркировка");
}

} // namespace

QString itemSubjectName(quint8 subject)
{
    return subject < std::size(kSubjects) ? QString::fromUtf8(kSubjects[subject]) : QString();
}

QString nonOperatingIncomeName(quint8 kind)
{
    return kind >= 1 && kind <= 25 ? QString::fromUtf8(kNonOperating[kind - 1]) : QString();
}

QString insuranceContributionName(quint8 kind)
{
    return kind >= 26 && kind <= 31 ? QString::fromUtf8(kInsurance[kind - 26]) : QString();
}

QString itemSubjectText(int build, quint32 code)
{
    // A code under 100 is a bare subject: 7 gives subject 7 with sub 0, while 1503 gives subject
    // 15 with sub 3.
    const quint8 subject = quint8(code < 100 ? code : code / 100);
    const quint32 sub = code < 100 ? 0 : code % 100;
    // Subject 0 gives an empty text here, unlike in itemSubjectName.
    if (subject < 1 || subject > 19)
        return QString();
    const QString name = itemSubjectName(subject);
    if (build <= 74) {
        // On these builds subjects 15 and 16 need a sub-kind in their own range. 1503 gives both
        // names joined by ". ", while 15 or 1530 gives an empty text.
        if (subject == 15)
            return sub >= 1 && sub <= 25 ? name + QLatin1String(". ") + nonOperatingIncomeName(quint8(sub)) : QString();
        if (subject == 16)
            return sub >= 26 && sub <= 31 ? name + QLatin1String(". ") + insuranceContributionName(quint8(sub))
                                          : QString();
        return name;
    }
    // Later builds know only the marking sub-code: 101 gives subject 1 with the marking suffix,
    // while 203 shows subject 2's plain name.
    if (code >= 100 && sub == 1)
        return name + QLatin1String(". ") + marking();
    return name;
}

QMap<int, QString> itemSubjects(int build)
{
    QMap<int, QString> out;
    // Builds up to 74 list subjects 1 to 19 bare except 15 and 16. Those two appear only with
    // their sub-kinds, as 1501 to 1525 and 1626 to 1631, giving 48 keys in all.
    if (build <= 74) {
        for (int s = 1; s <= 19; ++s)
            if (s != 15 && s != 16)
                out.insert(s, itemSubjectName(quint8(s)));
        for (int k = 1; k <= 25; ++k)
            out.insert(1500 + k, itemSubjectText(build, quint32(1500 + k)));
        for (int k = 26; k <= 31; ++k)
            out.insert(1600 + k, itemSubjectText(build, quint32(1600 + k)));
        return out;
    }
    // Later builds list 0 to 19 plus the marked codes 101 and 201, giving 22 keys.
    for (int s = 0; s <= 19; ++s)
        out.insert(s, itemSubjectText(build, quint32(s)));
    out.insert(101, itemSubjectText(build, 101));
    out.insert(201, itemSubjectText(build, 201));
    return out;
}

QMap<int, QString> measureUnits()
{
    QMap<int, QString> out;
    for (const Unit& u : kUnits)
        out.insert(u.code, QString::fromUtf8(u.name));
    return out;
}

QString measureUnitName(qint16 code)
{
    for (const Unit& u : kUnits)
        if (u.code == code)
            return QString::fromUtf8(u.name);
    return QStringLiteral("-");
}

int measureUnitCode(const QString& name)
{
    for (const Unit& u : kUnits)
        if (name == QString::fromUtf8(u.name))
            return u.code;
    // A miss gives the same 0 as the first table entry, so the result alone cannot tell them
    // apart.
    return 0;
}
