#pragma once

#include "model/registrationdata.h"
#include "net/netcontroller.h"

#include <QDialog>
#include <QString>

#include <memory>

class BomConfig;
class DeviceParams;
class QStackedWidget;
class RegConfigWidget;
class RegFinalWidget;
class RegIntroWidget;

// The registration wizard: registers a cash register with the tax service or re-registers
// it, in three pages (introduction, parameters, summary). The registration goes to the
// device; while the program is logged in to the cloud it is queued there as a device task
// instead.
class Registration : public QDialog
{
    Q_OBJECT

public:
    Registration(int major, int minor, int build, int country, int ffdVersion, QWidget* parent = nullptr);
    ~Registration() override;

    // current: the configuration as edited; stored: the one last read from the device. Both
    // stay the caller's and must outlive the dialog's run.
    void setData(qint64 deviceId, const QString& serial, DeviceParams* current, DeviceParams* stored,
                 const RegistrationData& registration, const QString& address);

    QStackedWidget* pages() const { return stack; }
    RegIntroWidget* introPage() const { return intro; }
    RegConfigWidget* paramsPage() const { return params; }
    RegFinalWidget* summaryPage() const { return summary; }

    // How long the device may stay silent after the request before the attempt fails.
    int replyTimeoutMs;

signals:
    void queuedTask(qlonglong id);

private slots:
    void registration();
    void validate();

private:
    void sendToDevice(const QByteArray& block, quint32 regReasonExt);
    void sendToCloud(const QByteArray& block);
    void queueTask(const QByteArray& body);
    // After a task request whose outcome is unknown: the device's task list first, then a
    // question (default No) that names the newest registration task it lists, or says that
    // it lists none yet. True when the task is to be queued.
    bool mayQueueAgain();

    std::unique_ptr<BomConfig> config;
    QStackedWidget* stack;
    RegIntroWidget* intro;
    RegConfigWidget* params;
    RegFinalWidget* summary;
    qint64 deviceId = 0;
    QString address;
    QString inn;
    NetController controller;
};
