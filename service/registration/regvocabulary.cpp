/*
 * Holds the names shown for the registration data's bit fields and reasons, and turns a bit set
 * into a list of names or into one joined text.
 */
#include "regvocabulary.h"

const QStringList& workModeNames()
{
    static const QStringList names = {
        QStringLiteral("ШИФРОВАНИЕ"),         QStringLiteral("АВТОНОМНЫЙ РЕЖИМ"), QStringLiteral("АВТОМАТИЧ. РЕЖИМ"),
        QStringLiteral("ПРИМ.В СФЕРЕ УСЛУГ"), QStringLiteral("РЕЖИМ БСО"),        QStringLiteral("ПРИМЕН. В ИНТЕРНЕТ"),
    };
    return names;
}

const QStringList& taxSystemNames()
{
    static const QStringList names = {
        QStringLiteral("ОСН"),  QStringLiteral("УСН доход"), QStringLiteral("УСН доход-расход"),
        QStringLiteral("ЕНВД"), QStringLiteral("ЕСН"),       QStringLiteral("Патент"),
    };
    return names;
}

QStringList namesOfBits(const QStringList& names, quint32 bits)
{
    QStringList out;
    // Bits past the end of the list or past 31 are ignored, which keeps the shift defined. With
    // taxSystemNames(), the bits 0x5 give "ОСН" and "УСН доход-расход".
    for (int i = 0; i < names.size() && i < 32; ++i) {
        if (bits & (1u << i))
            out << names.at(i);
    }
    return out;
}

QString joinedNames(const QStringList& names)
{
    return names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral(", "));
}

QString regReasonName(int reason)
{
    switch (reason) {
    case RegReasonFirst:
        return QStringLiteral("РЕГИСТРАЦИЯ");
    case RegReasonFdChange:
        return QStringLiteral("ЗАМЕНА ФН");
    case RegReasonOfdChange:
        return QStringLiteral("СМЕНА ОФД");
    case RegReasonRequisites:
        return QStringLiteral("СМЕНА РЕКВИЗИТОВ");
    case RegReasonSettings:
        return QStringLiteral("СМЕНА НАСТРОЕК");
    // Any other code yields an empty name rather than an error.
    default:
        return QString();
    }
}
