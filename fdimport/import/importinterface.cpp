/*
 * Runs each device request as a fresh NetQuery aimed at the stored host, port and serial, and
 * turns its end into that request's signal. Each query or import method builds its query and hands
 * it to launch(). launch() connects the answer and the query's own deletion before run(), so an
 * end signalled during run() is not missed. Several queries may exist at once, since nothing here
 * waits for one to end before the next is launched.
 */
#include "importinterface.h"

#include "core/logging.h"
#include "net/netqueryapiimportfiscal.h"
#include "net/netqueryapiimportreg.h"
#include "net/netqueryconfirmationstate.h"
#include "net/netqueryconfirmnotification.h"
#include "net/netquerygetfdstate.h"
#include "net/netquerygetinfo.h"
#include "net/netquerygetstate.h"
#include "net/netqueryimportnotification.h"
#include "net/netquerynotificationstate.h"
#include "replyfields.h"

ImportInterface::ImportInterface(const QByteArray& address, const QByteArray& serial, QObject* parent)
    : QObject(parent), serialNumber(serial)
{
    // The address is split once, here: every query launched later reuses hostName and portNumber
    // as they are now.
    const DeviceAddress::Written<QByteArray> written = DeviceAddress::splitWritten(address);
    hostName = written.host;
    portNumber = written.port;
}

void ImportInterface::launch(NetQuery* query, const Report& report)
{
    query->setup(replyfields::latin1Text(hostName), portNumber, replyfields::latin1Text(serialNumber), QByteArray());
    // The lambda captures query and report, not this. With this as the context object, Qt drops
    // the connection when the interface is destroyed, so a late answer then goes nowhere.
    connect(query, &NetQuery::finished, this, [query, report]() { report(query->result(), query->response()); });
    // A separate connection with the query as its own context deletes it whether or not the
    // interface still lives.
    connect(query, &NetQuery::finished, query, &QObject::deleteLater);
    query->run();
}

void ImportInterface::launch(NetQuery* query, void (ImportInterface::*signal)(int, QByteArray))
{
    // Wraps a signal pointer into a Report, so each request method only names its signal and the
    // emit goes through this->*signal.
    launch(query, [this, signal](int error, const QByteArray& response) { emit(this->*signal)(error, response); });
}

void ImportInterface::queryInfo()
{
    VLOG_FUNC();
    launch(new NetQueryGetInfo, &ImportInterface::receiveInfo);
}

void ImportInterface::queryState()
{
    VLOG_FUNC();
    launch(new NetQueryGetState, &ImportInterface::receiveState);
}

void ImportInterface::queryFiscalState()
{
    VLOG_FUNC();
    launch(new NetQueryGetFdState, &ImportInterface::receiveFiscalState);
}

void ImportInterface::findDocument(uint number)
{
    VLOG_FUNC();
    launch(new NetQueryApiImportFiscal(int(number)), &ImportInterface::foundDocument);
}

void ImportInterface::importDocument(uint number)
{
    VLOG_FUNC();
    launch(new NetQueryApiImportFiscal(int(number)), &ImportInterface::receiveDocument);
}

void ImportInterface::importRegistration(quint8 regCount)
{
    VLOG_FUNC();
    launch(new NetQueryApiImportReg(regCount), &ImportInterface::receiveRegistration);
}

void ImportInterface::queryNotificationState(quint8 notifyAction)
{
    VLOG_FUNC();
    launch(new NetQueryNotificationState(notifyAction), &ImportInterface::receiveNotificationState);
}

void ImportInterface::importNotification(quint8 notifyAction)
{
    VLOG_FUNC();
    launch(new NetQueryImportNotification(notifyAction), &ImportInterface::receiveNotification);
}

void ImportInterface::queryConfirmationState()
{
    VLOG_FUNC();
    launch(new NetQueryConfirmationState, &ImportInterface::receiveConfirmationState);
}

void ImportInterface::confirmNotification(int number, quint16 crc16)
{
    VLOG_FUNC();
    // Only the result code is passed on. The response text of a confirmation is dropped.
    launch(new NetQueryConfirmNotification(number, crc16),
           [this](int error, const QByteArray&) { emit receiveConfirmation(error); });
    emit notificationConfirmed();
}
