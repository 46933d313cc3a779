#pragma once

#include "model/deviceversion.h"
#include "model/firmwareimage.h"
#include "net/netcontroller.h"

#include <QDialog>
#include <QString>

#include <functional>

class NetQuery;
class QGroupBox;
class QLabel;

// Replaces a device's firmware or boot loader: shows the installed versions, re-reads them
// from the device, finds the best firmware image for the device in a folder (or checks a
// boot-loader image), and uploads it. The opener asks isUpdated() afterwards to know whether
// the device's configuration must be read again.
class FirmwareTools : public QDialog
{
    Q_OBJECT

public:
    explicit FirmwareTools(const DeviceVersion& info, QWidget* parent = nullptr);

    void setDevice(QString serial, QString address);
    bool isUpdated() const { return updated; }

    // What a test reads back.
    QString chosenFirmware() const { return firmwarePath; }
    QString chosenBoot() const { return bootPath; }
    bool isBusy() const { return busy; }

public slots:
    void onGetCurrentVersion();
    void onSearchFolder();
    void onSearchBoot();
    void onUpdateFirmware();
    void onUpdateBoot();
    void updateCurrentVersion();

private:
    // What an action needs of the device's identity: that it was read from the device in this
    // dialog, or also that it names version, build, bank and interface.
    enum class Needs { Reread, FullIdentity };
    bool ready(Needs needs);
    void clearFirmwareChoice();
    void clearBootChoice();
    // Runs an upload; the busy mark clears when the query ends, whatever the end.
    void runUpload(NetQuery* query, const QString& title, const std::function<void()>& completion);
    // The chosen file read again, as it will be sent; empty after a reported refusal.
    QByteArray reloadFirmware();
    QByteArray reloadBoot();
    void fileOpenError(const QString& path);

    DeviceVersion identity;
    bool busy = false;
    bool reread = false;
    bool updated = false;
    QString firmwarePath;
    FirmwareImage firmwareImage;
    QString bootPath;
    BootImage bootImage;
    QString serial;
    QString address;
    NetController controller;

    QGroupBox* stateGroup = nullptr;
    QLabel* currentVersion = nullptr;
    QLabel* bootVersion = nullptr;
    QLabel* firmwareLabel = nullptr;
    QLabel* bootLabel = nullptr;
};
