/*
 * Holds the text rules of the organisation editors: the input check and the question asked before
 * a card is deleted.
 */
#include "orgrules.h"

#include "model/inncheck.h"

#include <QByteArray>

namespace {

constexpr int ListedSerials = 5;

} // namespace

QString organizationInputError(const QString& name, const QString& inn)
{
    if (name.isEmpty())
        return QStringLiteral("Наименование не должно быть пустым!");
    // Both taxpayer id checks take bytes, so the text is passed as Latin-1.
    const QByteArray bytes = inn.toLatin1();
    if (!checkInnRu(bytes.constData(), true) && !checkInnKz(bytes.constData(), true))
        return QStringLiteral("Некорректное значение ИНН!");
    return QString();
}

QString organizationRemovalQuestion(const QString& name, const QString& inn, const QStringList& deviceSerials)
{
    QString devices;
    if (!deviceSerials.isEmpty()) {
        devices = QStringLiteral("К карточке организации привязаны ККТ зав.номер(а) ")
                  + deviceSerials.mid(0, ListedSerials).join(QLatin1Char(','));
        // With seven serials, the first five are listed, comma-separated, and the text adds that
        // two more devices follow; with none, only the question is asked.
        if (deviceSerials.size() > ListedSerials)
            devices += QStringLiteral(" и еще %1 ККТ.\n").arg(deviceSerials.size() - ListedSerials);
        else
            devices += QLatin1Char('\n');
    }
    return devices + QStringLiteral("Удалить карточку организации <%1>, ИНН %2").arg(name, inn);
}
