#pragma once

#include <QByteArray>
#include <QWizardPage>

class NetController;
class QLabel;
class QLineEdit;
class QPushButton;

// The new-device wizard's connection parameters: the device's serial number and its address
// with port, entered or found by a LAN search for the serial, by asking the device at an
// address, or picked from every device answering on the LAN.
class ParamsPage : public QWizardPage
{
    Q_OBJECT

public:
    explicit ParamsPage(QWidget* parent = nullptr);

    bool isComplete() const override;

    // The serial field trimmed; the address field with every ',' read as '.'.
    QString serial() const;
    QString ipAddr() const;

    void setWiredMode(bool wired);
    void setSerialSearchVisible(bool visible);
    void setIpSearchVisible(bool visible);
    void showBrowseButton();
    void showWifiHint();

    QLineEdit* serialEdit;
    QLineEdit* ipEdit;
    QPushButton* serialSearchButton;
    QPushButton* ipSearchButton;
    QPushButton* browseButton;
    QLabel* infoLabel;

public slots:
    void browseNetwork();
    void searchIpAddr();
    void searchSerial();
    void deviceIpFound(QByteArray ipaddr);
    void queryDeviceCompleted(int error, QByteArray response);

private:
    NetController* controller;
};

// The text of the WiFi hint for this computer's address.
QString wifiHintText(const QString& localAddress);
// The last IPv4 address of this computer's host name that is not a loopback one; empty
// when there is none.
QString localIpv4Address();
