/*
 * Builds fixtures for the registration wizard. Org holds default organisation and OFD texts.
 * makeParams turns them into a DeviceParams for a chosen minor version, country and serial,
 * writing each text into its device field. regNumber produces a registration number whose trailing
 * check digits are computed from the serial and INN. button finds a push button by its caption and
 * stops the whole run when none matches.
 */
#pragma once

#include "common/checks.h"
#include "model/bomtextconv.h"
#include "model/deviceparams.h"
#include "model/deviceversion.h"

#include <QPushButton>
#include <QString>
#include <QWidget>

#include <memory>

// Configurations and registration numbers for the registration windows' tests.
namespace regfixture {

// Default texts. init replaces only the INN, which makes the current configuration differ from the
// stored one.
struct Org {
    QString name = QStringLiteral("ООО \"Ромашка\"");
    QString inn = QStringLiteral("7707083893");
    QString address = QStringLiteral("г. Москва, ул. Ленина, д. 1");
    QString place = QStringLiteral("Магазин №1");
    QString email = QStringLiteral("shop@example.org");
    QString ofdName = QStringLiteral("ОФД Тест");
    QString ofdInn = QStringLiteral("7704211201");
    QString checkSite = QStringLiteral("check.example.org");
    QString taxSite = QStringLiteral("www.nalog.gov.ru");
};

inline std::unique_ptr<DeviceParams> makeParams(const Org& org = Org(), int minor = 64, int country = 0,
                                                const QString& serial = QStringLiteral("0011223344"))
{
    DeviceVersion version;
    version.major = 3;
    version.minor = minor;
    version.build = 120;
    version.country = country;
    // Major and build are fixed at 3 and 120; minor and country come from the arguments.
    auto params = std::make_unique<DeviceParams>(version);
    // Loads from empty data first, because orgInfo and ofdInfo are dereferenced right after.
    params->load(QByteArray(), OrganisationTexts());
    DevOrgInfo& o = *params->orgInfo;
    // Each text goes through its own record's converter into a fixed-size field, with that field's
    // sizeof as the limit.
    toDeviceText(o.conv, org.name, o.orgName, int(sizeof o.orgName));
    toDeviceText(o.conv, org.inn, o.orgInn, int(sizeof o.orgInn));
    toDeviceText(o.conv, org.address, o.installAddress, int(sizeof o.installAddress));
    toDeviceText(o.conv, org.place, o.settlementPlace, int(sizeof o.settlementPlace));
    toDeviceText(o.conv, org.email, o.orgEmail, int(sizeof o.orgEmail));
    DevOfdInfo& f = *params->ofdInfo;
    toDeviceText(f.conv, org.ofdName, f.ofdName, int(sizeof f.ofdName));
    toDeviceText(f.conv, org.ofdInn, f.ofdInn, int(sizeof f.ofdInn));
    toDeviceText(f.conv, org.checkSite, f.checkSite, int(sizeof f.checkSite));
    toDeviceText(f.conv, org.taxSite, f.taxSite, int(sizeof f.taxSite));
    params->serial = serial;
    return params;
}

// A registration number that passes the check for this serial and INN.
inline QString regNumber(const QString& first10, const QString& serial, const QString& inn)
{
    // The checked text is first10, then the INN left-padded with zeros to 12 characters, then the
    // serial left-padded to 20. For example, 0011223344 gains ten leading zeros.
    const QByteArray text =
        first10.toLatin1() + inn.toLatin1().rightJustified(12, '0') + serial.toLatin1().rightJustified(20, '0');
    const quint16 crc = crc16Ccitt(reinterpret_cast<const uchar*>(text.constData()), quint64(text.size()));
    // The CRC follows as six zero-padded decimal digits, making 16 characters in all. A quint16
    // has at most five digits, so the first of the six is always 0.
    return first10 + QStringLiteral("%1").arg(crc, 6, 10, QLatin1Char('0'));
}

// The push button of that text inside a page; the test ends when there is none.
inline QPushButton* button(QWidget* page, const QString& text)
{
    const QList<QPushButton*> buttons = page->findChildren<QPushButton*>();
    for (QPushButton* b : buttons) {
        if (b->text() == text)
            return b;
    }
    // qFatal ends the process, so the return after it is never reached.
    qFatal("no button %s", qPrintable(text));
    return nullptr;
}

} // namespace regfixture
