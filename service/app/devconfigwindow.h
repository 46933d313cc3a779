#pragma once

#include "config/validationcontext.h"
#include "net/netcontroller.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMainWindow>

#include <memory>

class BomConfig;
class CommitGate;
class ConfigRead;
class ConfigWrite;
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
// the device and written back (the exchanges themselves live in configexchange/; the window
// asks, starts them under its progress dialog and shows their ends), and the registration
// dialogs are started.
class DevConfigWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit DevConfigWindow(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~DevConfigWindow() override;

    // Profile states.
    enum { ProfileEmpty = 0, ProfileStored = 1, ProfileRead = 2, ProfileWritten = 3 };

    int profileState() const { return state; }
    // Whether the card holds a configuration image (stored, saved or read from the device).
    bool hasProfile() const;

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
    // What the window takes over from a read that has ended: the bundle and pages of the
    // firmware read, the profile read; or the refusal shown.
    void onDeviceReply(ConfigRead& read);
    // The profile state and the message of a write that has ended.
    void onWritten(const ConfigWrite& write);
    ValidationContext validationContext() const;
    // The issue list, created on first use, docked at the bottom, shown and emptied.
    void openIssueList();
    // False, with the offending fields listed and the refusal shown, when a page holds a
    // text it cannot store.
    bool pagesStorable();
    // The pages' contents in a new parameter set of the card's version, and the held one;
    // false (the refusal shown) when the version has none.
    bool registrationParams(std::unique_ptr<DeviceParams>& edited, std::unique_ptr<DeviceParams>& stored);

    QTabWidget* tabs = nullptr;
    QLabel* addressLabel = nullptr;
    QLabel* profileLabel = nullptr;
    QAction* profileLabelAction = nullptr;
    QList<QAction*> actions;
    CommitGate* gate = nullptr;
    NetController controller;
    std::unique_ptr<DeviceCard> card;
    std::unique_ptr<BomConfig> bundle;
    QList<DeviceWidget*> pages;
    IssueWidget* issues = nullptr;
    int state = ProfileEmpty;
};
