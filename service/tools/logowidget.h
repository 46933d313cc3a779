#pragma once

#include "devicelogo.h"
#include "net/netcontroller.h"

#include <QImage>
#include <QString>
#include <QWidget>

class BomProfile;
class QLabel;

// The logo page of the tools window: the device's receipt logo loaded from an image file or
// from the device, shown, saved as BMP, written to the device or deleted. A copy is kept in
// the device's stored profile.
class LogoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LogoWidget(QWidget* parent = nullptr);

    void setDevice(qlonglong deviceId, const QString& serial, const QString& address);

    // What a test reads back.
    const DeviceLogo& deviceLogo() const { return logo; }
    QImage shownImage() const { return image; }

private slots:
    void loadFromFile();
    void loadFromDevice();
    void saveToDevice();
    void saveToFile();
    void deleteLogo();

private:
    void logoRead(const QByteArray& reply);
    // The record's image on the preview; a white area when there is none.
    void showLogo();
    // The held logo into the stored profile, when the device has a profile row.
    void storeLogo();
    // Whether the device has a profile row the page can write its logo into.
    bool hasProfileRow();

    QImage image;
    QLabel* preview = nullptr;
    NetController controller;
    BomProfile* profile = nullptr;
    DeviceLogo logo;
};
