#include "netcontroller.h"

#include "logging.h"
#include "netqueryclosearchive.h"
#include "netquerycloseshift.h"
#include "netqueryeditregistration.h"
#include "netquerygetfdstate.h"
#include "netquerygetinfo.h"
#include "netquerygetstate.h"
#include "netqueryregistration.h"
#include "netqueryreset.h"
#include "netquerysetdatetime.h"

#include <QUrl>

NetController::NetController(QObject* parent) : QObject(parent) {}

void NetController::setDevice(const QString& address, const QString& serial)
{
    VLOG_FUNC();
    QUrl url;
    url.setAuthority(address, QUrl::StrictMode);
    if (url.isValid()) {
        hostName = url.host(QUrl::FullyDecoded);
        portNumber = quint16(url.port(DefaultPort) > 0 ? url.port(DefaultPort) : DefaultPort);
    } else {
        hostName.clear();
        portNumber = DefaultPort;
    }
    serialNumber = serial;
}

void NetController::wireQuery(NetQuery* query, const QByteArray& data, int wiring)
{
    query->setup(hostName, portNumber, (wiring & WithoutSerial) ? QString() : serialNumber, data);
    connect(query, &NetQuery::connected, this, &NetController::connected);
    connect(query, &NetQuery::finished, this, [this, query]() { emit finished(query->response()); });
    if (wiring & RelayProgress)
        connect(query, &NetQuery::updated, this, &NetController::updated);
    connect(query, &NetQuery::finished, query, &QObject::deleteLater);
}

template <typename Query>
Query* NetController::wire(Query* query, const QByteArray& data, int wiring)
{
    wireQuery(query, data, wiring);
    return query;
}

NetQueryGetInfo* NetController::getInfo()
{
    return wire(new NetQueryGetInfo(), QByteArray(), WithoutSerial);
}

NetQueryReset* NetController::reset()
{
    return wire(new NetQueryReset(), QByteArray(), RelayProgress);
}

NetQueryGetState* NetController::getState()
{
    return wire(new NetQueryGetState());
}

NetQueryRegistration* NetController::registration(const QByteArray& body)
{
    return wire(new NetQueryRegistration(), body);
}

NetQueryEditRegistration* NetController::editRegistration(const QByteArray& body)
{
    return wire(new NetQueryEditRegistration(), body);
}

NetQueryCloseShift* NetController::closeShift(quint16 userId, bool force)
{
    return wire(new NetQueryCloseShift(userId, force));
}

NetQueryCloseArchive* NetController::closeArchive(quint16 userId, bool force)
{
    return wire(new NetQueryCloseArchive(userId, force));
}

NetQueryGetFdState* NetController::getFdState()
{
    return wire(new NetQueryGetFdState());
}

NetQuerySetDateTime* NetController::setDateTime(const QDateTime& dateTime)
{
    return wire(new NetQuerySetDateTime(dateTime));
}
