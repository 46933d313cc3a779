#pragma once

#include "devconfig.h"
#include "devdepartments.h"
#include "devdesign.h"
#include "devicedefaults.h"
#include "deviceversion.h"
#include "devmarking.h"
#include "devofdinfo.h"
#include "devorginfo.h"
#include "devpositions.h"
#include "devusers.h"
#include "registrationdata.h"

#include <QByteArray>
#include <QObject>
#include <QString>

// Organisation texts that seed a device without a stored configuration image.
struct OrganisationTexts {
    QString name;
    QString inn;
    QString address;
    QString email;
    QString placeAddress;
};

// One device's configuration image as data blocks, chosen by firmware minor and country.
class DeviceParams : public QObject
{
    Q_OBJECT

public:
    DeviceParams(const DeviceVersion& version, QObject* parent = nullptr);
    ~DeviceParams() override;

    // True for the firmware minors whose block layouts are known; any other minor gets the
    // oldest layouts, which an image of that firmware need not follow.
    static bool hasKnownLayouts(int minor);

    // Every block reads its own region of a non-empty image; an empty image only seeds the
    // organisation block from org.
    virtual void load(const QByteArray& image, const OrganisationTexts& org);
    // Every block writes its region into image; an empty array becomes a whole image.
    virtual void save(QByteArray& image);

    void setRegistration(const QString& serial, const RegistrationData& reg);

    // The firmware identity the blocks were chosen for.
    DeviceVersion version;
    QString regNumber;
    QString fdSerial;
    QString serial;
    RegistrationData registration;

    DevConfig* config = nullptr;
    DevOrgInfo* orgInfo = nullptr;
    DevPositions* positions = nullptr;
    DevDepartments* departments = nullptr;
    DevUsers* users = nullptr;
    DevDesign* design = nullptr;
    DevOfdInfo* ofdInfo = nullptr;
    DevMarking* marking = nullptr;
};
