#pragma once

#include "netcontroller.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMainWindow>

#include <memory>

class BomConfig;
class DeviceCard;
class DeviceParams;
class DeviceWidget;
class IssueWidget;
class QAction;
class QLabel;
class QTabWidget;

// The configuration window of one device: its configuration profile laid out on the
// configuration pages built for the device's firmware and country. From here the profile
// is validated and repaired, stored in the local database, exported to a file, read from
// the device and written back, and the registration dialogs are started.
class DevConfigWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DevConfigWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DevConfigWindow() override;

    // Profile states.
    enum { ProfileEmpty = 0, ProfileStored = 1, ProfileRead = 2, ProfileWritten = 3 };

    int profileState() const { return state; }
    bool hasProfile() const { return haveProfile; }

public slots:
    // Shows the window and loads the card of device id; closes the window when that fails.
    void show(qlonglong id);

private slots:
    void loadFromDevice();
    void saveToDevice();
    void saveLocal();
    void onValidate();
    void onRepair();
    void onExport();
    void registerDevice();
    void editRegistration();
    void onIssueVisibilityChanged(bool visible);

private:
    bool loadCard(qint64 id);
    void setProfileState(int newState, const QDateTime& date);
    bool storeParams(QByteArray& image);
    void createPages();
    void rebuildPages();
    void updateTitle();
    void parseDeviceReply(const QByteArray& reply);

    QTabWidget* tabs = nullptr;
    QLabel* addressLabel = nullptr;
    QLabel* profileLabel = nullptr;
    QList<QAction*> actions;
    NetController controller;
    std::unique_ptr<DeviceCard> card;
    std::unique_ptr<BomConfig> bundle;
    QList<DeviceWidget*> pages;
    IssueWidget* issues = nullptr;
    int state = ProfileEmpty;
    bool haveProfile = false;
};
