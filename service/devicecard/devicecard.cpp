/*
 * Builds and holds the DeviceCard. load and fromVersion check the firmware version and wrap a
 * BomDevice, and the constructor pairs it with its BomProfile row and fills the parsed version and
 * organisation texts. Setters change the records in memory and mark them modified until save or
 * saveDevice writes them, while reload and reloadDevice reread stored rows and leave a card in
 * state New alone. mergeState keeps the stored tax code when a state reply lacks one.
 * createParams, params and deviceParams turn the card's version and stored image into a
 * DeviceParams model.
 */
#include "devicecard.h"

#include "cloud/cloudaddress.h"
#include "cloud/cloudkktinfo.h"
#include "cloud/cloudorganisation.h"
#include "core/logging.h"
#include "model/registrationdata.h"
#include "store/bomdevice.h"
#include "store/bomorganization.h"
#include "store/bomprofile.h"
#include "store/database.h"

#include <QStringList>

#include <exception>

namespace {

const char* const kReadError = "Ошибка чтения конфигурации из базы данных";
const char* const kUnsupported = "Версия ПО ККТ %1 не поддерживается";

// The address of a stored Info text. Info texts come from the cloud and from older versions
// of the program: one that is not the expected JSON reads as no address instead of taking
// the window down.
template <class Record>
QString storedAddress(const QByteArray& info, CloudAddress Record::*address)
{
    try {
        return (Record::parse(info).*address).toString();
    } catch (const std::exception& error) {
        VLOG_WARNING(QStringLiteral("stored info unreadable: %1").arg(QString::fromUtf8(error.what())));
        return QString();
    }
}

// A stored version text is the DeviceVersion::toString() of the device's last information
// reply. Besides the numbers it keeps the marks of the debug build, the interface and the
// country, and the country chooses the layouts of the configuration image: a Kazakh device
// read back as Russian would get its image rewritten in the wrong layout.
void readStoredMarks(DeviceVersion& version, const QString& text)
{
    // Example: a text whose first word ends in d, followed by the words WiFi and Kz, sets debug,
    // netInterface 2 and country 1 and adds flag bits 0x01, 0x02 and 0x04. Only the first word can
    // carry the debug mark, and only the words after it are read as marks.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return;
    if (words.first().endsWith(QLatin1Char('d'))) {
        version.debug = true;
        version.flags |= 0x01;
    }
    for (const QString& word : words.mid(1)) {
        // Lan sets the interface but adds no flag bit.
        if (word == QLatin1String("Lan")) {
            version.netInterface = 1;
        } else if (word == QLatin1String("WiFi")) {
            version.netInterface = 2;
            version.flags |= 0x02;
        } else if (word == QLatin1String("Kz")) {
            version.country = 1;
            version.flags |= 0x04;
        }
    }
}

} // namespace

DeviceException::DeviceException(const QString& message) : message(message) {}

void DeviceException::raise() const
{
    throw *this;
}

DeviceException* DeviceException::clone() const
{
    return new DeviceException(*this);
}

std::unique_ptr<DeviceCard> DeviceCard::load(qint64 deviceId)
{
    VLOG_FUNC();
    auto device = std::make_unique<BomDevice>(velmora::db::connectionName());
    device->setId(deviceId);
    device->select();
    // Any state but Synced after select refuses the card with the read error before the version is
    // looked at.
    if (device->state != PerObject::Synced)
        throw DeviceException(QString::fromUtf8(kReadError));
    const QString versionText = device->version().toString();
    if (!isSupportedVersion(versionText))
        throw DeviceException(QString::fromUtf8(kUnsupported).arg(versionText));
    // release hands the record to the card, whose destructor deletes it.
    return std::make_unique<DeviceCard>(device.release());
}

std::unique_ptr<DeviceCard> DeviceCard::fromVersion(const QString& version)
{
    VLOG_FUNC();
    if (!isSupportedVersion(version))
        throw DeviceException(QString::fromUtf8(kUnsupported).arg(version));
    auto device = std::make_unique<BomDevice>(velmora::db::connectionName());
    // The record is neither selected nor saved here; the card's constructor reads a profile only
    // for a record whose state is not New.
    device->setVersion(version);
    return std::make_unique<DeviceCard>(device.release());
}

DeviceCard::DeviceCard(BomDevice* device) : device(device), profile(new BomProfile(device->connection))
{
    profile->setDevId(device->id());
    if (device->state != PerObject::New)
        profile->select();
    // readStoredMarks then sets debug, interface and country from the same text.
    version.parse(device->version().toString());
    readStoredMarks(version, device->version().toString());
    const QString place = storedAddress(device->info().toByteArray(), &CloudKktInfo::address);
    loadOrganization(orgId(), orgTexts);
    // loadOrganization fills name, inn and address only for a readable organisation row; the
    // device's place address is set either way, empty when its info does not parse.
    orgTexts.placeAddress = place;
    versionText = device->version().toString();
}

DeviceCard::~DeviceCard()
{
    // The card owns both records; copying is deleted so that only one card ever deletes them.
    delete profile;
    delete device;
}

void DeviceCard::loadOrganization(qint64 orgId, OrganisationTexts& texts)
{
    BomOrganization org(velmora::db::connectionName());
    org.setId(orgId);
    org.select();
    if (org.state != PerObject::Synced)
        return;
    texts.name = org.name().toString();
    texts.inn = org.inn().toString();
    texts.address = storedAddress(org.info().toByteArray(), &CloudOrganisationInfo::realAddress);
}

qint64 DeviceCard::id() const
{
    return device->id().toLongLong();
}

qint64 DeviceCard::orgId() const
{
    return device->orgId().toLongLong();
}

QString DeviceCard::serial() const
{
    return device->serial().toString();
}

QString DeviceCard::ipAddr() const
{
    return device->ipAddr().toString();
}

QString DeviceCard::comment() const
{
    return device->comment().toString();
}

QByteArray DeviceCard::info() const
{
    return device->info().toByteArray();
}

QDateTime DeviceCard::configDate() const
{
    return profile->configDate().toDateTime();
}

QByteArray DeviceCard::config() const
{
    return profile->config().toByteArray();
}

bool DeviceCard::hasProfile() const
{
    // Goes by the image held in memory, so an image given to setConfig counts before it is saved.
    return !config().isEmpty();
}

QByteArray DeviceCard::state() const
{
    return profile->devState().toByteArray();
}

OrganisationTexts& DeviceCard::organization()
{
    return orgTexts;
}

const OrganisationTexts& DeviceCard::organization() const
{
    return orgTexts;
}

void DeviceCard::setOrgId(qint64 orgId)
{
    device->setOrgId(orgId);
    // Each setter marks its record modified; nothing reaches the database until save or
    // saveDevice.
    device->setModified(true);
}

void DeviceCard::setSerial(const QString& serial)
{
    device->setSerial(serial);
    device->setModified(true);
}

void DeviceCard::setIpAddr(const QString& address)
{
    device->setIpAddr(address);
    device->setModified(true);
}

void DeviceCard::setComment(const QString& comment)
{
    device->setComment(comment);
    device->setModified(true);
}

void DeviceCard::setVersion(const QString& version)
{
    device->setVersion(version);
    device->setModified(true);
}

void DeviceCard::setInfo(const QByteArray& info)
{
    device->setInfo(info);
    device->setModified(true);
}

void DeviceCard::setConfig(const QByteArray& config, const QDateTime& date, qint64 taskId)
{
    profile->setConfig(config);
    profile->setConfigDate(date);
    profile->setConfigTask(taskId);
    // Marking the profile modified makes save write it; ConfigRead passes task id 0 for an image
    // read from the device.
    profile->setModified(true);
}

void DeviceCard::setState(const QByteArray& text)
{
    profile->setDevState(text);
    profile->setModified(true);
}

void DeviceCard::setState(const Json& reply)
{
    setState(velmora::dumpJsonBytes(mergeState(reply)));
}

Json DeviceCard::mergeState(const Json& reply) const
{
    // A reply that is an object with a taxcode other than 0 is stored as it came. Example: a reply
    // with taxcode 0 or none, while the stored state holds taxcode 4, is stored with taxcode 4.
    if (reply.is_object() && reply.contains("taxcode") && !(reply["taxcode"] == Json(0)))
        return reply;
    Json merged = reply;
    QByteArray stored = state();
    if (stored.isEmpty())
        return merged;
    // Text from the first NUL byte on is dropped before parsing.
    const int nul = stored.indexOf('\0');
    if (nul >= 0)
        stored.truncate(nul);
    const Json previous = velmora::parseJson(stored);
    // Only an object can take the key; anything else a device sent is stored as it came.
    if (previous.is_object() && previous.contains("taxcode") && merged.is_object())
        merged["taxcode"] = previous["taxcode"];
    return merged;
}

bool DeviceCard::save()
{
    VLOG_FUNC();
    // The device goes first because the profile is keyed by device->id(), copied into it after the
    // device save.
    device->save();
    if (device->state != PerObject::Synced)
        return false;
    profile->setDevId(device->id());
    // A profile still in Insert state looks up an existing row first. As a result, a profile
    // another window stored after this card was loaded is updated rather than added again.
    if (profile->state == PerObject::Insert)
        profile->findStoredRow();
    profile->save();
    return profile->state == PerObject::Synced;
}

bool DeviceCard::saveDevice()
{
    VLOG_FUNC();
    device->save();
    return device->state == PerObject::Synced;
}

void DeviceCard::reload()
{
    if (device->state == PerObject::New)
        return;
    reloadDevice();
    profile->select();
}

void DeviceCard::reloadDevice()
{
    if (device->state != PerObject::New)
        device->select();
}

std::unique_ptr<DeviceParams> DeviceCard::createParams() const
{
    // Models exist for 2.54 and later 2.x and for 3.x up to 3.65; for example 2.53 or 3.66 gives
    // null.
    const bool modelExists = (version.major == 2 && version.minor >= 54) || (version.major == 3 && version.minor <= 65);
    if (!modelExists)
        return nullptr;
    return std::make_unique<DeviceParams>(version, nullptr);
}

std::unique_ptr<DeviceParams> DeviceCard::params() const
{
    // A null from createParams passes through, so params() is null for a version without a model.
    auto params = createParams();
    if (!params)
        return nullptr;
    params->load(config(), orgTexts);
    params->setRegistration(serial(), RegistrationData(state(), true));
    return params;
}

std::unique_ptr<DeviceParams> DeviceCard::deviceParams() const
{
    return config().isEmpty() ? createParams() : params();
}
