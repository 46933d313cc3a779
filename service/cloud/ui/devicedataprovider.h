#pragma once

#include "pendingcloudqueries.h"

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include <functional>

class BomProfile;

// The stored profile of the device a device window shows (configuration image, device
// state, their times and the cloud task the configuration came from), refreshed on demand
// from the cloud: the device record's state, and the results of the newest configuration
// and state tasks.
//
// What comes from the cloud is only stored in the profile. A configuration image reaches a
// device only through the configuration editor, which validates it like any other.
//
// Every request belongs to the device of its moment: turning to another device abandons the
// requests still running, and an answer for another device is never stored.
class DeviceDataProvider : public QObject
{
    Q_OBJECT

public:
    explicit DeviceDataProvider(QObject* parent = nullptr);
    ~DeviceDataProvider() override;

    // Reads the device's stored profile; a device without one gets a new record with only
    // its id, stored on the first update.
    void setDeviceId(qint64 id);
    qint64 deviceId() const;
    const BomProfile* profile() const { return record; }

    // Asks the cloud for the device record and stores the state it carries, then looks for
    // newer configuration and state tasks (queryConfig).
    void queryState();

    // The stored state JSON of a device-context TLV blob: dev_context, agents, fd_mode,
    // taxcode, fd_number and regnum where present, "null" when none is.
    static QByteArray contextToJson(const QByteArray& blob);

signals:
    void configUpdated(const QDateTime& dateTime);
    void stateUpdated();
    void configUpToDate();
    void lastVisitedChanged(const QDateTime& dateTime);
    void showError(const QString& message);
    void showMessage(const QString& message);
    void clearMessage();

public slots:
    void updateConfig(const QByteArray& config, const QDateTime& date, qlonglong taskId);
    void updateConfig(const QByteArray& config, const QDateTime& date);
    void updateState(const QByteArray& state, const QDateTime& date);

private slots:
    void queryConfig();
    void getCloudState(qlonglong taskId, const QDateTime& modified);
    void getCloudConfig(qlonglong taskId, const QDateTime& modified, const QString& type);

private:
    // Runs query windowlessly for the current device and shows message meanwhile; the
    // answer goes to handler only while the provider still shows that device.
    void request(CloudQueryInterface* query, const QString& message, std::function<void(const QByteArray&)> handler);
    void onDevice(const QByteArray& response);
    void onTaskList(const QByteArray& response);
    void onStateResult(const QByteArray& response, const QDateTime& modified);
    void onConfig(const QByteArray& response, const QDateTime& modified, qint64 taskId);
    void rememberStored();

    BomProfile* record;
    // What the profile already holds of the cloud: newer tasks only are fetched.
    qint64 knownConfigTask = 0;
    QDateTime knownStateTime;
    PendingCloudQueries queries;
};

// Task data as the cloud hands it out (Base64 text, bare or as a JSON string) decoded; an
// empty or null body gives no data. False, with no data, for anything else.
bool decodeCloudTaskData(const QByteArray& response, QByteArray& data);
