#pragma once

#include "core/json.h"
#include "model/deviceparams.h"
#include "model/deviceversion.h"

#include <QByteArray>
#include <QDateTime>
#include <QException>
#include <QString>

#include <memory>

class BomDevice;
class BomProfile;

// The error of loading a device card; the windows show its message.
class DeviceException : public QException
{
public:
    explicit DeviceException(const QString& message);

    void raise() const override;
    DeviceException* clone() const override;

    QString message;
};

// One registered cash register as the windows see it: its stored device record and profile
// (last configuration image and device state), the texts of its organisation and its
// firmware version. The card owns both records; whoever loads a card owns it, and owns every
// configuration model it hands out.
class DeviceCard
{
public:
    // The card of a stored device. Throws DeviceException when the row cannot be read or
    // its firmware version is not supported.
    static std::unique_ptr<DeviceCard> load(qint64 deviceId);
    // A card for a device that is not stored yet; throws DeviceException for an unsupported
    // version.
    static std::unique_ptr<DeviceCard> fromVersion(const QString& version);

    // Takes ownership of device.
    explicit DeviceCard(BomDevice* device);
    ~DeviceCard();
    DeviceCard(const DeviceCard&) = delete;
    DeviceCard& operator=(const DeviceCard&) = delete;

    // The stored version text as it was when the card was built.
    QString versionText;
    // Parsed from versionText with its debug, interface and country marks (the flags hold just
    // those bits) until a window refreshes it from the device.
    DeviceVersion version;

    qint64 id() const;
    qint64 orgId() const;
    QString serial() const;
    QString ipAddr() const;
    QString comment() const;
    QByteArray info() const;
    QDateTime configDate() const;
    // Empty when no configuration image is stored.
    QByteArray config() const;
    // Whether the card holds a configuration image: stored, read from the device or saved
    // locally since the card was loaded.
    bool hasProfile() const;
    // The stored device state JSON text.
    QByteArray state() const;
    OrganisationTexts& organization();
    const OrganisationTexts& organization() const;

    // The owning organisation; a new device is stored only with one.
    void setOrgId(qint64 orgId);
    void setSerial(const QString& serial);
    void setIpAddr(const QString& address);
    void setComment(const QString& comment);
    // Stores a new version text; versionText and version keep theirs.
    void setVersion(const QString& version);
    void setInfo(const QByteArray& info);
    void setConfig(const QByteArray& config, const QDateTime& date, qint64 taskId);
    void setState(const QByteArray& text);
    // Stores mergeState(reply) as compact JSON.
    void setState(const Json& reply);

    // A state reply that reports no tax system keeps the one of the stored state.
    Json mergeState(const Json& reply) const;

    // Saves the device, then its profile; true when both are stored. A profile never loaded
    // nor changed is not written, and the result is then false. A new profile goes into the
    // device's profile row when another window stored one after the card was loaded.
    bool save();
    // Saves the device row alone (address, comment and the like); true when it is stored.
    bool saveDevice();
    // Reads a stored card's records again; a new card is left alone.
    void reload();
    // Reads a stored card's device row again, dropping device values set and not stored;
    // the profile stays as held. A new card is left alone.
    void reloadDevice();

    // A configuration model with default contents for the card's version; null outside the
    // versions a model exists for.
    std::unique_ptr<DeviceParams> createParams() const;
    // The model filled from the stored image (or, without one, the organisation texts) and
    // the stored registration data.
    std::unique_ptr<DeviceParams> params() const;
    // params() when an image is stored, else createParams().
    std::unique_ptr<DeviceParams> deviceParams() const;

    // The texts of a stored organisation; the texts stay as they are when it cannot be read.
    static void loadOrganization(qint64 orgId, OrganisationTexts& texts);

private:
    BomDevice* device;
    BomProfile* profile;
    OrganisationTexts orgTexts;
};
