#pragma once

#include "configexchange.h"

#include <QByteArray>
#include <QString>

#include <memory>

class BomConfig;
class DeviceCard;

// Reads the whole configuration of one device (firmware identity, state and configuration
// image) into its card. Everything in the reply is checked before anything is taken over: a
// firmware without a parameter set here, or a version the database does not keep, leaves
// the card and the device row as they were. The version goes into the device row at once,
// together with a bundle for it; state and image stay in the card until the profile is
// stored.
class ConfigRead : public ConfigExchange
{
    Q_OBJECT

public:
    // The card and the controller outlive the read.
    ConfigRead(DeviceCard& card, NetController& controller, QObject* parent = nullptr);
    ~ConfigRead() override;

    // The refusal of a firmware version that has no parameter set here.
    static QString unsupportedText(const QString& version);

    // Makes address the device's address, stored in its row, before the read. False when the
    // database does not keep it: the card holds the stored row again and the read has
    // ended, refused.
    bool takeAddress(const QString& address);
    // Reads from the card's address.
    void start(const QueryRunner& runner = QueryRunner());

    // Applies a read reply to the card; false, nothing taken over and the reason in
    // *refusal, when it cannot be applied.
    bool parseDeviceReply(const QByteArray& reply, QString* refusal);

    // The bundle for the firmware the device reported; null when it reported none (or once
    // taken).
    std::unique_ptr<BomConfig> takeBundle();
    // Whether the reply brought a configuration image, now held by the card.
    bool imageRead() const { return imageTaken; }

protected:
    void takeReply(const QByteArray& response) override;

private:
    DeviceCard& card;
    std::unique_ptr<BomConfig> bundle;
    bool imageTaken = false;
};
