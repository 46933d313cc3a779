/*
 * Reads one device's configuration into its DeviceCard through the ConfigExchange machinery.
 * takeAddress may store a new address first, start points the controller at the card's address and
 * serial and runs the read query, and takeReply passes the reply to parseDeviceReply and finishes
 * the exchange Completed or Refused. parseDeviceReply checks the whole JSON reply before it
 * changes the card. It then stores the version in the device row, builds a BomConfig bundle for
 * it, and leaves state and image in the card's profile. The caller collects the bundle once
 * through takeBundle.
 */
#include "configread.h"

#include "core/clock.h"
#include "core/json.h"
#include "devicecard/devicecard.h"
#include "model/bomconfig.h"
#include "model/bomconfigfactory.h"
#include "net/netcontroller.h"
#include "net/netqueryreadconfig.h"

ConfigRead::ConfigRead(DeviceCard& card, NetController& controller, QObject* parent)
    : ConfigExchange(controller, parent), card(card)
{
}

ConfigRead::~ConfigRead() = default;

QString ConfigRead::unsupportedText(const QString& version)
{
    return QStringLiteral("Версия ПО ККТ %1 не поддерживается").arg(version);
}

// An exchange that has already ended takes no address. On a failed save the card rereads its row
// so it does not keep the unsaved address, and the exchange ends Refused.
bool ConfigRead::takeAddress(const QString& address)
{
    if (hasEnded())
        return false;
    card.setIpAddr(address);
    if (card.saveDevice())
        return true;
    card.reloadDevice();
    finish(Refused, QStringLiteral("Ошибка базы данных: адрес не сохранен."));
    return false;
}

void ConfigRead::start(const QueryRunner& runner)
{
    // When begin() returns false the controller is not retargeted and no query runs.
    if (!begin())
        return;
    controller.setDevice(card.ipAddr(), card.serial());
    run(controller.readConfig(), runner);
}

void ConfigRead::takeReply(const QByteArray& response)
{
    QString refusal;
    if (parseDeviceReply(response, &refusal))
        finish(Completed, QString());
    else
        finish(Refused, refusal);
}

bool ConfigRead::parseDeviceReply(const QByteArray& reply, QString* refusal)
{
    const Json root = velmora::parseJson(reply);
    if (!root.is_object()) {
        *refusal = QStringLiteral("Неверный ответ ККТ");
        return false;
    }
    // Each of the three keys counts only when it exists and is not null; a present config must be
    // a string, since it is decoded as base64 below.
    const auto info = root.find("hwinfo");
    const bool hasInfo = info != root.end() && !info->is_null();
    const auto deviceState = root.find("state");
    const bool hasState = deviceState != root.end() && !deviceState->is_null();
    const auto config = root.find("config");
    const bool hasConfig = config != root.end() && !config->is_null();
    if (hasConfig && !config->is_string()) {
        *refusal = QStringLiteral("Неверный ответ ККТ");
        return false;
    }

    // Everything is checked before anything is taken over: a device whose firmware has no
    // parameter set here changes neither the card nor the device row.
    DeviceVersion version = card.version;
    if (hasInfo) {
        version.fromJson(*info);
        if (!isSupportedVersion(version.major, version.minor, version.build)) {
            *refusal = unsupportedText(version.toString());
            return false;
        }
    }

    if (hasInfo) {
        // The device row takes the version first: a version the database does not keep takes
        // nothing of the reply over.
        card.setVersion(version.toString());
        // Rereading the row drops the unsaved version text from the card before the refusal.
        if (!card.saveDevice()) {
            card.reloadDevice();
            *refusal = QStringLiteral("Ошибка базы данных: версия ПО ККТ не сохранена.");
            return false;
        }
        card.version = version;
        // The bundle takes the model's registration FFD version, or 0 when the card's version has
        // no model.
        std::unique_ptr<DeviceParams> params = card.createParams();
        bundle = BomConfigFactory::instance()->create(version.major, version.minor, version.build,
                                                      countryFromFlags(version.flags),
                                                      params ? params->registration.ffdVersion : 0);
    }
    if (hasState)
        card.setState(*deviceState);
    // A device that sent no page sent no configuration: that is no profile to hold.
    const QByteArray image =
        hasConfig ? QByteArray::fromBase64(QByteArray::fromStdString(config->get<std::string>())) : QByteArray();
    // An empty or undecodable page leaves the held image and imageTaken unchanged; a taken image
    // is stamped with the current time and task id 0.
    if (!image.isEmpty()) {
        card.setConfig(image, Clock::now(), 0);
        imageTaken = true;
    }
    return true;
}

std::unique_ptr<BomConfig> ConfigRead::takeBundle()
{
    return std::move(bundle);
}
