#pragma once

#include "configexchange.h"

#include <QByteArray>

class DeviceCard;

// Writes a configuration image into one device and, when asked, restarts the device after
// a write that succeeded. The restart is not watched: its failure is not reported. The image
// is neither stored locally nor taken over by the card.
class ConfigWrite : public ConfigExchange
{
    Q_OBJECT

public:
    // The card and the controller outlive the write.
    ConfigWrite(const DeviceCard& card, NetController& controller, QObject* parent = nullptr);
    ~ConfigWrite() override;

    // Writes image to the card's address; reboot restarts the device afterwards.
    void start(const QByteArray& image, bool reboot, const QueryRunner& runner = QueryRunner());

protected:
    void takeReply(const QByteArray& response) override;

private:
    const DeviceCard& card;
    bool restart = false;
};
