/*
 * Builds the data blocks for one firmware version and country, then reads or writes all of them
 * against one configuration image. The constructor picks each block's class from the minor (54
 * when the minor is unknown) and the Kazakhstan flag, and hands every block the same converter.
 * load and save visit the blocks in one fixed order, and the destructor deletes them.
 */
#include "deviceparams.h"

#include "bomtextconv.h"

#include <memory>

bool DeviceParams::hasKnownLayouts(int minor)
{
    return minor >= 54 && minor <= 65;
}

DeviceParams::DeviceParams(const DeviceVersion& deviceVersion, QObject* parent)
    : QObject(parent), version(deviceVersion)
{
    const int minor = version.minor;
    // Country 1 selects the Kazakhstan converter and, from minor 56, the Kazakhstan block classes.
    const bool kz = version.country == 1;
    std::unique_ptr<BomTextConv> conv;
    if (kz)
        conv = std::make_unique<BomTextConvKz>();
    else
        conv = std::make_unique<BomTextConvRu>();
    BomTextConv* c = conv.get();

    // Minors outside the known range take the oldest layout of every block.
    const int m = hasKnownLayouts(minor) ? minor : 54;

    // Examples: minor 63 in Russia gives DevConfig61; minor 65 in Kazakhstan also gives
    // DevConfig61Kz, the newest Kazakhstan class; minor 70 falls back to 54 and gives DevConfig54.
    if (m <= 55)
        config = new DevConfig54(c);
    else if (m <= 59)
        config = kz ? static_cast<DevConfig*>(new DevConfig56Kz(c)) : new DevConfig56(c);
    else if (m <= 62)
        config = kz ? static_cast<DevConfig*>(new DevConfig60Kz(c)) : new DevConfig60(c);
    else if (m <= 64 || kz)
        config = kz ? static_cast<DevConfig*>(new DevConfig61Kz(c)) : new DevConfig61(c);
    else
        config = new DevConfig65(c);

    if (m >= 56 && kz)
        orgInfo = new DevOrgInfo56Kz(c);
    else
        orgInfo = new DevOrgInfo54(c);

    // Russia keeps the 54 layout up to 63. From 64, country 0 gets the Russian class, and any
    // country other than 0 and 1 gets DevOfdInfo64.
    if (m <= 55)
        ofdInfo = new DevOfdInfo54(c);
    else if (kz)
        ofdInfo = new DevOfdInfo56Kz(c);
    else if (m <= 63)
        ofdInfo = new DevOfdInfo54(c);
    else if (version.country == 0)
        ofdInfo = new DevOfdInfo64Ru(c);
    else
        ofdInfo = new DevOfdInfo64(c);

    // Kazakhstan devices always get the marking block that leaves the image alone.
    if (m <= 55 || kz)
        marking = new DevMarking54(c);
    else if (m == 56)
        marking = new DevMarking56(c);
    else if (m <= 58)
        marking = new DevMarking57(c);
    else if (m <= 63)
        marking = new DevMarking59(c);
    else
        marking = new DevMarking64(c);

    if (m >= 60)
        design = new DevDesign60(c);
    else
        design = new DevDesign(c);

    // The newer positions layout starts at minor 63, not at 61 as its name might suggest.
    if (m >= 63)
        positions = new DevPositions61(c);
    else
        positions = new DevPositions60(c);

    departments = new DevDepartments(c);
    users = new DevUsers(c);
}

DeviceParams::~DeviceParams()
{
    delete marking;
    delete ofdInfo;
    delete design;
    delete users;
    delete departments;
    delete positions;
    delete orgInfo;
    delete config;
}

void DeviceParams::load(const QByteArray& image, const OrganisationTexts& org)
{
    // A stored image wins: each block reads only its own region, and org is ignored.
    if (!image.isEmpty()) {
        config->read(image);
        orgInfo->read(image);
        positions->read(image);
        departments->read(image);
        users->read(image);
        design->read(image);
        ofdInfo->read(image);
        marking->read(image);
        return;
    }
    // Without an image only the organisation texts are seeded; all other blocks keep their
    // constructor defaults. An empty place address falls back to the installation address.
    BomTextConv* c = orgInfo->conv;
    toDeviceText(c, org.name, orgInfo->orgName, sizeof orgInfo->orgName);
    toDeviceText(c, org.address, orgInfo->installAddress, sizeof orgInfo->installAddress);
    toDeviceText(c, org.placeAddress.isEmpty() ? org.address : org.placeAddress, orgInfo->settlementPlace,
                 sizeof orgInfo->settlementPlace);
    toDeviceText(c, org.inn, orgInfo->orgInn, sizeof orgInfo->orgInn);
    toDeviceText(c, org.email, orgInfo->orgEmail, sizeof orgInfo->orgEmail);
}

void DeviceParams::save(QByteArray& image)
{
    // Every block is written even when the loaded image was empty, so a fresh image gets every
    // region.
    config->write(image);
    orgInfo->write(image);
    positions->write(image);
    departments->write(image);
    users->write(image);
    design->write(image);
    ofdInfo->write(image);
    marking->write(image);
}

void DeviceParams::setRegistration(const QString& serialNumber, const RegistrationData& reg)
{
    serial = serialNumber;
    registration = reg;
    // The number and the fiscal-drive serial are also copied into their own members, alongside the
    // whole record.
    regNumber = reg.regNumber;
    fdSerial = reg.fdSerial;
}
