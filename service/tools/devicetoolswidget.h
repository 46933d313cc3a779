#pragma once

#include "net/netcontroller.h"

#include <QWidget>

#include <memory>

class BomConfig;
class DeviceCard;
class QPushButton;
class QVBoxLayout;

// The operations page of the tools window: one button per service operation on the device.
class DeviceToolsWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceToolsWidget(QWidget* parent = nullptr);
    // The bundle goes first, then the card, then the controller.
    ~DeviceToolsWidget() override;

    // Loads the device's card and offers the operations its firmware allows. A card that
    // cannot be loaded is reported; the buttons then stay disabled.
    void setDevice(qlonglong deviceId);

signals:
    void requestUpdatingConfig();

private slots:
    void closeArchive();
    void closeShift();
    void getFdState();
    void resetDevice();
    void setDateTime();
    void updateFirmware();

private:
    // The buttons into the column, once, enabled by what the bundle grants.
    void placeButtons();
    QStringList deviceUsers() const;

    NetController controller;
    std::unique_ptr<DeviceCard> card;
    std::unique_ptr<BomConfig> config;
    QPushButton* firmwareButton = nullptr;
    QPushButton* resetButton = nullptr;
    QPushButton* fdStateButton = nullptr;
    QPushButton* dateTimeButton = nullptr;
    QPushButton* closeShiftButton = nullptr;
    QPushButton* closeArchiveButton = nullptr;
    QVBoxLayout* column = nullptr;
    bool placed = false;
};
