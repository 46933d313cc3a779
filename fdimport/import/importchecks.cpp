/*
 * Turns the device's first replies into refusal texts. An empty string lets the run go on, and any
 * other text is what the session fails the run with.
 */
#include "importchecks.h"

#include "core/tags.h"
#include "replyfields.h"

QString firmwareRefusal(const Json& info, bool (*gate)(quint16 version, quint16 build))
{
    // The reply numbers are narrowed to 16 bits before the gate sees them, and the same pair is
    // printed in the refusal.
    const quint16 version = quint16(replyfields::number(info, tags::Version));
    const quint16 build = quint16(replyfields::number(info, tags::Build));
    if (gate(version, build))
        return QString();
    return QStringLiteral("Версия ККТ %1 не поддерживается.\nОбновите ПО ККТ")
        .arg(replyfields::versionText(version, build));
}

QString adoptDriveSerial(DeviceRecord& device, const Json& state)
{
    const QByteArray fdSerial = replyfields::text(state, tags::FdSerial);
    // A record that already names a drive keeps it. A differing serial refuses without touching
    // the record, so only an empty field is ever filled.
    if (!device.fdNumber.isEmpty() && device.fdNumber != fdSerial)
        return QStringLiteral("Зав.номера ФН не совпадают. (%1)").arg(QString::fromLatin1(fdSerial));
    if (device.fdNumber.isEmpty())
        device.fdNumber = fdSerial;
    return QString();
}
