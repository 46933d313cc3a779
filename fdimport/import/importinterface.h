#pragma once

#include "core/deviceaddress.h"

#include <QByteArray>
#include <QObject>

#include <functional>

class NetQuery;

// The import tool's one door to a cash register. It keeps the device's host, port and serial
// and runs each request as its own query over its own connection, reporting the outcome as
// (result code, JSON text) through the request's signal; the JSON text is empty unless the
// code is 0. A query whose interface is gone still ends and deletes itself; its answer is
// dropped.
class ImportInterface : public QObject
{
    Q_OBJECT

public:
    // address: the registry's "ipaddr": a host alone, or a host, ':' and a port of 1024 to
    // 65535, split as written (DeviceAddress::splitWritten). Anything after the last ':' that
    // is no such port leaves port 8080 and the whole address as the host, so that an IPv6
    // literal stays whole.
    ImportInterface(const QByteArray& address, const QByteArray& serial, QObject* parent = nullptr);

    QByteArray host() const { return hostName; }
    quint16 port() const { return portNumber; }
    QByteArray serial() const { return serialNumber; }

    void queryInfo();
    void queryState();
    void queryFiscalState();
    // findDocument and importDocument send the same request; only the answering signal
    // differs, so that a search probe and a download can be told apart.
    void findDocument(uint number);
    void importDocument(uint number);
    void importRegistration(quint8 regCount);
    void queryNotificationState(quint8 notifyAction);
    void importNotification(quint8 notifyAction);
    void queryConfirmationState();
    // Emits notificationConfirmed() at once, before any answer; receiveConfirmation follows.
    void confirmNotification(int number, quint16 crc16);

signals:
    void foundDocument(int error, QByteArray response);
    void notificationConfirmed();
    void receiveConfirmation(int error);
    void receiveConfirmationState(int error, QByteArray response);
    void receiveDocument(int error, QByteArray response);
    void receiveNotification(int error, QByteArray response);
    void receiveRegistration(int error, QByteArray response);
    void receiveFiscalState(int error, QByteArray response);
    void receiveNotificationState(int error, QByteArray response);
    void receiveInfo(int error, QByteArray response);
    void receiveState(int error, QByteArray response);

private:
    using Report = std::function<void(int error, const QByteArray& response)>;
    // Sets the query up for this device, hands its result to report when it ends (while this
    // interface lives) and starts it.
    void launch(NetQuery* query, const Report& report);
    void launch(NetQuery* query, void (ImportInterface::*signal)(int, QByteArray));

    QByteArray hostName;
    QByteArray serialNumber;
    quint16 portNumber = DeviceAddress::DefaultPort;
};
