#pragma once

// What the configuration exchange and configuration window tests share: a device as the
// fake register answers a configuration read, and configuration images as devices of a
// firmware hold them.
#include "devicecard/devicecard.h"
#include "fakemodelspaged.h"
#include "fakeregister.h"
#include "model/deviceparams.h"
#include "model/deviceversion.h"
#include "store/database.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>

#include <memory>

namespace configfixtures {

// The serial of the stored device, and when its stored profile was written.
const QString Serial = QStringLiteral("00000000000777");
const QDateTime StoredAt(QDate(2025, 1, 2), QTime(3, 4));

// The device row of organisation orgId at address, and its profile row as the program writes
// it; a firmware the program does not support gets no profile row.
inline qint64 addDevice(qint64 orgId, const QString& address, const QString& version, const QByteArray& config,
                        const QByteArray& state)
{
    QSqlQuery q(velmora::db::database());
    q.prepare(QStringLiteral("insert into device(serial, version, org_id, ipaddr) values (?, ?, ?, ?)"));
    q.addBindValue(Serial);
    q.addBindValue(version);
    q.addBindValue(orgId);
    q.addBindValue(address);
    if (!q.exec())
        qWarning() << q.lastError().text();
    const qint64 id = q.lastInsertId().toLongLong();
    if (!isSupportedVersion(version))
        return id;
    std::unique_ptr<DeviceCard> card = DeviceCard::load(id);
    if (!config.isEmpty())
        card->setConfig(config, StoredAt, 0);
    card->setState(state);
    if (!card->save())
        qWarning() << "profile not stored";
    return id;
}

inline quint16 versionWord(int major, int minor)
{
    return quint16((major << 12) | minor);
}

// What the device answers to the three requests of a configuration read.
struct DeviceSide {
    int major = 3;
    int minor = 64;
    int build = 120;
    quint16 flags = 0;
    quint16 devContext = 0;
    QByteArray image;
    bool withImage = true;

    void install(FakeRegister& fake) const
    {
        QByteArray info = faketlv::u16(1, versionWord(major, minor)) + faketlv::u16(2, quint16(build))
                          + faketlv::u16(3, flags) + faketlv::u16(22, 256);
        fake.setHandler(1, [info](const FakeRequest&) { return FakeReply::ok(info); });
        QByteArray state = faketlv::u16(23, devContext) + faketlv::text(24, "9999078900001234") + faketlv::u8(27, 1)
                           + faketlv::u8(124, 4);
        fake.setHandler(6, [state](const FakeRequest&) { return FakeReply::ok(state); });
        auto table = std::make_shared<FakePagedTable>(withImage ? image : QByteArray(), 256);
        fake.setHandler(7, [table](const FakeRequest& r) { return table->handle(r); });
    }
};

// The default image of a firmware, as a device of that firmware would hold it.
inline QByteArray defaultImage(const QString& version, quint32 flags = 0)
{
    DeviceVersion v;
    v.parse(version);
    v.flags = flags;
    v.country = countryFromFlags(flags);
    DeviceParams params(v);
    QByteArray image;
    params.save(image);
    return image;
}

// A device set up for work: the default image of a firmware with the organisation and OFD
// requisites filled in, as a registered cash register holds them. The taxpayer numbers
// pass the checksum.
inline QByteArray workingImage(const QString& version, quint32 flags = 0)
{
    DeviceVersion v;
    v.parse(version);
    v.flags = flags;
    v.country = countryFromFlags(flags);
    DeviceParams params(v);
    DevOrgInfo& org = *params.orgInfo;
    toDeviceText(org.conv, QStringLiteral("7700000009"), org.orgInn, sizeof org.orgInn);
    toDeviceText(org.conv, QStringLiteral("ООО \"Орг\""), org.orgName, sizeof org.orgName);
    toDeviceText(org.conv, QStringLiteral("г. Москва, ул. Тверская, д. 1"), org.installAddress,
                 sizeof org.installAddress);
    toDeviceText(org.conv, QStringLiteral("Торговый зал"), org.settlementPlace, sizeof org.settlementPlace);
    toDeviceText(org.conv, QStringLiteral("kassa@example.org"), org.orgEmail, sizeof org.orgEmail);
    DevOfdInfo& ofd = *params.ofdInfo;
    toDeviceText(ofd.conv, QStringLiteral("7800000002"), ofd.ofdInn, sizeof ofd.ofdInn);
    toDeviceText(ofd.conv, QStringLiteral("ОФД"), ofd.ofdName, sizeof ofd.ofdName);
    toDeviceText(ofd.conv, QStringLiteral("ofd.example.org"), ofd.ofdHost, sizeof ofd.ofdHost);
    ofd.ofdPort = 7777;
    toDeviceText(ofd.conv, QStringLiteral("check.example.org"), ofd.checkSite, sizeof ofd.checkSite);
    toDeviceText(ofd.conv, DevOfdInfo::defaultTaxSite(), ofd.taxSite, sizeof ofd.taxSite);
    QByteArray image;
    params.save(image);
    return image;
}

} // namespace configfixtures
