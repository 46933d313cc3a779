/*
 * Supplies the captions and values of the organisation and OFD rows that the registration pages
 * show, and formats one HTML summary row. The values are read out of a device configuration's
 * fixed-width text fields.
 */
#include "regsummary.h"

#include "model/deviceparams.h"

namespace {

// Taking the field by reference to its array passes its declared width N to fromDeviceText,
// together with the record's text converter.
template <int N>
QString text(const BomTextConv* conv, const char (&field)[N])
{
    return fromDeviceText(conv, field, N);
}

} // namespace

const QStringList& introCaptions()
{
    static const QStringList captions = {
        QStringLiteral("Наименование организации:"),
        QStringLiteral("ИНН организации:"),
        QStringLiteral("Адрес регистрации:"),
        QStringLiteral("Место расчета:"),
        QStringLiteral("Электронный адрес:"),
        QStringLiteral("Наименование ОФД:"),
        QStringLiteral("ИНН ОФД:"),
        QStringLiteral("Сайт проверки чеков:"),
        QStringLiteral("Сайт ФНС:"),
    };
    return captions;
}

const QStringList& summaryCaptions()
{
    // These captions have no colons, because tableRow adds ": " after each caption.
    static const QStringList captions = {
        QStringLiteral("Наименование организации"),
        QStringLiteral("ИНН организации"),
        QStringLiteral("Адрес регистрации"),
        QStringLiteral("Место расчета"),
        QStringLiteral("Email"),
        QStringLiteral("Наименование ОФД"),
        QStringLiteral("ИНН ОФД"),
        QStringLiteral("Сайт проверки чеков"),
        QStringLiteral("Сайт ФНС"),
    };
    return captions;
}

QStringList organisationValues(const DeviceParams* params)
{
    // Nine empty strings keep the count equal to the caption lists. Both records are needed: if
    // either is missing, even the organisation texts come back empty.
    if (!params || !params->orgInfo || !params->ofdInfo)
        return QStringList{QString(), QString(), QString(), QString(), QString(),
                           QString(), QString(), QString(), QString()};
    const DevOrgInfo& org = *params->orgInfo;
    const DevOfdInfo& ofd = *params->ofdInfo;
    return {
        text(org.conv, org.orgName),         text(org.conv, org.orgInn),    text(org.conv, org.installAddress),
        text(org.conv, org.settlementPlace), text(org.conv, org.orgEmail),  text(ofd.conv, ofd.ofdName),
        text(ofd.conv, ofd.ofdInn),          text(ofd.conv, ofd.checkSite), text(ofd.conv, ofd.taxSite),
    };
}

QString organisationInn(const DeviceParams* params)
{
    // Needs only the organisation record, so it can return the INN in a case where
    // organisationValues returns only empty texts.
    if (!params || !params->orgInfo)
        return QString();
    return text(params->orgInfo->conv, params->orgInfo->orgInn);
}

QString tableRow(const QString& caption, const QString& value)
{
    return QStringLiteral("<tr><td><b>%1: </b></td><td>%2</td></tr>")
        .arg(caption.toHtmlEscaped(), value.toHtmlEscaped());
}
