/*
 * Writes a configuration image to a device through ConfigExchange. start records the reboot
 * choice, targets the card's address and serial and runs the write query. takeReply finishes
 * Completed, and when a reboot was asked it first launches a reset query.
 */
#include "configwrite.h"

#include "devicecard/devicecard.h"
#include "net/netcontroller.h"
#include "net/netqueryreset.h"
#include "net/netquerywriteconfig.h"

ConfigWrite::ConfigWrite(const DeviceCard& card, NetController& controller, QObject* parent)
    : ConfigExchange(controller, parent), card(card)
{
}

ConfigWrite::~ConfigWrite() = default;

void ConfigWrite::start(const QByteArray& image, bool reboot, const QueryRunner& runner)
{
    if (!begin())
        return;
    // Kept until takeReply, which picks the message and whether to restart from it.
    restart = reboot;
    controller.setDevice(card.ipAddr(), card.serial());
    run(controller.writeConfig(image), runner);
}

void ConfigWrite::takeReply(const QByteArray&)
{
    if (!restart) {
        finish(Completed, QStringLiteral("Выгрузка конфигурации успешно завершена"));
        return;
    }
    // The restart is fire-and-forget: the query deletes itself, whatever its outcome.
    controller.reset()->run();
    finish(Completed, QStringLiteral("Выгрузка конфигурации успешно завершена\nККТ будет перезагружена"));
}
