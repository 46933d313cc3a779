#pragma once

#include <QByteArray>
#include <QString>
#include <QWizard>

class NetController;
class ParamsPage;

// Adds a device in three pages: instructions, the interface, the connection parameters. On
// Finish the device is pinged and asked for its information; only a device whose firmware
// supports the document import and whose serial is the one entered is accepted.
class NewDeviceDialog : public QWizard
{
    Q_OBJECT

public:
    enum { IntroPageId = 0, InterfacePageId = 1, ParamsPageId = 2 };

    explicit NewDeviceDialog(QWidget* parent = nullptr);

    int nextId() const override;

    ParamsPage* paramsPage() const { return params; }

    QByteArray address;
    QByteArray serial;

public slots:
    void accept() override;
    void queryDeviceCompleted(QByteArray response);
    void queryDeviceError(int error, QString message);

private:
    NetController* controller;
    ParamsPage* params;
};
